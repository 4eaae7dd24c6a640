// The main dialog: its tabs, OK, Cancel and Apply, the controller choice and the save order.
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "FrontDebug.h"
#include "ManagerTable.h"
#include "ctouch.h"
#include "frame.h"

namespace {

// Seven tabs share the dialog's fixed width: narrower padding keeps every caption in view
// instead of behind scroll arrows.
class CompactTabStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_TabBarTabHSpace) return QProxyStyle::pixelMetric(metric, option, widget) / 2;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

}  // namespace

CTouch::CTouch(QWidget* parent) : QDialog(parent) {
    FRONTLOG(DBG_DEV, "<CTouch> CTouch() start.");
    setFixedSize(400, 500);
    // Centred like the splash, also for the boxes opened before the dialog is shown.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    setWindowState(Qt::WindowActive);
    setWindowTitle(tr("Tovinix"));
    connect(this, &CTouch::closeProgram, this, &CTouch::close);
    connect(this, &CTouch::addTabSignal, this, &CTouch::AddTab);
    connect(this, &CTouch::removeTabSignal, this, &CTouch::RemoveTab);
    connect(this, &CTouch::pnpChanged, this, &CTouch::PnPChanged, Qt::QueuedConnection);

    // Created in this order, once: General, Setting, Tool, Edge, Display, Misc, About. The five
    // controller tabs are only inserted and removed later, never made again.
    m_pTabWidget = new QTabWidget;
    CompactTabStyle* tabStyle = new CompactTabStyle;
    tabStyle->setParent(this);
    m_pTabWidget->findChild<QTabBar*>()->setStyle(tabStyle);
    m_pGeneralTab = new CGeneralTab;
    m_pSettingTab = new CSettingTab;
    m_pToolTab = new CToolTab;
    m_pEdgeTab = new CEdgeTab;
    m_pDisplayTab = new CDisplayTab;
    m_pMiscTab = new CMiscTab;
    m_pAboutTab = new CAboutTab;
    m_pTabWidget->addTab(m_pGeneralTab, tr("General"));
    m_pTabWidget->addTab(m_pAboutTab, tr("About"));

    if (!GetDevInfo()) {
        if (m_ExitStatus >= 0) return;  // the daemon warning was shown
        FRONTLOG(DBG_DEV, "<CTouch> Failed to Get DevicesInfo");
        close();
        return;
    }
    FRONTLOG(DBG_DEV, "<CTouch> Get DevicesInfo success");
    if (m_pPortHead) {
        AddTab();
        HandPortToTabs(m_pPortHead);
    } else {
        m_pTabWidget->setCurrentIndex(0);
    }
    connect(m_pGeneralTab->m_pDeviceList, &QListWidget::currentRowChanged, this, &CTouch::ChangePort);
    connect(m_pGeneralTab, &CGeneralTab::IconChanged, this, &CTouch::ChangePort);

    QPushButton* ok = new QPushButton(tr("OK"));
    m_pOKButton = ok;
    QPushButton* cancel = new QPushButton(tr("Cancel"));
    m_pCancelButton = cancel;
    m_pApplyButton = new QPushButton(tr("Apply"));
    connect(ok, &QPushButton::clicked, this, &CTouch::acceptParam);
    connect(cancel, &QPushButton::clicked, this, &CTouch::reject);
    connect(m_pApplyButton, &QPushButton::clicked, this, &CTouch::applyParam);
    m_pApplyButton->setEnabled(false);
    // After their first load, so that loading never lights Apply.
    for (CDeviceTab* tab : std::initializer_list<CDeviceTab*>{m_pSettingTab, m_pDisplayTab, m_pEdgeTab, m_pMiscTab}) {
        connect(tab, &CDeviceTab::ChangeValue, this, &CTouch::enableApplyButtom);
    }
    connect(m_pToolTab, &CToolTab::clearingChanged, this, &CTouch::ClearingChanged);

    QHBoxLayout* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(m_pApplyButton);
    QVBoxLayout* layout = new QVBoxLayout;
    // Narrower margins above and below give the pages the height of the Tool tab's two groups
    // and the clearing's bar between them.
    layout->addWidget(m_pTabWidget);
    layout->addLayout(buttons);
    setLayout(layout);
    int left = 0, top = 0, right = 0, bottom = 0;
    layout->getContentsMargins(&left, &top, &right, &bottom);
    layout->setContentsMargins(left, top / 2, right, bottom / 2);

    StartPnPThread();
}

