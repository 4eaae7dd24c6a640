// The device tabs' shared part, and the Setting tab: press and hold, auto right click.
#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "CPort.h"
#include "FrontDebug.h"
#include "ctouch.h"
#include "frame.h"

// Provides what the controller tabs have in common, then the tab for press and hold and auto right
// click. The base keeps the current port, forgets it in DropPort and holds back ChangeValue while
// m_bLoading is set. In the Setting tab GetPort reads two records and shows them, the check boxes
// switch their groups on and off, and SaveParam copies the widgets into the records and writes
// back those that were loaded.
CDeviceTab::CDeviceTab(QWidget* parent) : QWidget(parent) {}

void CDeviceTab::DropPort(CPort* pPort) {
    // Another controller's port leaving must not detach this tab from its own.
    if (pPort && pPort == m_pPort) m_pPort = nullptr;
}

void CDeviceTab::emitChangeValue() {
    if (!m_bLoading) emit ChangeValue();
}

int CDeviceTab::SaveOutcome(bool ok, const char* okLine, const char* failLine) {
    FRONTLOG(DBG_UTILITY, "%s", ok ? okLine : failLine);
    // 1 stands for success here, while the port calls return 0 for it.
    return ok ? 1 : 0;
}

CSettingTab::CSettingTab(QWidget* parent) : CDeviceTab(parent) {
    FRONTLOG(DBG_UTILITY, "<CSettingTab> CSettingTab construct.");

    m_pFunctionGroup = new QGroupBox(tr("Function"));
    m_pFunctionGroup->setFixedSize(350, 85);
    m_pHoldCheck = new QCheckBox(tr("Enable Press and Hold"));
    connect(m_pHoldCheck, &QCheckBox::clicked, this, &CSettingTab::changeHoldFunction);
    m_pClickCheck = new QCheckBox(tr("Enable Auto-right Click"));
    connect(m_pClickCheck, &QCheckBox::clicked, this, &CSettingTab::changeRightClickFunction);
    QVBoxLayout* functions = new QVBoxLayout;
    functions->addWidget(m_pHoldCheck);
    functions->addWidget(m_pClickCheck);
    m_pFunctionGroup->setLayout(functions);

    m_pHoldGroup = new QGroupBox(tr("Press and Hold"));
    m_pHoldGroup->setFixedSize(350, 115);
    // Mode 0 steps by 1 and shows the exact number, which suits a span of 0 to 20; the time below
    // uses mode 1 with button steps of 100.
    m_pHoldRange = new LCDRange(tr("Range:"), 0);
    m_pHoldRange->setRange(0, 20);
    m_pHoldRange->setSingleStep(1);
    m_pHoldRange->setPageStep(5);
    QVBoxLayout* hold = new QVBoxLayout;
    hold->addWidget(m_pHoldRange);
    m_pHoldGroup->setLayout(hold);

    m_pClickGroup = new QGroupBox(tr("Auto-right Click"));
    m_pClickGroup->setFixedSize(350, 185);
    m_pClickRange = new LCDRange(tr("Range:"), 0);
    m_pClickRange->setRange(0, 30);
    m_pClickRange->setSingleStep(1);
    m_pClickRange->setPageStep(5);
    m_pClickTime = new LCDRange(tr("Time: ( ms )"), 1);
    m_pClickTime->setRange(500, 3000);
    m_pClickTime->setSingleStep(100);
    m_pClickTime->setPageStep(100);
    QVBoxLayout* click = new QVBoxLayout;
    click->addWidget(m_pClickRange);
    click->addWidget(m_pClickTime);
    m_pClickGroup->setLayout(click);

    for (LCDRange* range : {m_pHoldRange, m_pClickRange, m_pClickTime}) {
        connect(range, &LCDRange::ChangeValue, this, &CSettingTab::emitChangeValue);
    }

    QVBoxLayout* column = new QVBoxLayout;
    column->addWidget(m_pFunctionGroup);
    column->addWidget(m_pHoldGroup);
    column->addWidget(m_pClickGroup);
    setLayout(column);

    InitSettingInfo();
}

