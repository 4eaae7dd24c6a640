// The Edge tab: how far the touches near each edge are stretched.
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "CPort.h"
#include "FrontDebug.h"
#include "ctouch.h"
#include "frame.h"

// Keeps one edge record of the selected port in step with four sliders and a checkbox. GetPort
// reads the record and shows it, SaveParam gathers the widgets back into it and sends it, and
// InitEdgeInfo fills it with defaults without contacting the port. A record goes out only if the
// last read from the current port succeeded. The sliders run from 50 to 150, so the default of 100
// sits in the middle.
LCDRange* createCustomizedLCD(const QString& text, int16_t mode) {
    LCDRange* range = new LCDRange(text, mode);
    range->setRange(50, 150);
    range->setSingleStep(10);
    range->setPageStep(10);
    return range;
}

CEdgeTab::CEdgeTab(QWidget* parent) : CDeviceTab(parent) {
    FRONTLOG(DBG_UTILITY, "<CEdgeTab> CEdgeTab construct.");

    m_pParameterGroup = new QGroupBox(tr("Parameter"));
    m_pParameterGroup->setFixedSize(350, 300);
    m_pTop = createCustomizedLCD(tr("Top:"), 0);
    m_pBottom = createCustomizedLCD(tr("Bottom:"), 0);
    m_pLeft = createCustomizedLCD(tr("Left:"), 0);
    m_pRight = createCustomizedLCD(tr("Right:"), 0);
    QVBoxLayout* parameters = new QVBoxLayout;
    for (LCDRange* range : {m_pTop, m_pBottom, m_pLeft, m_pRight}) {
        parameters->addWidget(range);
        connect(range, &LCDRange::ChangeValue, this, &CEdgeTab::emitChangeValue);
    }
    m_pParameterGroup->setLayout(parameters);

    m_pFunctionGroup = new QGroupBox(tr("Function"));
    m_pFunctionGroup->setFixedSize(350, 80);
    m_pEdgeCheck = new QCheckBox(tr("Enable Edge Compensation"));
    connect(m_pEdgeCheck, &QCheckBox::clicked, this, &CEdgeTab::changeEdgeFunction);
    m_pDefaultButton = new QPushButton(tr("Default"));
    m_pDefaultButton->setFixedSize(70, 40);
    connect(m_pDefaultButton, &QPushButton::clicked, this, &CEdgeTab::InitEdgeInfo);
    QHBoxLayout* functions = new QHBoxLayout;
    functions->addWidget(m_pEdgeCheck);
    functions->addWidget(m_pDefaultButton);
    m_pFunctionGroup->setLayout(functions);

    QVBoxLayout* column = new QVBoxLayout;
    column->addWidget(m_pParameterGroup);
    column->addSpacing(5);
    column->addWidget(m_pFunctionGroup);
    column->addSpacing(5);
    setLayout(column);

    // Has to come last, since it writes to the widgets created above. A change signal raised here
    // reaches no outside listener, as the tab is still being built.
    InitEdgeInfo();
}

void CEdgeTab::changeEdgeFunction() {
    m_pParameterGroup->setEnabled(m_pEdgeCheck->isChecked());
    emitChangeValue();
}

void CEdgeTab::ShowEdgeData() {
    m_pEdgeCheck->setChecked(m_EdgeInfo.EdgeCompensate != 0);
    m_pTop->setValue(m_EdgeInfo.EdgeTop);
    m_pBottom->setValue(m_EdgeInfo.EdgeBottom);
    m_pLeft->setValue(m_EdgeInfo.EdgeLeft);
    m_pRight->setValue(m_EdgeInfo.EdgeRight);
    // setChecked raises no clicked signal, so the slider group is matched to the box by this call.
    changeEdgeFunction();
}

// Local until Apply or OK: pressed through "Default" it lights Apply and sends nothing.
void CEdgeTab::InitEdgeInfo() {
    m_EdgeInfo.EdgeLeft = m_EdgeInfo.EdgeRight = m_EdgeInfo.EdgeTop = m_EdgeInfo.EdgeBottom = 100;
    m_EdgeInfo.EdgeCompensate = 1;
    ShowEdgeData();
}

// A null port leaves the previous port, record and widgets as they were. The loading flag spans
// the whole load because ShowEdgeData ends in emitChangeValue.
void CEdgeTab::GetPort(CPort* pPort) {
    m_bLoading = 1;
    if (pPort) {
        m_pPort = pPort;
        m_bEdgeLoaded = pPort->GetEdgeInfo(&m_EdgeInfo) == 0;
        // The Default button sits in this group, so after a failed read it cannot turn the sliders
        // back on through changeEdgeFunction.
        m_pFunctionGroup->setEnabled(m_bEdgeLoaded);
        if (m_bEdgeLoaded) {
            ShowEdgeData();
        } else {
            m_pParameterGroup->setEnabled(false);
        }
    }
    m_bLoading = 0;
}

// The slider values are stored even when the box is off: unchecked with Top at 110 sends
// EdgeCompensate 0 and EdgeTop 110.
int CEdgeTab::SaveParam() {
    m_EdgeInfo.EdgeCompensate = m_pEdgeCheck->isChecked() ? 1 : 0;
    m_EdgeInfo.EdgeTop = m_pTop->value();
    m_EdgeInfo.EdgeBottom = m_pBottom->value();
    m_EdgeInfo.EdgeLeft = m_pLeft->value();
    m_EdgeInfo.EdgeRight = m_pRight->value();
    if (!m_pPort) {
        FRONTLOG(DBG_UTILITY, "<CEdgeTab> SaveParam without a port: nothing sent");
        return 1;
    }
    // A record that was not loaded is skipped and counts as success, so the result is 0 only when
    // SetEdgeInfo itself fails.
    const bool ok = !m_bEdgeLoaded || m_pPort->SetEdgeInfo(&m_EdgeInfo) == 0;
    return SaveOutcome(ok, "<CEdgeTab> CEdgeTab::SaveParam ok!", "<CEdgeTab> CEdgeTab::SaveParam fail!");
}