// Nothing reacts while the dialog goes: the plug-and-play thread stops first, then the ports
// go, each dropped by every tab.
CTouch::~CTouch() {
    FRONTLOG(DBG_DEV, "<CTouch> ~CTouch() is called.");
    m_pGeneralTab->blockSignals(true);
    m_pGeneralTab->m_pDeviceList->blockSignals(true);
    // A clearing's worker uses its port to its last request: it ends before any port goes.
    m_pToolTab->FinishClearing();
    StopPnPThread();
    DeletePorts();
    m_DeviceCount = 0;
    // Controller tabs outside the tab widget have no parent to delete them.
    for (const auto& tab : ControllerTabs()) {
        if (!tab.first->parent()) delete tab.first;
    }
}

void CTouch::DaemonWarning() {
    char text[100];
    snprintf(text, sizeof text, "Get Info fail!\nPlease check the %s daemon is loaded.", kProductWord);
    QMessageBox box(QMessageBox::Warning, tr("Warning!"), QString::fromLatin1(text), QMessageBox::Ok, this);
    box.exec();
}

void CTouch::FailureBox() {
    QMessageBox box(QMessageBox::Warning, tr("Warning!"), "Failed to communicate with controller.", QMessageBox::Ok,
                    this);
    box.exec();
}

// The daemon is gone or the dialog could not be built: every box the dialog opened goes, no
// tab keeps a port (a tool asked for now does nothing), the user is told, then the dialog ends
// with 0 once the box is closed (its owner tears everything down in order).
void CTouch::close() {
    if (m_bDaemonGone) return;
    m_bDaemonGone = true;
    RequestPnPStop();
    CloseBoxes();
    for (CPort* port = m_pPortHead; port; port = port->m_pNext) DropPortFromTabs(port);
    QMessageBox box(QMessageBox::Warning, tr("Warning!"), tr("Error Occured!"), QMessageBox::Ok, this);
    box.exec();
    m_ExitStatus = 0;
    done(0);
}

// The boxes of the tabs and tools, parented or not: each leaves its own event loop, as if
// nothing had been chosen in it.
void CTouch::CloseBoxes() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QMessageBox* box = qobject_cast<QMessageBox*>(window);
        if (box && box->isVisible()) box->hide();
    }
}

void CTouch::reject() {
    if (m_pToolTab && m_pToolTab->IsClearing()) {
        FRONTLOG(DBG_DEV, "<CTouch> a clearing runs: the dialog stays until it has ended");
        return;
    }
    QDialog::reject();
}

void CTouch::done(int result) {
    RequestPnPStop();
    if (m_pDisplayTab) m_pDisplayTab->DiscardEntries();
    QDialog::done(result);
}

void CTouch::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CTouch::emitClose() {
    FRONTLOG(DBG_DEV, "<CTouch> emit closeProgram() signal.");
    emit closeProgram();
}

// Tabs get the port in this order: General, Setting, Tool, Edge, Display, Misc.
void CTouch::HandPortToTabs(CPort* port) {
    m_pGeneralTab->GetPort(port);
    m_pSettingTab->GetPort(port);
    m_pToolTab->GetPort(port);
    m_pEdgeTab->GetPort(port);
    m_pDisplayTab->GetPort(port);
    m_pMiscTab->GetPort(port);
}

void CTouch::DropPortFromTabs(CPort* port) {
    m_pGeneralTab->DropPort(port);
    m_pSettingTab->DropPort(port);
    m_pToolTab->DropPort(port);
    m_pEdgeTab->DropPort(port);
    m_pDisplayTab->DropPort(port);
    m_pMiscTab->DropPort(port);
}

void CTouch::ClearingChanged(bool running) {
    if (running) {
        BeginPortUse();
        m_pApplyButton->setEnabled(false);
    } else {
        m_pApplyButton->setEnabled(m_bModified);
    }
    m_pOKButton->setEnabled(!running);
    m_pCancelButton->setEnabled(!running);
    m_pGeneralTab->m_pDeviceList->setEnabled(!running);
    if (!running) EndPortUse();
}

// The controller of row `row` becomes the current one; unapplied edits are dropped.
void CTouch::ChangePort(int row) {
    if (row < 0) {
        m_pTabWidget->setCurrentIndex(0);
    } else if (m_pPortHead && row < kDeviceSlots) {
        CheckPortPath(m_pGeneralTab->m_DeviceSlot[row].DevicePath, PortAt(row));
    }
    m_bModified = false;
    if (m_pApplyButton) m_pApplyButton->setEnabled(false);
}

