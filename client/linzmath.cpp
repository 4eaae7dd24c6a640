// Linearization maths of the 9- and 25-point screens.
#include "linzmath.h"

#include <cstddef>
#include <cstdint>

using namespace linz;

namespace {

// Turns a measured grid into corner values and small per-point corrections, and packs both into
// EEPROM words. Linz9Result and Linz25Result save the raw corners, give up if these span no area,
// then map the measured points onto the ideal square and subtract the ideal positions. The 9-point
// run also interpolates the corrections of the other 16 points. The measured arrays are worked on
// in place, so they enter as positions and leave as corrections. LinzFillImage needs the corners
// and deltas of a finished run.
constexpr int kMaxShift = 8;  // keeps every product of the map within 64 bits
constexpr double kCellSpanD = 922.0;
constexpr double kCellAreaD = 850084.0;  // 922 * 922

struct Vec {
    int64_t x, y;
};

Vec Sub(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return Vec{ax - bx, ay - by}; }

// a.x * b.y - b.x * a.y: which side of b the vector a lies on.
int64_t Cross(const Vec& a, const Vec& b) { return a.x * b.y - b.x * a.y; }

int64_t Saturate(int64_t value, int64_t limit) { return value < -limit ? -limit : value > limit ? limit : value; }

int SaturateToInt(double value) {
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined in C++.
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int>(value);  // truncates toward zero
}

// Lowest 16 bits as a signed value.
int16_t Cut16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

// Starts at corner 0, adds the slope along x and along y, then the twist by which corner 3 departs
// from the plane through the other three. Corners 0, 10, 20, 50 at sx = sy = 410 give 0 + 4.45 +
// 8.89 + 3.95 = 17.30, so 17.
int Interpolate(const int32_t c[4], int64_t sx, int64_t sy) {
    const int64_t c0 = c[0];
    const int64_t twist = static_cast<int64_t>(c[3]) + c0 - c[1] - c[2];
    const double value = static_cast<double>(c0) + static_cast<double>((c[1] - c0) * sx) / kCellSpanD +
                         static_cast<double>((c[2] - c0) * sy) / kCellSpanD +
                         static_cast<double>(twist * sy * sx) / kCellAreaD;
    return SaturateToInt(value);
}

// Writes into the arrays it reads from. The group entries are measured points and the filled ones
// never are, so no cell disturbs the corners of another and the four cells can be done in any
// order.
template <size_t N>
void FillCell(const int (&group)[4], const int (&points)[N], const int (&spanX)[N], const int (&spanY)[N],
              int* measuredX, int* measuredY) {
    tagInt2D cell;
    for (int c = 0; c < 4; ++c) {
        cell.x[c] = measuredX[group[c]];
        cell.y[c] = measuredY[group[c]];
    }
    for (size_t j = 0; j < N; ++j) {
        CalDelta(&cell, static_cast<int>(j), spanX, spanY, &measuredX[points[j]], &measuredY[points[j]]);
    }
}

void TakeCorners(const int* measuredX, const int* measuredY, int16_t* corner) {
    constexpr int kLL = 0, kLR = 4, kUL = 20, kUR = 24;
    corner[LLX] = Cut16(measuredX[kLL]);
    corner[LLY] = Cut16(measuredY[kLL]);
    corner[LRX] = Cut16(measuredX[kLR]);
    corner[LRY] = Cut16(measuredY[kLR]);
    corner[URX] = Cut16(measuredX[kUR]);
    corner[URY] = Cut16(measuredY[kUR]);
    corner[ULX] = Cut16(measuredX[kUL]);
    corner[ULY] = Cut16(measuredY[kUL]);
}

void StoreDeltas(const int* correctionX, const int* correctionY, tagLinzDelta* delta) {
    for (int k = 0; k < kLinzPoints; ++k) {
        tagLinzDelta& d = delta[eeprom::LinzEntryOfGridPoint(k)];
        d.DX = ClampDelta(correctionX[k]);
        d.DY = ClampDelta(correctionY[k]);
    }
}

void ClearDeltas(tagLinzDelta* delta) {
    for (int e = 0; e < kLinzPoints; ++e) delta[e] = tagLinzDelta{0, 0};
}

}  // namespace

