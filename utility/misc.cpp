// The Misc tab: the touch beep and the report mode (shown as the mouse mode).
#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CPort.h"
#include "FrontDebug.h"
#include "ctouch.h"
#include "frame.h"

namespace {

// Edits the beep settings and the report mode of one controller. GetPort reads both from the port
// into m_BeepInfo and iMouseMode and shows them; user edits raise ChangeValue, and SaveParam
// gathers the widgets back into the record and sends it with the mode. The two parts load and save
// independently, each behind its own loaded flag, so a failed read of one leaves the other usable.
// WithBit sets or clears one flag and keeps the rest of the byte: 5 with bit 2 on gives 7, 5 with
// bit 1 off gives 4.
uint8_t WithBit(uint8_t byte, uint8_t bit, bool on) { return static_cast<uint8_t>(on ? (byte | bit) : (byte & ~bit)); }

}  // namespace

CMiscTab::CMiscTab(QWidget* parent) : CDeviceTab(parent) {
    FRONTLOG(DBG_UTILITY, "<CMiscTab> CMiscTab construct.");

    m_pFunctionGroup = new QGroupBox(tr("Function"));
    m_pFunctionGroup->setFixedSize(350, 100);
    m_pSystemBeep = new QCheckBox(tr("Beep from System Beep"));
    m_pSoundCard = new QCheckBox(tr("Beep from Sound Card"));
    m_pBeepRelease = new QCheckBox(tr("Beep on Release"));
    m_pBeepTouch = new QCheckBox(tr("Beep on Touch"));
    QVBoxLayout* devices = new QVBoxLayout;
    devices->addWidget(m_pSystemBeep);
    devices->addWidget(m_pSoundCard);
    QVBoxLayout* events = new QVBoxLayout;
    events->addWidget(m_pBeepRelease);
    events->addWidget(m_pBeepTouch);
    QHBoxLayout* functions = new QHBoxLayout;
    functions->addLayout(devices);
    functions->addLayout(events);
    m_pFunctionGroup->setLayout(functions);
    // clicked comes from the user and not from setChecked, so filling the boxes from a record does
    // not run the slot for each box; ShowBeepData calls it once instead.
    for (QCheckBox* box : {m_pSystemBeep, m_pSoundCard, m_pBeepRelease, m_pBeepTouch}) {
        connect(box, &QCheckBox::clicked, this, &CMiscTab::changeBeepFunction);
    }

    m_pBeepGroup = new QGroupBox(tr("System Beep"));
    m_pBeepGroup->setFixedSize(350, 175);
    m_pFrequency = new LCDRange(tr("Frequency: ( Hz )"), 1);
    // This lifts the slider from 0 to 500, and the resulting signal reaches no slot of this tab
    // because the connection is made further down.
    m_pFrequency->setRange(500, 2000);
    m_pFrequency->setSingleStep(100);
    m_pFrequency->setPageStep(100);
    m_pDuration = new LCDRange(tr("Duration: ( ms )"), 1);
    m_pDuration->setRange(50, 500);
    // The steps set here act on the slider itself; in mode 1 the buttons still move by 100, so
    // from 50 they reach 150.
    m_pDuration->setSingleStep(50);
    m_pDuration->setPageStep(50);
    QVBoxLayout* beep = new QVBoxLayout;
    beep->addWidget(m_pFrequency);
    beep->addWidget(m_pDuration);
    m_pBeepGroup->setLayout(beep);
    connect(m_pFrequency, &LCDRange::ChangeValue, this, &CMiscTab::emitChangeValue);
    connect(m_pDuration, &LCDRange::ChangeValue, this, &CMiscTab::emitChangeValue);

    m_pModeGroup = new QGroupBox(tr("Mouse Mode"));
    m_pModeGroup->setFixedSize(350, 90);
    QLabel* current = new QLabel(tr("Current Mode:"));
    m_pModeCaption = new QLabel(tr("Normal"));
    QFont font("System", 9);
    font.setBold(true);
    m_pModeCaption->setFont(font);
    // The caption takes the row's spare width: its text starts at one place whatever it says.
    m_pModeCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pModeCaption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPushButton* change = new QPushButton(tr("Change"));
    change->setFixedSize(70, 50);
    connect(change, &QPushButton::clicked, this, &CMiscTab::switchMouseMode);
    QHBoxLayout* mode = new QHBoxLayout;
    mode->addWidget(current);
    mode->addWidget(m_pModeCaption);
    mode->addSpacing(20);
    mode->addWidget(change);
    m_pModeGroup->setLayout(mode);

    QVBoxLayout* column = new QVBoxLayout;
    column->addWidget(m_pFunctionGroup);
    column->addSpacing(5);
    column->addWidget(m_pBeepGroup);
    column->addSpacing(5);
    column->addWidget(m_pModeGroup);
    column->addSpacing(5);
    setLayout(column);

    InitMiscInfo();
}

void CMiscTab::changeBeepFunction() {
    // Frequency and duration belong to the system beep, while the touch and release boxes matter
    // with either device. A disabled box keeps its check mark, and SaveParam still reads it.
    const bool console = m_pSystemBeep->isChecked();
    m_pFrequency->setEnabled(console);
    m_pDuration->setEnabled(console);
    const bool anyDevice = console || m_pSoundCard->isChecked();
    m_pBeepTouch->setEnabled(anyDevice);
    m_pBeepRelease->setEnabled(anyDevice);
    emitChangeValue();
}