void CSettingTab::changeHoldFunction() {
    // Disabling the group also disables the slider in it, whose value stays and is still saved.
    m_pHoldGroup->setEnabled(m_pHoldCheck->isChecked());
    emitChangeValue();
}

void CSettingTab::changeRightClickFunction() {
    m_pClickGroup->setEnabled(m_pClickCheck->isChecked());
    emitChangeValue();
}

void CSettingTab::ShowHoldData() {
    m_pHoldCheck->setChecked(m_HoldInfo.HoldFilterEnable != 0);
    m_pHoldRange->setValue(m_HoldInfo.HoldRange);
    // setChecked does not emit clicked, so the slot is called by hand to bring the group in line
    // with the box.
    changeHoldFunction();
}

void CSettingTab::ShowRightClickData() {
    m_pClickCheck->setChecked(m_ClickInfo.RightClickEnable != 0);
    m_pClickRange->setValue(m_ClickInfo.RightClickRange);
    // The slider limits the time to 500..3000: a stored 5000 shows as 3000 and would be saved as
    // 3000.
    m_pClickTime->setValue(static_cast<int>(m_ClickInfo.RightClickDuration));
    changeRightClickFunction();
}

void CSettingTab::InitSettingInfo() {
    m_HoldInfo.HoldFilterEnable = 1;
    m_HoldInfo.HoldRange = 10;
    ShowHoldData();
    m_ClickInfo.RightClickEnable = 1;
    m_ClickInfo.RightClickRange = 10;
    m_ClickInfo.RightClickDuration = 1500;
    ShowRightClickData();
}

void CSettingTab::GetPort(CPort* pPort) {
    // Keeps ChangeValue quiet while the records fill the widgets. A null port changes nothing and
    // leaves the former one in place.
    m_bLoading = 1;
    if (pPort) {
        m_pPort = pPort;
        m_bHoldLoaded = pPort->GetHoldInfo(&m_HoldInfo) == 0;
        m_pHoldCheck->setEnabled(m_bHoldLoaded);
        if (m_bHoldLoaded) {
            ShowHoldData();
        } else {
            // ShowHoldData is skipped here, so the group has to be switched off directly;
            // otherwise its state from the previous controller would remain.
            m_pHoldGroup->setEnabled(false);
        }
        m_bClickLoaded = pPort->GetClickInfo(&m_ClickInfo) == 0;
        m_pClickCheck->setEnabled(m_bClickLoaded);
        if (m_bClickLoaded) {
            ShowRightClickData();
        } else {
            m_pClickGroup->setEnabled(false);
        }
    }
    m_bLoading = 0;
}

// Only records read from this port go back to it: a failed read must not send another
// controller's values or the defaults.
int CSettingTab::SaveParam() {
    m_HoldInfo.HoldFilterEnable = m_pHoldCheck->isChecked() ? 1 : 0;
    m_HoldInfo.HoldRange = m_pHoldRange->value();
    m_ClickInfo.RightClickEnable = m_pClickCheck->isChecked() ? 1 : 0;
    m_ClickInfo.RightClickRange = m_pClickRange->value();
    m_ClickInfo.RightClickDuration = static_cast<uint32_t>(m_pClickTime->value());
    if (!m_pPort) {
        FRONTLOG(DBG_UTILITY, "<CSettingTab> SaveParam without a port: nothing sent");
        return 1;
    }
    bool ok = true;
    if (m_bHoldLoaded) ok = m_pPort->SetHoldInfo(&m_HoldInfo) == 0 && ok;
    // && comes after the call, so the click record is sent even when the hold record failed, and
    // one failure is enough for a result of 0.
    if (m_bClickLoaded) ok = m_pPort->SetClickInfo(&m_ClickInfo) == 0 && ok;
    return SaveOutcome(ok, "<CSettingTab> SaveParam ok!", "<CSettingTab> SaveParam fail!");
}