int ScaleCorrectedPoint(int* x, int* y, short urX, short urY, short lrX, short lrY, short llX, short llY, short ulX,
                        short ulY, int s) {
    const int shift = s < 0 ? 0 : s > kMaxShift ? kMaxShift : s;
    const int64_t full = int64_t{1} << (11 + shift);
    // At shift 0 full is 2048, a 1843, d 4 and offset 102: the square runs from 102 to 102 + 1843
    // = 1945.
    const int64_t a = 9 * full / 10;
    const int64_t d = int64_t{1} << (3 * shift + 2);
    const int64_t offset = full / 20;

    // Vectors start at LL. The point's side of the diagonal u is compared with UL's own side, not
    // with a fixed sign, so mirrored axes work too. The point is then split into parts along u and
    // v, which are replaced by tu and tv.
    const Vec u = Sub(urX, urY, llX, llY);
    const Vec w = Sub(ulX, ulY, llX, llY);
    const Vec p = Sub(*x, *y, llX, llY);
    // A point on the diagonal (cp 0) belongs to the UL side.
    const bool ulSide = (Cross(w, u) >= 0) == (Cross(p, u) >= 0);
    const Vec v = ulSide ? w : Sub(lrX, lrY, llX, llY);
    const Vec tv = ulSide ? Vec{0, a} : Vec{a, 0};
    const Vec tu{a, a};

    // The division keeps the later products small, but it also truncates: a cross product of 3
    // counts as no area.
    const int64_t det = Cross(v, u) / d;
    if (det == 0) {
        *x = 0;
        *y = 0;
        return 0;
    }
    // With corners (100, 100) to (900, 900), the point (300, 700) lies on the UL side: 460 + 102
    // and 1382 + 102 give (562, 1484).
    const int64_t mapX = (((u.y * tv.x - v.y * tu.x) / d) * p.x + ((v.x * tu.x - u.x * tv.x) / d) * p.y) / det;
    const int64_t mapY = (((u.y * tv.y - v.y * tu.y) / d) * p.x + ((v.x * tu.y - u.x * tv.y) / d) * p.y) / det;
    *x = static_cast<int>(Saturate(mapX + offset, kMappedLimit));
    *y = static_cast<int>(Saturate(mapY + offset, kMappedLimit));
    return 1;
}

int MapThroughCorners(int* x, int* y, const int16_t corner[kCornerValues]) {
    return ScaleCorrectedPoint(x, y, corner[URX], corner[URY], corner[LRX], corner[LRY], corner[LLX], corner[LLY],
                               corner[ULX], corner[ULY], 0);
}

// Divides just as the map does, so a triangle accepted here cannot give a zero det there at shift
// 0.
int CornersHaveArea(const int16_t corner[kCornerValues]) {
    constexpr int64_t kDivisor = 4;  // the map's divisor at shift 0
    const Vec u = Sub(corner[URX], corner[URY], corner[LLX], corner[LLY]);
    const Vec ul = Sub(corner[ULX], corner[ULY], corner[LLX], corner[LLY]);
    const Vec lr = Sub(corner[LRX], corner[LRY], corner[LLX], corner[LLY]);
    return Cross(ul, u) / kDivisor != 0 && Cross(lr, u) / kDivisor != 0;
}

void CalDelta(const tagInt2D* cell, int i, const int* spanX, const int* spanY, int* outX, int* outY) {
    *outX = Interpolate(cell->x, spanX[i], spanY[i]);
    *outY = Interpolate(cell->y, spanX[i], spanY[i]);
}

