// The 9-point linearization screen.
#include "cal9p.h"

namespace {

// Supplies the shared CLinzScreen with the 9-point values: its own target and default tables, and
// 3 where the 25-point screen passes kLinzGrid.
const tagLinzKind kLinz9 = {
    "<CLinz9Cal>", "<CLinz9Cal> DoCalibration", linz::kTargets9, linz::Target9pt, linz::Default9pt, 3, Linz9Result};

}  // namespace

CLinz9Cal::CLinz9Cal(CPort* port, char const* displayName) : CLinzScreen(kLinz9, port, displayName) {}

CLinz9Cal::CLinz9Cal() : CLinzScreen(kLinz9) {}

CLinz9Cal::~CLinz9Cal() = default;
