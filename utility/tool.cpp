// The Tool tab: the calibration screens, the linearization view and its clearing.
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "CPort.h"
#include "ControllerFamily.h"
#include "FrontDebug.h"
#include "cal25p.h"
#include "cal4p.h"
#include "cal9p.h"
#include "ctouch.h"
#include "draw.h"
#include "frame.h"

namespace {

// Runs the calibration screens and the draw test, and clears the linearization in the background.
// A screen is created on the held port, run to its end and deleted, with a PortUse object alive
// throughout. Clearing starts in clearParam, which creates a bar and a worker thread; the worker's
// signals drive updateProgress, and EndClearing takes both down before the 4-point calibration
// follows. m_pProgressThread doubles as the sign that a clearing runs, and EnableTools derives the
// buttons from it and from the port.
bool Succeeded(const CalMap* screen) { return screen->m_bQuit && screen->m_bCompleted; }

void Inform(const QString& title, const QString& text) {
    QMessageBox::information(nullptr, title, text, QMessageBox::Ok);
}

// Holds the dialog's port use while a screen or a box runs its own event loop: a controller
// found gone meanwhile is removed only after it ends. A tab shown on its own has no dialog.
class PortUse {
public:
    // window() is the top-level widget; the cast gives null when that is not a CTouch, and both
    // calls are then skipped.
    explicit PortUse(QWidget* tab) : m_pDialog(qobject_cast<CTouch*>(tab->window())) {
        if (m_pDialog) m_pDialog->BeginPortUse();
    }
    ~PortUse() {
        if (m_pDialog) m_pDialog->EndPortUse();
    }
    // A copy would call EndPortUse a second time for one BeginPortUse.
    PortUse(const PortUse&) = delete;
    PortUse& operator=(const PortUse&) = delete;

private:
    // QPointer turns null if the dialog is destroyed during the nested event loop, so the
    // destructor does not call into a dead object.
    QPointer<CTouch> m_pDialog;
};

}  // namespace

CToolTab::CToolTab(QWidget* parent) : QWidget(parent) {
    FRONTLOG(DBG_UTILITY, "<CToolTab> CToolTab construct.");

    m_pCurveGroup = new QGroupBox(tr("Linearization Curve"));
    m_pCurveGroup->setFixedSize(350, 180);
    m_pLinear = new Linear;
    m_pLinear->setFixedSize(330, 140);
    QVBoxLayout* curve = new QVBoxLayout;
    curve->addWidget(m_pLinear);
    m_pCurveGroup->setLayout(curve);

    m_pFunctionGroup = new QGroupBox(tr("Function"));
    m_pFunctionGroup->setFixedSize(350, 180);
    m_p4PtsButton = new QPushButton(tr("4Pts Cal"));
    m_pLinzButton = new QPushButton(tr("Linearization"));
    m_pClearButton = new QPushButton(tr("Clear Parameter"));
    m_pDrawButton = new QPushButton(tr("Draw Test"));
    QVBoxLayout* buttons = new QVBoxLayout;
    for (QPushButton* button : {m_p4PtsButton, m_pLinzButton, m_pClearButton, m_pDrawButton}) {
        button->setFixedSize(130, 30);
        buttons->addWidget(button);
    }
    connect(m_p4PtsButton, &QPushButton::clicked, this, &CToolTab::do4pcal);
    connect(m_pLinzButton, &QPushButton::clicked, this, &CToolTab::doLinz);
    connect(m_pClearButton, &QPushButton::clicked, this, &CToolTab::doClear);
    connect(m_pDrawButton, &QPushButton::clicked, this, &CToolTab::doDraw);
    // Beside the fixed buttons each label has two lines' height and the rest of the width; a
    // longer text wraps.
    QVBoxLayout* labels = new QVBoxLayout;
    labels->setSpacing(0);
    for (const char* text : {QT_TR_NOOP("Do 4 points alignment\nto match display."),
                             QT_TR_NOOP("Do 9 or 25 points linearization\nfor better touch linearity."),
                             QT_TR_NOOP("Clear linearization parameter\nand do 4 points alignment."),
                             QT_TR_NOOP("Do draw test to verify\nthe touch accuracy.")}) {
        QLabel* label = new QLabel(tr(text));
        label->setWordWrap(true);
        labels->addWidget(label);
    }
    QHBoxLayout* functions = new QHBoxLayout;
    functions->setSpacing(0);
    functions->setContentsMargins(6, 0, 6, 0);
    functions->addLayout(buttons);
    functions->addSpacing(5);
    functions->addLayout(labels);
    m_pFunctionGroup->setLayout(functions);

    // The groups at the top and the bottom of the page: a clearing's bar (at 20,200) lies in
    // the gap between them and covers neither title.
    QVBoxLayout* column = new QVBoxLayout;
    column->addWidget(m_pCurveGroup);
    column->addSpacing(5);
    column->addStretch(1);
    column->addWidget(m_pFunctionGroup);
    setLayout(column);
    int left = 0, right = 0;
    column->getContentsMargins(&left, nullptr, &right, nullptr);
    // With no top margin the curve group ends at y 180, which leaves the bar's band from 200 to
    // 240 clear of it.
    column->setContentsMargins(left, 0, right, 0);
}

