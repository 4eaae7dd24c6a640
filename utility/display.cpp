// The Display tab: the part of the screen that the whole touch surface is mapped onto.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CPort.h"
#include "FrontDebug.h"
#include "ctouch.h"
#include "frame.h"

namespace {

// Size of both the button table and the loops over it; a button's index is the SplitRectMode value
// that is stored and sent.
constexpr int kModes = 10;

// The captions are only marked for translation here; the constructor passes them through tr(),
// once the translator is installed. Row and column give the place in the button grid, which is
// independent of the mode number.
struct ModeButton {
    const char* caption;
    const char* icon;
    int row;
    int column;
};

// Indexed by SplitRectMode.
const ModeButton kModeButtons[kModes] = {
    {QT_TRANSLATE_NOOP("CDisplayTab", "Full Screen"), ":/images/dis01.png", 4, 0},
    {QT_TRANSLATE_NOOP("CDisplayTab", "Quarter 1"), ":/images/dis02.png", 2, 0},
    {QT_TRANSLATE_NOOP("CDisplayTab", "Quarter 2"), ":/images/dis03.png", 2, 1},
    {QT_TRANSLATE_NOOP("CDisplayTab", "Quarter 3"), ":/images/dis04.png", 3, 0},
    {QT_TRANSLATE_NOOP("CDisplayTab", "Quarter 4"), ":/images/dis05.png", 3, 1},
    {QT_TRANSLATE_NOOP("CDisplayTab", "Upper Screen"), ":/images/dis06.png", 0, 0},
    {QT_TRANSLATE_NOOP("CDisplayTab", "Lower Screen"), ":/images/dis07.png", 0, 1},
    {QT_TRANSLATE_NOOP("CDisplayTab", "Right Screen"), ":/images/dis08.png", 1, 1},
    {QT_TRANSLATE_NOOP("CDisplayTab", "Left Screen"), ":/images/dis09.png", 1, 0},
    {QT_TRANSLATE_NOOP("CDisplayTab", "Customized"), ":/images/dis10.png", 4, 1},
};

// Clears the whole record first, so that fields not named below also start from a known value. It
// changes only the record; callers follow it with ShowDisplayData to bring the widgets into line.
void SetDefaultRect(tagrectinfo* rect) {
    *rect = tagrectinfo();
    rect->SplitRectMode = kSplitFull;
    rect->CustomRectLeft = 0;
    rect->CustomRectRight = kCoordMax;
    rect->CustomRectTop = 0;
    rect->CustomRectBottom = kCoordMax;
}

}  // namespace

CDisplayTab::CDisplayTab(QWidget* parent) : CDeviceTab(parent) {
    FRONTLOG(DBG_UTILITY, "<CDisplayTab> CDisplayTab construct.");

    m_pModeGroup = new QGroupBox(tr("Operation Mode"));
    m_pModeGroup->setFixedSize(350, 230);
    QGridLayout* modes = new QGridLayout;
    for (int mode = 0; mode < kModes; ++mode) {
        const ModeButton& b = kModeButtons[mode];
        m_pModeButton[mode] = creatCustomizedRadio(tr(b.caption), QString::fromLatin1(b.icon));
        modes->addWidget(m_pModeButton[mode], b.row, b.column);
    }
    m_pModeGroup->setLayout(modes);

    m_pAreaGroup = new QGroupBox(tr("Customized Area"));
    m_pAreaGroup->setFixedSize(350, 150);
    QHBoxLayout* resolution = new QHBoxLayout;
    resolution->addStretch();
    resolution->addWidget(new QLabel(tr("Resolution:")));
    resolution->addSpacing(5);
    m_pResolution = new QLabel(QStringLiteral("2048 X 2048"));
    resolution->addWidget(m_pResolution);
    resolution->addStretch();

    m_pTopEdit = creatCustomizedEdit();
    m_pBottomEdit = creatCustomizedEdit();
    m_pLeftEdit = creatCustomizedEdit();
    m_pRightEdit = creatCustomizedEdit();
    m_pTopEdit->setObjectName("Top");
    m_pBottomEdit->setObjectName("Bottom");
    m_pLeftEdit->setObjectName("Left");
    m_pRightEdit->setObjectName("Right");
    connect(m_pTopEdit, &QLineEdit::editingFinished, this, &CDisplayTab::changeTopValue);
    connect(m_pBottomEdit, &QLineEdit::editingFinished, this, &CDisplayTab::changeBottomValue);
    connect(m_pLeftEdit, &QLineEdit::editingFinished, this, &CDisplayTab::changeLeftValue);
    connect(m_pRightEdit, &QLineEdit::editingFinished, this, &CDisplayTab::changeRightValue);
    QGridLayout* edits = new QGridLayout;
    edits->addWidget(new QLabel(tr("Left")), 0, 0);
    edits->addWidget(m_pLeftEdit, 0, 1);
    edits->addWidget(new QLabel(tr("Top")), 0, 2);
    edits->addWidget(m_pTopEdit, 0, 3);
    edits->addWidget(new QLabel(tr("Right")), 1, 0);
    edits->addWidget(m_pRightEdit, 1, 1);
    edits->addWidget(new QLabel(tr("Bottom")), 1, 2);
    edits->addWidget(m_pBottomEdit, 1, 3);

    QVBoxLayout* area = new QVBoxLayout;
    area->setContentsMargins(6, 0, 6, 0);
    area->addLayout(resolution);
    area->addLayout(edits);
    area->addSpacing(5);
    QLabel* note =
        new QLabel(tr("Note that the input range is from 0 to 2047 and\n"
                      "the Right-Bottom must be bigger than the Left-Top."));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignHCenter);
    area->addWidget(note);
    m_pAreaGroup->setLayout(area);

    QVBoxLayout* column = new QVBoxLayout;
    column->addWidget(m_pModeGroup);
    column->addSpacing(5);
    column->addWidget(m_pAreaGroup);
    column->addSpacing(5);
    setLayout(column);

    SetDefaultRect(&m_RectInfo);
    ShowDisplayData();
}