// Hands the first port from pCurrentPort on whose path is exactly szPath to the tabs.
int CTouch::CheckPortPath(const char* szPath, CPort* pCurrentPort) {
    if (!pCurrentPort) return 0;
    FRONTLOG(DBG_DEV, "<CTouch> CheckPortPath szPath:%s", szPath);
    FRONTLOG(DBG_DEV, "<CTouch> CheckPortPath pCurrentPort->m_DeviceInfo.DevicePath %s",
             pCurrentPort->m_DeviceInfo.DevicePath);
    if (strncmp(szPath, pCurrentPort->m_DeviceInfo.DevicePath, kDeviceTextSize) == 0) {
        FRONTLOG(DBG_DEV, "<CTouch> CheckPortPath 1");
        HandPortToTabs(pCurrentPort);
        return 1;
    }
    const int ret = CheckPortPath(szPath, pCurrentPort->m_pNext);
    FRONTLOG(DBG_DEV, "<CTouch> CheckPortPath ret=%d", ret);
    return ret == 0 ? 0 : ret + 1;
}

// Display first; Edge, Setting and Misc are all sent; the settings file is rewritten only
// when every tab saved. What was sent stays in force in the daemon when a later step fails.
void CTouch::applyParam() {
    BeginPortUse();
    const int r = m_pDisplayTab->SaveParam();  // 1 saved, 0 a request failed, -1 input refused
    if (r == 1) {
        const int edge = m_pEdgeTab->SaveParam();
        const int setting = m_pSettingTab->SaveParam();
        const int misc = m_pMiscTab->SaveParam();
        if (!edge || !setting || !misc) {
            FRONTLOG(DBG_DEV, "<CTouch> Save Param fail");
            FailureBox();
        } else if (m_pGeneralTab->SaveParam() == 1) {
            FRONTLOG(DBG_DEV, "<CTouch> applyParam ok!");
            QMessageBox box(QMessageBox::Warning, tr("Message"), "New setting(s) applied successfully.",
                            QMessageBox::Ok, this);
            box.exec();
        } else {
            FRONTLOG(DBG_DEV, "<CTouch> Save ini fail");
            FailureBox();
        }
    } else if (r == 0) {
        FRONTLOG(DBG_DEV, "<CTouch> Save Display Param fail");
        FailureBox();
    }
    m_pApplyButton->setEnabled(false);
    m_bModified = false;
    EndPortUse();
}

void CTouch::acceptParam() {
    if (m_bModified) applyParam();
    accept();
}

// A change made while a clearing runs is kept: Apply lights once the clearing has ended.
void CTouch::enableApplyButtom() {
    m_bModified = true;
    if (m_pApplyButton) m_pApplyButton->setEnabled(!m_pToolTab->IsClearing());
}

// The controller tabs in tab order: 1 Setting, 2 Tool, 3 Display, 4 Edge, 5 Misc.
std::vector<std::pair<QWidget*, QString>> CTouch::ControllerTabs() const {
    return {{m_pSettingTab, tr("Setting")},
            {m_pToolTab, tr("Tool")},
            {m_pDisplayTab, tr("Display")},
            {m_pEdgeTab, tr("Edge")},
            {m_pMiscTab, tr("Misc")}};
}

// Inserts the controller tabs between General (0) and About; a tab already there stays.
void CTouch::AddTab() {
    int index = 1;
    for (const auto& tab : ControllerTabs()) {
        if (m_pTabWidget->indexOf(tab.first) < 0) m_pTabWidget->insertTab(index, tab.first, tab.second);
        ++index;
    }
}

// Removes the controller tabs from the last (5) to the first (1); General and About stay.
void CTouch::RemoveTab() {
    const auto tabs = ControllerTabs();
    for (auto tab = tabs.rbegin(); tab != tabs.rend(); ++tab) {
        const int index = m_pTabWidget->indexOf(tab->first);
        if (index > 0) m_pTabWidget->removeTab(index);
    }
}

void CTouch::BeginPortUse() { ++m_PortUse.Count; }

void CTouch::EndPortUse() {
    if (m_PortUse.Count > 0) --m_PortUse.Count;
    if (m_PortUse.Count == 0 && m_PortUse.bDeferred) {
        QMetaObject::invokeMethod(this, &CTouch::PnPChanged, Qt::QueuedConnection);
    }
}

void CTouch::PnPChanged() {
    if (m_PortUse.Count > 0) {
        m_PortUse.bDeferred = true;
        return;
    }
    m_PortUse.bDeferred = false;
    TakePnPChanges();
}
