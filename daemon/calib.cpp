// Calibration maths of the point pipeline.
#include "calib.h"

namespace {

// Linearization cell widths from the first grid line (102) on; the fourth closes the table.
constexpr int16_t kCellWidth[4] = {409, 512, 512, 410};
constexpr int kLastInnerCell = 3;
constexpr int64_t kFractionOne = 1024;

struct Triangle {
    int64_t bx, by;  // the corner other than LL and UR
    int64_t tx, ty;  // where that corner goes in the frame
};

// One axis of the grid: the cell a value lies in and its fraction of that cell in 1/1024.
struct GridPos {
    int cell;
    int16_t fraction;
};

// Lowest 16 bits as a signed value.
int16_t Wrap16(int64_t value) {
    const int32_t low = static_cast<int32_t>(static_cast<uint64_t>(value) & 0xFFFFu);
    return static_cast<int16_t>(low >= 0x8000 ? low - 0x10000 : low);
}

GridPos LocateInGrid(int32_t v) {
    int16_t u = Wrap16(static_cast<int64_t>(v) - kCalibLow);
    int cell = 0;
    while (cell < kLastInnerCell && kCellWidth[cell] < u) {
        u = static_cast<int16_t>(u - kCellWidth[cell]);  // stays above 0
        ++cell;
    }
    // The inner cells are 512 wide (2u); the outer ones 409 or 410 (2.5u).
    const int wide = (cell == 1 || cell == 2) ? 2 * u : 2 * u + u / 2;
    return GridPos{cell, Wrap16(wide)};
}

int64_t Interpolate(int64_t c00, int64_t c01, int64_t c10, int64_t c11, int64_t tx, int64_t ty) {
    const int64_t twist = static_cast<int32_t>(c00 + c11 - c01 - c10);
    return (c10 - c00) * tx / kFractionOne + (c01 - c00) * ty / kFractionOne + c00 +
           (twist * ty / kFractionOne) * tx / kFractionOne;
}

}  // namespace

int32_t Wrap32(int64_t value) {
    const uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(value));
    return low <= 0x7FFFFFFFu ? static_cast<int32_t>(low) : static_cast<int32_t>(low - 0x80000000u) - 0x7FFFFFFF - 1;
}

void Calibration4Pt(int32_t* x, int32_t* y, const tagCalInfo& cal) {
    const int64_t ax = static_cast<int64_t>(cal.URX) - cal.LLX;
    const int64_t ay = static_cast<int64_t>(cal.URY) - cal.LLY;
    const int64_t dx = static_cast<int64_t>(*x) - cal.LLX;
    const int64_t dy = static_cast<int64_t>(*y) - cal.LLY;
    const int64_t ulx = static_cast<int64_t>(cal.ULX) - cal.LLX;
    const int64_t uly = static_cast<int64_t>(cal.ULY) - cal.LLY;
    const int64_t sideUL = ulx * ay - ax * uly;
    const int64_t sidePoint = dx * ay - ax * dy;
    const bool upperLeft = (sideUL >= 0) == (sidePoint >= 0);
    const Triangle t = upperLeft ? Triangle{ulx, uly, 0, kCalibSpan}
                                 : Triangle{static_cast<int64_t>(cal.LRX) - cal.LLX,
                                            static_cast<int64_t>(cal.LRY) - cal.LLY, kCalibSpan, 0};
    const int64_t det = (t.bx * ay - t.by * ax) / 4;
    if (det == 0) {
        *x = 0;
        *y = 0;
        return;
    }
    const int64_t xdx = (ay * t.tx - t.by * kCalibSpan) / 4;
    const int64_t xdy = (t.bx * kCalibSpan - ax * t.tx) / 4;
    const int64_t ydx = (ay * t.ty - t.by * kCalibSpan) / 4;
    const int64_t ydy = (t.bx * kCalibSpan - ax * t.ty) / 4;
    *x = Wrap32(static_cast<int64_t>(Wrap32((xdx * dx + xdy * dy) / det)) + kCalibLow);
    *y = Wrap32(static_cast<int64_t>(Wrap32((ydx * dx + ydy * dy) / det)) + kCalibLow);
}

void Calibration25Pt(int32_t* x, int32_t* y, const tagLinzInfo& linz) {
    const GridPos gx = LocateInGrid(*x);
    const GridPos gy = LocateInGrid(*y);
    const int i = gx.cell;
    const int j = gy.cell;
    const tagLinzDelta& d00 = linz.Delta[i * kLinzGrid + j];
    const tagLinzDelta& d01 = linz.Delta[i * kLinzGrid + j + 1];
    const tagLinzDelta& d10 = linz.Delta[(i + 1) * kLinzGrid + j];
    const tagLinzDelta& d11 = linz.Delta[(i + 1) * kLinzGrid + j + 1];
    const int64_t corrX = Interpolate(d00.DX, d01.DX, d10.DX, d11.DX, gx.fraction, gy.fraction);
    const int64_t corrY = Interpolate(d00.DY, d01.DY, d10.DY, d11.DY, gx.fraction, gy.fraction);
    *x = Wrap32(*x - corrX);
    *y = Wrap32(*y - corrY);
}

namespace {

int64_t StretchLow(int64_t v, int32_t percent) {
    if (v > kCalibLow - 1) return v;
    return kCalibLow - (kCalibLow - v) * percent / 100;
}

int64_t StretchHigh(int64_t v, int32_t percent) {
    if (v <= kCalibHigh) return v;
    return (v - kCalibHigh) * percent / 100 + kCalibHigh;
}

// Outside bands only move outwards or inwards; saturating between the two steps keeps the
// second product within 64 bits whatever the percentages are.
int32_t CompensateAxis(int32_t v, int32_t low, int32_t high) {
    const int64_t once = StretchLow(v, low);
    const int64_t saturated = once < INT32_MIN ? INT32_MIN : once > INT32_MAX ? INT32_MAX : once;
    const int64_t twice = StretchHigh(saturated, high);
    return twice < 0 ? 0 : twice > kCoordMax ? kCoordMax : static_cast<int32_t>(twice);
}

}  // namespace

void EdgeCompensate(int32_t* x, int32_t* y, const tagEdgeInfo& edge) {
    if (edge.EdgeCompensate == 0) return;
    *x = CompensateAxis(*x, edge.EdgeLeft, edge.EdgeRight);
    *y = CompensateAxis(*y, edge.EdgeTop, edge.EdgeBottom);
}