QRadioButton* CDisplayTab::creatCustomizedRadio(const QString& text, const QString& iconPath) {
    QRadioButton* button = new QRadioButton(text);
    button->setIcon(QIcon(iconPath));
    button->setIconSize(QSize(32, 32));
    connect(button, &QRadioButton::clicked, this, &CDisplayTab::changeDisplayMode);
    return button;
}

QLineEdit* CDisplayTab::creatCustomizedEdit() {
    QLineEdit* edit = new QLineEdit;
    // Four characters hold the largest allowed value but also admit entries such as "-1" or "12a",
    // so ChangeEdgeValue still has to check the text.
    edit->setMaxLength(4);
    return edit;
}

// An edit that has the focus finishes its entry as it goes with the tab: by then the tab is no
// longer one to take it.
CDisplayTab::~CDisplayTab() { DiscardEntries(); }

void CDisplayTab::DiscardEntries() {
    for (QLineEdit* edit : {m_pLeftEdit, m_pRightEdit, m_pTopEdit, m_pBottomEdit}) edit->blockSignals(true);
}

// Resets the record and the widgets only; nothing is sent to the controller.
void CDisplayTab::InitDisplayInfo() {
    SetDefaultRect(&m_RectInfo);
    ShowDisplayData();
}

// The clicked button is already checked when this runs. The edge edits are usable only in the
// customized mode. The new mode is not stored here: SaveParam reads it from the buttons.
void CDisplayTab::changeDisplayMode() {
    bool other = false;
    for (int mode = 0; mode < kSplitCustom; ++mode) other = other || m_pModeButton[mode]->isChecked();
    if (other) {
        m_pAreaGroup->setEnabled(false);
    } else if (m_pModeButton[kSplitCustom]->isChecked()) {
        m_pAreaGroup->setEnabled(true);
    }
    emitChangeValue();
}

void CDisplayTab::Warn(const QString& text) { QMessageBox::warning(this, tr("Warning!"), text, QMessageBox::Ok); }

// editingFinished comes again when the warning box takes the focus: while a box is open the
// edit is not checked again, so each refused entry gets one box.
void CDisplayTab::ChangeEdgeValue(QLineEdit* edit, int32_t* field) {
    if (m_bWarning) return;
    bool isNumber = false;
    const int value = edit->text().toInt(&isNumber, 10);
    // Both ends are allowed. An entry of "-1" is a number and gets the range message, while an
    // empty text or "12a" fails the conversion and gets the other one. The order of opposite edges
    // is not checked here, since moving both may pass through a state where they cross; SaveParam
    // checks it.
    if (isNumber && value >= 0 && value <= kCoordMax) {
        *field = value;
        emitChangeValue();
        return;
    }
    // Must be set before the box opens: the box runs its own event loop, in which the edit's loss
    // of focus calls this method again.
    m_bWarning = true;
    if (isNumber) {
        Warn(tr("\nInput Range: [0 ~ 2047]"));
    } else {
        Warn(tr("\nFailed to convert string to integer.\nPlease contact your supplier."));
    }
    // The field still holds the last accepted value, so the edit and the record agree again after
    // a refusal.
    edit->setText(QString::number(*field));
    m_bWarning = false;
}