void CMiscTab::ShowBeepData() {
    m_pSystemBeep->setChecked(m_BeepInfo.BeepDevice & kBeepConsole);
    m_pSoundCard->setChecked(m_BeepInfo.BeepDevice & kBeepSoundCard);
    m_pBeepTouch->setChecked(m_BeepInfo.BeepState & kBeepOnTouch);
    m_pBeepRelease->setChecked(m_BeepInfo.BeepState & kBeepOnRelease);
    // The sliders clamp what they are given: a length of 700 shows as 500, and SaveParam would
    // then store 500.
    m_pDuration->setValue(m_BeepInfo.BeepLength);
    m_pFrequency->setValue(m_BeepInfo.BeepFreq);
    changeBeepFunction();
}

// A mode outside 1..4 leaves the caption as it was.
void CMiscTab::changeMouseModeFunction() {
    static const char* const kCaptions[] = {QT_TR_NOOP("Mouse Mode"), QT_TR_NOOP("Click on Touch"),
                                            QT_TR_NOOP("Click on Release"), QT_TR_NOOP("Touch Mode")};
    if (iMouseMode >= kReportMouse && iMouseMode <= kReportTouch) {
        // Modes count from kReportMouse, so mode 2 takes entry 1, Click on Touch. The table only
        // marks the captions for translation; tr() looks them up here.
        m_pModeCaption->setText(tr(kCaptions[iMouseMode - kReportMouse]));
    }
}

void CMiscTab::switchMouseMode() {
    ++iMouseMode;
    FRONTLOG(DBG_UTILITY, "<CMiscTab> switchMouseMode iMouseMode=%d", iMouseMode);
    // Past the last mode the count wraps: 4 becomes 5 and then 1. The log line above shows the
    // number before the wrap.
    if (iMouseMode > kReportTouch) iMouseMode = kReportMouse;
    changeMouseModeFunction();
    emitChangeValue();
}

void CMiscTab::InitMiscInfo() {
    m_BeepInfo.BeepDevice = 0;
    m_BeepInfo.BeepState = 0;
    m_BeepInfo.BeepLength = 200;
    m_BeepInfo.BeepFreq = 1000;
    ShowBeepData();
    iMouseMode = kReportTouch;
    changeMouseModeFunction();
}

void CMiscTab::GetPort(CPort* pPort) {
    // Showing the loaded values moves sliders and runs changeBeepFunction, which would otherwise
    // raise ChangeValue as if the user had edited something.
    m_bLoading = 1;
    if (pPort) {
        m_pPort = pPort;
        m_bBeepLoaded = pPort->GetBeepInfo(&m_BeepInfo) == 0;
        m_pFunctionGroup->setEnabled(m_bBeepLoaded);
        m_pBeepGroup->setEnabled(m_bBeepLoaded);
        if (m_bBeepLoaded) ShowBeepData();
        // Read into a local so that a failed read cannot alter iMouseMode.
        int mode = iMouseMode;
        m_bModeLoaded = pPort->GetMouseMode(&mode) == 0;
        m_pModeGroup->setEnabled(m_bModeLoaded);
        if (m_bModeLoaded) {
            iMouseMode = mode;
            changeMouseModeFunction();
        }
    }
    m_bLoading = 0;
}

// The bits this tab has no box for stay as last read.
int CMiscTab::SaveParam() {
    m_BeepInfo.BeepDevice = WithBit(m_BeepInfo.BeepDevice, kBeepConsole, m_pSystemBeep->isChecked());
    FRONTLOG(DBG_UTILITY, "<CMiscTab> BeepDevice1=%d", m_BeepInfo.BeepDevice);
    m_BeepInfo.BeepDevice = WithBit(m_BeepInfo.BeepDevice, kBeepSoundCard, m_pSoundCard->isChecked());
    m_BeepInfo.BeepState = WithBit(m_BeepInfo.BeepState, kBeepOnTouch, m_pBeepTouch->isChecked());
    FRONTLOG(DBG_UTILITY, "<CMiscTab> BeepState1=%d", m_BeepInfo.BeepState);
    m_BeepInfo.BeepState = WithBit(m_BeepInfo.BeepState, kBeepOnRelease, m_pBeepRelease->isChecked());
    m_BeepInfo.BeepLength = m_pDuration->value();
    m_BeepInfo.BeepFreq = m_pFrequency->value();
    FRONTLOG(DBG_UTILITY, "<CMiscTab> BeepDevice2=%d", m_BeepInfo.BeepDevice);
    FRONTLOG(DBG_UTILITY, "<CMiscTab> BeepState2=%d", m_BeepInfo.BeepState);
    if (!m_pPort) {
        FRONTLOG(DBG_UTILITY, "<CMiscTab> SaveParam without a port: nothing sent");
        return 1;
    }
    bool ok = true;
    if (m_bBeepLoaded) ok = m_pPort->SetBeepInfo(&m_BeepInfo) == 0 && ok;
    // The call stands left of &&, so the mode is sent even when the beep record failed, and one
    // failure is enough for a result of 0.
    if (m_bModeLoaded) ok = m_pPort->SetMouseMode(&iMouseMode) == 0 && ok;
    return SaveOutcome(ok, "<CMiscTab> SaveParam ok!", "<CMiscTab> CMiscTab::SaveParam fail!");
}
