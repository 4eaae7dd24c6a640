// The 25-point linearization screen.
#include "cal25p.h"

#include "FrontDebug.h"
#include "cal4p.h"

namespace {

// Ties the 25-point screen to the shared linearization helpers: kLinz25 holds what is fixed for
// this kind of screen and m_Linz what changes while it runs. Touches arrive through
// CalGetPointCallback and end in SaveCurrentInput; CalCalInfo has to fill m_Linz before
// UpdateCalibInfo stores it.
const tagLinzKind kLinz25 = {"<CLinz25Cal>", kLinzPoints, nullptr, linz::TargetX, kLinzGrid, Linz25Result};

}  // namespace

CLinz25Cal::CLinz25Cal(CPort* port, char const* displayName) : CalMap(port, displayName) {
    LinzInit(this, kLinz25, &m_Linz);
}

CLinz25Cal::CLinz25Cal() : CalMap() { LinzInit(this, kLinz25, &m_Linz); }

CLinz25Cal::~CLinz25Cal() = default;

void CLinz25Cal::Run() { RunWithTimer(CalGetPointCallback); }

int CLinz25Cal::DoCalibration(PointCallback callback) {
    FRONTLOG(DBG_CALIB, "(I) CLinz25Cal::DoCalibration\n");
    return CalMap::DoCalibration(callback);
}

void CLinz25Cal::OnDraw() {
    int target[2];
    // When LinzTarget reports no target, null is passed, so the unset array is not drawn.
    DrawTargetScreen(kLinz25.lines, kLinz25.lineCount, LinzTarget(*this, kLinz25, target) ? target : nullptr);
}

void CLinz25Cal::CalCalInfo() { LinzResult(this, kLinz25, &m_Linz); }

void CLinz25Cal::UpdateCalibInfo() { LinzStore(this, kLinz25, m_Linz); }

int CLinz25Cal::OnPoint() { return 1; }

void CLinz25Cal::SaveCurrentInput(int x, int y) { LinzSaveInput(this, kLinz25, &m_Linz, x, y); }
