// The 25-point linearization screen.
#include "cal25p.h"

namespace {

// Supplies the shared CLinzScreen with the values of a full-grid run; nullptr stands where the
// 9-point screen passes its linz::Target9pt table.
const tagLinzKind kLinz25 = {
    "<CLinz25Cal>", "(I) CLinz25Cal::DoCalibration\n", kLinzPoints, nullptr, linz::TargetX, kLinzGrid, Linz25Result};

}  // namespace

CLinz25Cal::CLinz25Cal(CPort* port, char const* displayName) : CLinzScreen(kLinz25, port, displayName) {}

CLinz25Cal::CLinz25Cal() : CLinzScreen(kLinz25) {}

CLinz25Cal::~CLinz25Cal() = default;