void CDisplayTab::changeLeftValue() {
    FRONTLOG(DBG_UTILITY, "<CDisplayTab> changeLeftValue()");
    ChangeEdgeValue(m_pLeftEdit, &m_RectInfo.CustomRectLeft);
}

void CDisplayTab::changeRightValue() {
    FRONTLOG(DBG_UTILITY, "<CDisplayTab> changeRightValue()");
    ChangeEdgeValue(m_pRightEdit, &m_RectInfo.CustomRectRight);
}

void CDisplayTab::changeTopValue() {
    FRONTLOG(DBG_UTILITY, "<CDisplayTab> changeTopValue()");
    ChangeEdgeValue(m_pTopEdit, &m_RectInfo.CustomRectTop);
}

void CDisplayTab::changeBottomValue() {
    FRONTLOG(DBG_UTILITY, "<CDisplayTab> changeBottomValue()");
    ChangeEdgeValue(m_pBottomEdit, &m_RectInfo.CustomRectBottom);
}

// Copies the record into the widgets. setText() does not emit editingFinished, so filling the
// edits does not run the range check or report a change.
void CDisplayTab::ShowDisplayData() {
    m_pLeftEdit->setText(QString::number(m_RectInfo.CustomRectLeft));
    m_pRightEdit->setText(QString::number(m_RectInfo.CustomRectRight));
    m_pTopEdit->setText(QString::number(m_RectInfo.CustomRectTop));
    m_pBottomEdit->setText(QString::number(m_RectInfo.CustomRectBottom));
    const int mode = m_RectInfo.SplitRectMode;
    // The mode may come from the controller and is used as an array index; a value outside the
    // table, such as 10, leaves the buttons and the area group as they were.
    if (mode < kModes) {
        m_pModeButton[mode]->setChecked(true);
        m_pAreaGroup->setEnabled(mode == kSplitCustom);
    }
}

// Takes over a port and reads its display area. A null port leaves the former port, record and
// widgets untouched. m_bLoading is set for the whole of the load and cleared on every path.
void CDisplayTab::GetPort(CPort* pPort) {
    m_bLoading = 1;
    if (pPort) {
        m_pPort = pPort;
        // GetRectInfo returns 0 on success. The result is kept because SaveParam must not send a
        // record that was never read from this controller.
        m_bRectLoaded = pPort->GetRectInfo(&m_RectInfo) == 0;
        if (m_bRectLoaded) {
            // Only the mode group is enabled here; ShowDisplayData decides about the area group,
            // which depends on the mode just read.
            m_pModeGroup->setEnabled(true);
            ShowDisplayData();
        } else {
            m_pModeGroup->setEnabled(false);
            m_pAreaGroup->setEnabled(false);
        }
    }
    m_bLoading = 0;
}

// Returns 1 when there is nothing to send and -1 when the edges are refused; otherwise SaveOutcome
// turns the result of the request into the return value.
int CDisplayTab::SaveParam() {
    if (!m_pPort || !m_bRectLoaded) {
        // Nothing of this controller's display area is known: nothing to send, nothing failed.
        FRONTLOG(DBG_UTILITY, "<CDisplayTab> SaveParam: no display area read, nothing sent");
        return 1;
    }
    // The buttons hold the user's choice until now. If none is checked, the record keeps the mode
    // it had.
    for (int mode = 0; mode < kModes; ++mode) {
        if (m_pModeButton[mode]->isChecked()) {
            m_RectInfo.SplitRectMode = static_cast<uint8_t>(mode);
            break;
        }
    }
    // The edges are checked in every mode, since the whole record is sent, and equal edges are
    // refused too: Left 500 with Right 500 fails. A refusal sends nothing and discards all four
    // entries and the mode: Left 1500 with Right 500 comes back as full screen with edges from 0
    // to kCoordMax.
    if (m_RectInfo.CustomRectLeft >= m_RectInfo.CustomRectRight ||
        m_RectInfo.CustomRectTop >= m_RectInfo.CustomRectBottom) {
        Warn(tr("Right-Bottom must be bigger than the Left-Top!!"));
        SetDefaultRect(&m_RectInfo);
        ShowDisplayData();
        return -1;
    }
    return SaveOutcome(m_pPort->SetRectInfo(&m_RectInfo) == 0, "<CDisplayTab> SaveParam ok!",
                       "<CDisplayTab> SaveParam fail!");
}
