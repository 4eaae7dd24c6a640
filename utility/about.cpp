// The About tab: logo, product lines, the daemon's and the utility's versions.
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QVBoxLayout>

#include <cstring>

#include "ctouch.h"
#include "frame.h"

namespace {

// Builds a page of fixed-size parts once in the constructor and afterwards rewrites only its two
// version labels. Until GetVersion is called those labels show their bare captions. InfoLabel
// gives the text lines beside the logo one font and alignment.
QLabel* InfoLabel(const QString& text, int weight) {
    QLabel* label = new QLabel(text);
    label->setFont(QFont("System", 9, weight));
    label->setAlignment(Qt::AlignLeft);
    return label;
}

// Each entry becomes one list item. The last two are adjacent literals that join into one string,
// so a comma between their halves would split the paragraph into two items.
const char* const kParagraphs[] = {
    "\n   We provide a full range of controllers for both \n   analog resistive and capacitive touch panels.\n",
    "   The controller communicates with the PC system \n   directly through RS232 and/or USB port.\n",
    "   The design is optimized for an accurate, sensitive \n   and quick touch performance as well as an ease \n"
    "   of user interface.\n",
    "   The Touch driver supports a set of operating\n   systems, i.e. Windows series/VISTA, Linux, QNX, \n"
    "   Mac and DOS.\n",
};

}  // namespace

CAboutTab::CAboutTab(QWidget* parent) : QWidget(parent) {
    QGroupBox* group = new QGroupBox(tr("Information"));
    group->setFixedSize(350, 150);
    QLabel* logo = new QLabel(this);
    logo->setPixmap(QPixmap(":/images/Brandel_72p.png"));
    logo->setAlignment(Qt::AlignCenter);
    m_pDaemonVersionLabel = InfoLabel(tr(m_DaemonCaption), QFont::Bold);
    m_pUtilityVersionLabel = InfoLabel(tr(m_UtilityCaption), QFont::Bold);
    QVBoxLayout* lines = new QVBoxLayout;
    lines->addWidget(InfoLabel(tr("Touch Screen Utility"), QFont::Normal));
    lines->addWidget(InfoLabel(tr("Tovinix"), QFont::Normal));
    lines->addWidget(m_pDaemonVersionLabel);
    lines->addWidget(m_pUtilityVersionLabel);
    QHBoxLayout* row = new QHBoxLayout;
    row->addWidget(logo);
    row->addLayout(lines);
    // Installing the row makes the group the parent of the logo and of the labels in the nested
    // layout, so they are deleted with it.
    group->setLayout(row);

    QListWidget* list = new QListWidget;
    list->setViewMode(QListView::ListMode);
    list->setMovement(QListView::Static);
    list->setFixedSize(350, 210);
    // The paragraphs wrap at the list's width instead of running under a scroll bar.
    list->setWordWrap(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const char* paragraph : kParagraphs) list->addItem(QString::fromLatin1(paragraph));

    QVBoxLayout* layout = new QVBoxLayout;
    layout->addWidget(group);
    layout->addSpacing(5);
    layout->addWidget(list);
    setLayout(layout);
}

void CAboutTab::GetVersion(const char* version) {
    // The field may fill its whole width with no terminating zero, so the scan stops at
    // kDaemonVersionField. A null version gives an empty text, and the label then ends in " v".
    const QString text = version ? QString::fromLatin1(version, strnlen(version, kDaemonVersionField)) : QString();
    // Both texts start again from the caption, so a repeated call replaces the old version instead
    // of appending to it.
    m_pDaemonVersionLabel->setText(tr(m_DaemonCaption) + " v" + text);
    m_pUtilityVersionLabel->setText(tr(m_UtilityCaption) + " " + kUtilityVersion);
}
