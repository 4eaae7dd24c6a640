// The General tab: the controllers as icons, the chosen one's hardware texts, and the request
// that writes its settings file block.
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cstring>

#include "FrontDebug.h"
#include "ctouch.h"
#include "frame.h"

namespace {

// Shows the controllers as a list of icons and the texts of the chosen one in four labels. The
// texts live in fixed slots, and a list row is used directly as the slot index, so both must be
// kept in the same order. A change of the current row leads through ChangeDeviceIcon to ShowSlot,
// which copies the slot into the labels. The port is held separately: it arrives through GetPort,
// is forgotten through DropPort and is used only by SaveParam. This text marks a free slot, and
// ChangeDeviceIcon searches for it to refuse such a slot.
constexpr char kFreeSlotText[] = "Unknown";

QLabel* CaptionLabel(const QString& text, bool bold) {
    QLabel* label = new QLabel(text);
    label->setFont(QFont("System", 9, bold ? QFont::Bold : QFont::Normal));
    return label;
}

// The row and its caption have no parent yet; they get their owner when the caller adds the row to
// a layout that is set on a widget.
QHBoxLayout* InfoRow(const QString& caption, QLabel* value) {
    QHBoxLayout* row = new QHBoxLayout;
    row->setSpacing(5);
    row->addWidget(CaptionLabel(caption, false));
    row->addWidget(value);
    return row;
}

// The path decides first and the interface only when the path is of neither kind. A /dev/hidraw
// path is shown as USB even if the interface says RS232, and a /dev/tty path is serial whatever
// the interface.
bool SerialItem(const QString& path, uint8_t interface) {
    if (path.contains("/dev/hidraw")) return false;
    if (path.contains("/dev/tty")) return true;
    return interface == kDevInterfaceRS232;
}

}  // namespace

CGeneralTab::CGeneralTab(QWidget* parent) : QWidget(parent) {
    // The slots must hold their "Unknown" texts before ShowSlot(0) below, which puts them in the
    // labels as the initial display.
    for (int i = 0; i < kDeviceSlots; ++i) {
        InitDevInfo(i);
        m_DeviceInterface[i] = kDevInterfaceUnused;
    }
    m_pDeviceList = new QListWidget;
    m_pDeviceList->setViewMode(QListView::IconMode);
    m_pDeviceList->setMovement(QListView::Static);
    m_pDeviceList->setDragEnabled(false);
    m_pDeviceList->setIconSize(QSize(50, 50));  // the pictures' own size
    // Three controllers a row, their captions on two lines if need be.
    m_pDeviceList->setGridSize(QSize(104, 88));
    m_pDeviceList->setWordWrap(true);
    m_pListGroup = new QGroupBox(tr("Touch Controller List"));
    m_pListGroup->setFixedSize(355, 230);
    QVBoxLayout* listLayout = new QVBoxLayout;
    listLayout->addWidget(m_pDeviceList);
    m_pListGroup->setLayout(listLayout);

    m_pNodeLabel = CaptionLabel(QString(), true);
    m_pTypeLabel = CaptionLabel(QString(), true);
    m_pModelLabel = CaptionLabel(QString(), true);
    m_pVersionLabel = CaptionLabel(QString(), true);
    m_pInfoGroup = new QGroupBox(tr("Hardware information"));
    m_pInfoGroup->setFixedSize(355, 130);
    QVBoxLayout* infoLayout = new QVBoxLayout;
    infoLayout->addLayout(InfoRow(tr("Device Node:"), m_pNodeLabel));
    infoLayout->addLayout(InfoRow(tr("Device Type:"), m_pTypeLabel));
    infoLayout->addLayout(InfoRow(tr("Device Model:"), m_pModelLabel));
    infoLayout->addLayout(InfoRow(tr("Device Version:"), m_pVersionLabel));
    m_pInfoGroup->setLayout(infoLayout);

    QVBoxLayout* layout = new QVBoxLayout;
    layout->addWidget(m_pListGroup);
    layout->addSpacing(5);
    layout->addWidget(m_pInfoGroup);
    setLayout(layout);
    ShowSlot(0);

    connect(this, &CGeneralTab::addIcon, this, &CGeneralTab::AddDeviceIcon);
    connect(this, &CGeneralTab::removeIcon, this, &CGeneralTab::RemoveDeviceIcon);
    connect(m_pDeviceList, &QListWidget::currentRowChanged, this, &CGeneralTab::ChangeDeviceIcon);
    FRONTLOG(DBG_UTILITY, "<CGeneralTab> CGeneralTab construct.");
}

// The list reports its emptied rows as it goes with the tab: by then nobody is to follow them.
CGeneralTab::~CGeneralTab() { m_pDeviceList->blockSignals(true); }

// Frees one slot; an index outside the table is ignored. The interface byte of the slot is kept
// apart and is not reset here.
void CGeneralTab::InitDevInfo(int slot) {
    if (slot < 0 || slot >= kDeviceSlots) return;
    tagDeviceSlot& s = m_DeviceSlot[slot];
    std::memset(&s, 0, sizeof s);
    std::strcpy(s.DevicePath, kFreeSlotText);
    std::strcpy(s.TypeName, kFreeSlotText);
    std::strcpy(s.ModelName, kFreeSlotText);
    std::strcpy(s.FWVersion, kFreeSlotText);
}

// Null is ignored, so a port is given up only through DropPort.
void CGeneralTab::GetPort(CPort* pPort) {
    if (pPort) m_pPort = pPort;
}

// Compares first, so that deleting some other controller's port leaves the current one selected.
void CGeneralTab::DropPort(CPort* port) {
    if (m_pPort == port) m_pPort = nullptr;
}

