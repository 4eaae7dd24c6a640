// The tool menu and the run of one calibration screen.
#include <cstdint>
#include <new>

#include "CPort.h"
#include "Calib.h"
#include "FamilyCode.h"
#include "FrontDebug.h"
#include "MenuAnswer.h"
#include "cal25p.h"
#include "cal4p.h"
#include "cal9p.h"
#include "calmap.h"
#include "draw.h"

namespace {

const char kDrawOnlyMenu[] = "\nPlease select an option:\n \t\t\t\t1.) Draw Test";
const char kToolMenuText[] =
    "\nPlease select an option:\n \t\t\t\t1.) 4 points calibration\n \t\t\t\t2.) 9 points calibration\n"
    " \t\t\t\t3.) 25 points calibration\n \t\t\t\t4.) Draw Test";

void PrintLine(const char* text) {
    std::puts(text);
    std::fflush(stdout);
}

}  // namespace

// The caller owns the screen. The nothrow form turns a failed allocation into null, which
// RunScreen tests; any choice other than the three calibrations gives the draw screen.
CalMap* CCalib::CreateScreen(int choice) {
    switch (choice) {
        case kToolCal: return new (std::nothrow) CCal4P(m_pPort, nullptr);
        case kToolLinz9: return new (std::nothrow) CLinz9Cal(m_pPort, nullptr);
        case kToolLinz: return new (std::nothrow) CLinz25Cal(m_pPort, nullptr);
        default: return new (std::nothrow) CDrawTest(m_pPort, nullptr);
    }
}

// m_pCalMap is set only while a screen runs. Success is reported only if the screen both quit and
// completed; a failed calibration still returns 0, as -1 is kept for a screen that could not be
// made.
int CCalib::RunScreen(int choice) {
    m_pCalMap = CreateScreen(choice);
    if (!m_pCalMap) {
        FRONTFAIL(DBG_UTILITY, "<CCalib> Failed to allocate the class of CCal.");
        return -1;
    }
    m_pCalMap->Run();
    if (choice != kToolDraw) {
        PrintLine(m_pCalMap->m_bQuit && m_pCalMap->m_bCompleted ? "Calibration is ok." : "Calibration is terminated.");
    }
    delete m_pCalMap;
    m_pCalMap = nullptr;
    return 0;
}

int CCalib::DoCalib(int code, std::FILE* input) {
    if (!m_pPort) return -1;
    int choice = 0;
    // The code is compared as a signed byte, so 0xFF counts as -1 here.
    if (static_cast<int8_t>(m_pPort->m_FamilyCode) > kLastCalibratingFamily) {
        // A draw-only family asks first for the menu code and the calibration codes, and the only
        // accepted answer is 1. The "Draw" code 4 goes straight to the screen.
        if (code <= kToolLinz) PrintLine(kDrawOnlyMenu);
        if (code <= kToolLinz && !AskNumberInRange(input, 1, 1, &choice)) return -1;
        return RunScreen(kToolDraw);
    }
    if (code < 0) {
        PrintLine(kToolMenuText);
        if (!AskNumberInRange(input, kToolCal, kToolDraw, &choice)) return -1;
    } else {
        choice = code;
    }
    return RunScreen(choice);
}