// A worker still running holds the port: it must end before the tab goes.
CToolTab::~CToolTab() { FinishClearing(); }

void CToolTab::FinishClearing() {
    if (!m_pProgressThread) return;
    // Its queued progress finds no bar and is dropped.
    EndClearing();
}

void CToolTab::EnableTools() {
    // The null test comes first because the family code is read through the port. With no port, or
    // a family above the limit, the draw test is the one button left on.
    const bool calibrated = m_pPort && m_pPort->m_FamilyCode <= kLastCalibratingFamily;
    const bool idle = !m_pProgressThread;
    m_p4PtsButton->setEnabled(idle && calibrated);
    m_pLinzButton->setEnabled(idle && calibrated);
    m_pClearButton->setEnabled(idle && calibrated);
    m_pDrawButton->setEnabled(idle);
}

void CToolTab::GetPort(CPort* pPort) {
    if (!pPort) return;
    m_pPort = pPort;
    m_pLinear->GetPort(pPort);
    EnableTools();
    m_pLinear->update();
}

void CToolTab::DropPort(CPort* pPort) {
    if (!pPort || pPort != m_pPort) return;
    m_pPort = nullptr;
    m_pLinear->GetPort(nullptr);
}

void CToolTab::do4pcal() {
    if (!m_pPort) {
        FRONTERR(DBG_UTILITY, "<CToolTab>(E) Failed to run do4pcal due to NULL pointer of CPort.");
        return;
    }
    // Lives until the function returns, so the result box is covered as well as the screen.
    const PortUse use(this);
    m_pCal = new CCal4P(m_pPort, nullptr);
    m_pCal->Run();
    // Read before the delete, since the outcome lives in the screen object. Both flags are needed:
    // a screen that quit without completing counts as not done.
    const bool ok = Succeeded(m_pCal);
    delete m_pCal;
    m_pCal = nullptr;
    Inform(tr("4Pts Calibration"), ok ? "4Pts Calibration is ok." : "4Pts Calibration is termated.");
}

void CToolTab::doLinz() {
    if (!m_pPort) {
        FRONTERR(DBG_UTILITY, "<CToolTab>(E) Failed to run doLinz due to NULL pointer of CPort.");
        return;
    }
    const PortUse use(this);
    QMessageBox box(QMessageBox::Information, tr("Linearization"), "Please select the calibration which you want.",
                    QMessageBox::NoButton);
    QPushButton* nine = box.addButton(tr("9 Points"), QMessageBox::ActionRole);
    QPushButton* twentyFive = box.addButton(tr("25 Points"), QMessageBox::ActionRole);
    box.addButton(tr("Cancel"), QMessageBox::ActionRole);
    box.exec();
    // exec()'s result is an opaque index for custom buttons: the clicked button decides.
    QAbstractButton* chosen = box.clickedButton();
    if (!m_pPort) {
        // The controller left while the box was open.
        m_pCal = nullptr;
        return;
    }
    if (chosen == nine) {
        m_pCal = new CLinz9Cal(m_pPort, nullptr);
    } else if (chosen == twentyFive) {
        m_pCal = new CLinz25Cal(m_pPort, nullptr);
    } else {
        // Cancel, or a box closed without one of the two choices, ends here.
        m_pCal = nullptr;
        return;
    }
    m_pCal->Run();
    const bool ok = Succeeded(m_pCal);
    delete m_pCal;
    m_pCal = nullptr;
    Inform(tr("Linearization"), ok ? "Linearization is ok." : "Linearization is termated.");
    // The screen and the result box ran event loops too, so the port is tested once more before
    // the curve is updated.
    if (!m_pPort) return;
    m_pLinear->UpdateCurve();
    m_pLinear->update();
}