void CalDeltaA(int* measuredX, int* measuredY) {
    FillCell(GroupTargetA, EvPointA, ASpanX, ASpanY, measuredX, measuredY);
}
void CalDeltaB(int* measuredX, int* measuredY) {
    FillCell(GroupTargetB, EvPointB, BSpanX, BSpanY, measuredX, measuredY);
}
void CalDeltaC(int* measuredX, int* measuredY) {
    FillCell(GroupTargetC, EvPointC, CSpanX, CSpanY, measuredX, measuredY);
}
void CalDeltaD(int* measuredX, int* measuredY) {
    FillCell(GroupTargetD, EvPointD, DSpanX, DSpanY, measuredX, measuredY);
}

int16_t ClampDelta(int64_t correction) { return static_cast<int16_t>(Saturate(correction, kDeltaLimit)); }

int Linz9Result(int measuredX[kLinzPoints], int measuredY[kLinzPoints], int16_t corner[kCornerValues],
                tagLinzDelta delta[kLinzPoints]) {
    // Has to come before the loop, which overwrites the raw corner positions with corrections.
    TakeCorners(measuredX, measuredY, corner);
    ClearDeltas(delta);
    if (!CornersHaveArea(corner)) return 0;
    // i runs row by row over a 3 x 3 grid. For i = 5 the grid point is 14, with ideal column 1945
    // and ideal row 1024.
    for (int i = 0; i < kTargets9; ++i) {
        const int t = Target9pt[i];
        MapThroughCorners(&measuredX[t], &measuredY[t], corner);
        measuredX[t] -= Default9pt[i % 3];
        measuredY[t] -= Default9pt[i / 3];
    }
    // Runs after the loop because the corrections are interpolated, not the positions.
    CalDeltaA(measuredX, measuredY);
    CalDeltaB(measuredX, measuredY);
    CalDeltaC(measuredX, measuredY);
    CalDeltaD(measuredX, measuredY);
    StoreDeltas(measuredX, measuredY, delta);
    return 1;
}

int Linz25Result(int measuredX[kLinzPoints], int measuredY[kLinzPoints], int16_t corner[kCornerValues],
                 tagLinzDelta delta[kLinzPoints]) {
    TakeCorners(measuredX, measuredY, corner);
    ClearDeltas(delta);
    if (!CornersHaveArea(corner)) return 0;
    for (int k = 0; k < kLinzPoints; ++k) {
        MapThroughCorners(&measuredX[k], &measuredY[k], corner);
        // Rows are measured against the column values: the corrected frame is square.
        measuredX[k] -= TargetX[k % kLinzGrid];
        measuredY[k] -= TargetX[k / kLinzGrid];
    }
    StoreDeltas(measuredX, measuredY, delta);
    return 1;
}

void LinzFillImage(uint16_t image[kEEPROMWords], const int16_t corner[kCornerValues],
                   const tagLinzDelta delta[kLinzPoints]) {
    for (int i = 0; i < eeprom::CalibWords; ++i) image[eeprom::CalibFirst + i] = eeprom::DefaultCorners[i];
    // The table is ordered by column, the image by row, hence the lookup. The masks stop the sign
    // bits of a negative x from spilling into the y byte: DX = -3, DY = 5 becomes 0x05FD.
    for (int k = 0; k < kLinzPoints; ++k) {
        const tagLinzDelta& d = delta[eeprom::LinzEntryOfGridPoint(k)];
        image[eeprom::LinzFirst + k] =
            static_cast<uint16_t>((static_cast<uint16_t>(d.DX) & 0xFFu) | ((static_cast<uint16_t>(d.DY) & 0xFFu) << 8));
    }
    // The image keeps its corners as LL, LR, UL, UR.
    const int order[eeprom::CalibWords] = {LLX, LLY, LRX, LRY, ULX, ULY, URX, URY};
    for (int i = 0; i < eeprom::CalibWords; ++i) {
        image[eeprom::LinzCornerFirst + i] = static_cast<uint16_t>(corner[order[i]]);
    }
    image[eeprom::LinzFlagWord] = static_cast<uint16_t>(image[eeprom::LinzFlagWord] | 1u);
    // Comes last, since the check word has to match the words written above.
    image[eeprom::ChecksumWord] = EEPROMChecksum(image);
}