// Having no port counts as a failure here and returns 0, just like a request that SyncINIData
// answers with anything but 0.
int CGeneralTab::SaveParam() {
    if (m_pPort && m_pPort->SyncINIData() == 0) {
        FRONTLOG(DBG_UTILITY, "<CGeneralTab> SaveParam ok!");
        return 1;
    }
    FRONTLOG(DBG_UTILITY, "<CGeneralTab> SaveParam fail!");
    return 0;
}

void CGeneralTab::emitAddIcon(int row, const QString& path) {
    FRONTLOG(DBG_UTILITY, "<CGeneralTab> emit addIcon() signal.");
    emit addIcon(row, path);
}

void CGeneralTab::emitRemoveIcon(int row) {
    FRONTLOG(DBG_UTILITY, "<CGeneralTab> emit removeIcon() signal.");
    emit removeIcon(row);
}

// Every controller gets a row, so row k stays slot k and port k.
void CGeneralTab::AddDeviceIcon(int row, QString szPath) {
    FRONTLOG(DBG_UTILITY, "<CGeneralTab> AddDeviceIcon().");
    // The interface is read from the slot's entry, so it must be stored before the icon is added.
    // A row outside the table falls back to the unused value, which leaves the choice to the path.
    const uint8_t interface = row >= 0 && row < kDeviceSlots ? m_DeviceInterface[row] : kDevInterfaceUnused;
    QListWidgetItem* item = new QListWidgetItem;
    if (SerialItem(szPath, interface)) {
        item->setIcon(QIcon(":/images/rs232_50p.png"));
        item->setText(tr("Serial Controller"));
    } else {
        item->setIcon(QIcon(":/images/usb_50p.png"));
        item->setText(tr("USB Controller"));
    }
    // The item goes to the end of the list whatever the row says, so callers must add rows in
    // ascending order to keep row and slot equal.
    m_pDeviceList->addItem(item);
    // Selecting the first controller makes the list report row 0, which fills the labels from slot
    // 0. That slot must therefore be filled by now, or ChangeDeviceIcon takes it for a free one
    // and leaves the labels alone.
    if (row == 0) m_pDeviceList->setCurrentRow(0);
}

// The list's own signals stay blocked while the row goes: it would report rows from before
// the shift. A current row above or below the removed one stays on its controller without a
// reload; a removed current row hands row 0 (or none) to the dialog once.
void CGeneralTab::RemoveDeviceIcon(int row) {
    FRONTLOG(DBG_UTILITY, "<CGeneralTab> RemoveDeviceIcon().");
    if (row < 0 || row >= m_pDeviceList->count()) return;
    const int current = m_pDeviceList->currentRow();
    // The item is remembered by pointer because its row number may shift. With row 2 current and
    // row 0 removed, the same item is found again at row 1.
    QListWidgetItem* currentItem = m_pDeviceList->currentItem();
    {
        const QSignalBlocker blocker(m_pDeviceList);
        // takeItem hands the item over to the caller, so it has to be deleted here. If it was the
        // current one, currentItem now dangles, which is why the next line tests the row before
        // using it.
        delete m_pDeviceList->takeItem(row);
        if (current != row && currentItem) m_pDeviceList->setCurrentItem(currentItem);
        if (current == row && m_pDeviceList->count() > 0) m_pDeviceList->setCurrentRow(0);
    }
    FRONTLOG(DBG_UTILITY, "<CGeneralTab> currentRow %d.", m_pDeviceList->currentRow());
    if (current != row) return;
    const int now = m_pDeviceList->count() > 0 ? 0 : -1;
    // The blocked list did not report the new row, so the labels are updated by hand before the
    // signal goes out. They are read from slot 0 as it stands now: when row 0 itself was removed,
    // the slots must have been moved up beforehand.
    ChangeDeviceIcon(now);
    emit IconChanged(now);
}

void CGeneralTab::ChangeDeviceIcon(int row) {
    FRONTLOG(DBG_UTILITY, "<CGeneralTab> ChangeDeviceIcon row=%d", row);
    // The list reports -1 when it has no current row, and the labels are then emptied.
    if (row == -1) {
        m_pNodeLabel->clear();
        m_pTypeLabel->clear();
        m_pModelLabel->clear();
        m_pVersionLabel->clear();
        return;
    }
    // The range is tested before the slot is read. A free slot or a bad row leaves the labels
    // showing what they showed before.
    if (row < 0 || row >= kDeviceSlots || std::strstr(m_DeviceSlot[row].DevicePath, kFreeSlotText)) {
        FRONTLOG(DBG_UTILITY, "<CGeneralTab> ChangeDeviceIcon error.");
        return;
    }
    FRONTLOG(DBG_UTILITY, "<CGeneralTab> ChangeDeviceIcon: %s.", m_DeviceSlot[row].DevicePath);
    ShowSlot(row);
}

// Does not check the row itself: the constructor passes 0 and ChangeDeviceIcon has tested the
// range.
void CGeneralTab::ShowSlot(int row) {
    const tagDeviceSlot& s = m_DeviceSlot[row];
    // strnlen stops at the field's 64 bytes, so a text that fills its field without a terminating
    // zero does not run on into the next one.
    m_pNodeLabel->setText(QString::fromLatin1(s.DevicePath, strnlen(s.DevicePath, kDeviceTextSize)));
    m_pTypeLabel->setText(QString::fromLatin1(s.TypeName, strnlen(s.TypeName, kDeviceTextSize)));
    m_pModelLabel->setText(QString::fromLatin1(s.ModelName, strnlen(s.ModelName, kDeviceTextSize)));
    m_pVersionLabel->setText(QString::fromLatin1(s.FWVersion, strnlen(s.FWVersion, kDeviceTextSize)));
}