void CToolTab::doDraw() {
    if (!m_pPort) {
        FRONTERR(DBG_UTILITY, "<CToolTab>(E) Failed to run doDraw due to NULL pointer of CPort.");
        return;
    }
    const PortUse use(this);
    m_pCal = new CDrawTest(m_pPort, nullptr);
    m_pCal->Run();
    delete m_pCal;
    m_pCal = nullptr;
}

void CToolTab::doClear() {
    FRONTLOG(DBG_UTILITY, "<CToolTab> Clear Parameter button is clicked.");
    clearParam();
}

int CToolTab::clearParam() {
    FRONTLOG(DBG_UTILITY, "<CToolTab> clearParam() is called.");
    if (!m_pPort) {
        FRONTERR(DBG_UTILITY, "<CToolTab>(E) Failed to run clearParam due to NULL pointer of CPort.");
        return 0;
    }
    // One worker at a time: a second one would replace the pointers to the first bar and thread,
    // which EndClearing could then no longer delete.
    if (m_pProgressThread) {
        FRONTLOG(DBG_UTILITY, "<CToolTab> clearParam(): a clearing runs already");
        return 0;
    }
    m_pProgressBar = new QProgressBar(this);
    m_pProgressBar->setGeometry(20, 200, 330, 40);
    m_pProgressBar->setAlignment(Qt::AlignCenter);
    m_pProgressBar->setRange(0, 100);
    m_pProgressBar->setValue(0);
    m_pProgressBar->show();

    // No parent is given, so EndClearing has to delete the thread.
    m_pProgressThread = new CProgressThread(m_pPort);
    connect(m_pProgressThread, &CProgressThread::moveProgress, this, &CToolTab::updateProgress);
    // m_pProgressThread is set by now, so all four buttons go off until EndClearing.
    EnableTools();
    emit clearingChanged(true);
    m_pProgressThread->start(QThread::InheritPriority);

    setCursor(Qt::WaitCursor);
    // The worker emits from its own thread, so its signals queue for this one. This direct call
    // therefore sweeps the bar from 0 to 33 before the queued ones are handled.
    updateProgress(0);
    return 1;
}

// The worker's last signal comes just before its run() returns: wait for it, then delete.
void CToolTab::EndClearing() {
    m_pProgressBar->hide();
    delete m_pProgressBar;
    m_pProgressBar = nullptr;
    // Blocks until run() has finished; deleting a QThread that is still running would abort the
    // program.
    m_pProgressThread->WaitFinished();
    delete m_pProgressThread;
    // Must be null before EnableTools, which reads it to decide whether the tools are idle.
    m_pProgressThread = nullptr;
    setCursor(Qt::ArrowCursor);
    EnableTools();
    emit clearingChanged(false);
}

void CToolTab::updateProgress(int cnt) {
    if (!m_pProgressBar) return;
    if (cnt >= 0 && cnt <= 98) {
        FRONTLOG(DBG_UTILITY, "<CToolTab> updateProgress(i=%d)", cnt);
        // Each report is drawn as a sweep of 34 values, at least a millisecond apart: 33 runs to
        // 66, and 66 runs to 99, leaving 100 for the final report. The window's thread sleeps
        // meanwhile.
        for (int v = cnt; v <= cnt + 33; ++v) {
            QThread::msleep(1);
            m_pProgressBar->setValue(v);
        }
        return;
    }
    if (cnt == 100) {
        m_pProgressBar->setValue(100);
        QThread::msleep(1);
        // The worker must be gone first: do4pcal uses the same port and opens a screen with its
        // own event loop.
        EndClearing();
        do4pcal();
        m_pLinear->UpdateCurve();
        m_pLinear->update();
        return;
    }
    // The worker's -1 lands here. The bar and the worker are removed before the box opens, since
    // its event loop would otherwise run with the tools still locked.
    EndClearing();
    QMessageBox::warning(this, tr("Warning!"), "Failed to communicate with controller.", QMessageBox::Ok);
}
