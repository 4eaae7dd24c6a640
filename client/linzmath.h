// Linearization maths of the 9- and 25-point screens: the map of a measured point onto the
// ideal square, the interpolation of the grid points the 9-point screen does not measure, and
// the EEPROM words a finished run writes. No X and no port: the screens and the tests share it.
//
// Grid point k = row * 5 + column, row 0 at the bottom of the screen, column 0 at the left.
#ifndef TOVINIX_CLIENT_LINZMATH_H
#define TOVINIX_CLIENT_LINZMATH_H

#include <cstdint>

#include "EEPROMImage.h"
#include "TouchRecords.h"

// The four corner values of one interpolation cell, in GroupTarget order.
struct tagInt2D {
    int32_t x[4];
    int32_t y[4];
};
static_assert(sizeof(tagInt2D) == 32, "tagInt2D is eight 32-bit values");

namespace linz {

// Columns (and, in the corrected frame, rows too) of the grid, and the screen rows.
constexpr int TargetX[kLinzGrid] = {102, 512, 1024, 1536, 1945};
constexpr int TargetY[kLinzGrid] = {1945, 1536, 1024, 512, 102};
constexpr int kTargets9 = 9;
constexpr int Target9pt[kTargets9] = {0, 2, 4, 10, 12, 14, 20, 22, 24};
constexpr int Default9pt[3] = {102, 1024, 1945};

// Cells of the 9-point grid: corners, the points filled in, and their offsets in the cell. The
// offsets are the measured table, not the grid spacing (410 against 411, 921 against 922).
constexpr int GroupTargetA[4] = {0, 2, 10, 12};
constexpr int EvPointA[5] = {1, 5, 6, 7, 11};
constexpr int ASpanX[5] = {410, 0, 410, 922, 410};
constexpr int ASpanY[5] = {0, 410, 410, 410, 922};
constexpr int GroupTargetB[4] = {2, 4, 12, 14};
constexpr int EvPointB[4] = {3, 8, 9, 13};
constexpr int BSpanX[4] = {511, 511, 921, 511};
constexpr int BSpanY[4] = {0, 411, 411, 921};
constexpr int GroupTargetC[4] = {10, 12, 20, 22};
constexpr int EvPointC[4] = {15, 16, 17, 21};
constexpr int CSpanX[4] = {0, 411, 922, 411};
constexpr int CSpanY[4] = {511, 511, 511, 921};
constexpr int GroupTargetD[4] = {12, 14, 22, 24};
constexpr int EvPointD[3] = {18, 19, 23};
constexpr int DSpanX[3] = {511, 922, 511};
constexpr int DSpanY[3] = {511, 511, 921};

constexpr int kCellSpan = 922;
constexpr int kMappedLimit = 32767;  // a mapped point is saturated to +-this
constexpr int kDeltaLimit = 127;     // a stored correction fits one signed byte

// The measured corners as the screens keep them.
enum CornerIndex { LLX, LLY, LRX, LRY, URX, URY, ULX, ULY, kCornerValues };

}  // namespace linz

// Maps (x, y) in place through the measured corners onto the ideal square: LL to (102, 102), UR
// to (1945, 1945), UL to (102, 1945), LR to (1945, 102). s is the resolution shift (0; taken
// as 0 to 8). Computed in 64 bits and saturated to +-32767. When the point's triangle has no
// area the point becomes (0, 0) and the result is 0; otherwise 1.
int ScaleCorrectedPoint(int* x, int* y, short urX, short urY, short lrX, short lrY, short llX, short llY, short ulX,
                        short ulY, int s);

// The same with the corners in the screens' order (LL, LR, UR, UL).
int MapThroughCorners(int* x, int* y, const int16_t corner[linz::kCornerValues]);

// 1 when both triangles of the corners (UL side and LR side of the diagonal LL-UR) have an area,
// as the mapping sees it (after its division); 0 when a stored calibration would pin every touch
// of a triangle to (0, 0).
int CornersHaveArea(const int16_t corner[linz::kCornerValues]);

// Bilinear interpolation of one point of a cell at offsets spanX[i], spanY[i] (0 to 922).
// Products in 64 bits; the result is truncated toward zero and saturated to 32 bits.
void CalDelta(const tagInt2D* cell, int i, const int* spanX, const int* spanY, int* outX, int* outY);

// Fill the points of cell A (B, C, D) in the measured arrays from the cell's corners.
void CalDeltaA(int* measuredX, int* measuredY);
void CalDeltaB(int* measuredX, int* measuredY);
void CalDeltaC(int* measuredX, int* measuredY);
void CalDeltaD(int* measuredX, int* measuredY);

// A correction limited to one signed byte.
int16_t ClampDelta(int64_t correction);

// The result of a run from the measured grid (averaged positions of the measured points; the
// arrays then hold the corrections): the corners (grid points 0, 4, 24, 20, cut to 16 bits) and
// the delta table (entry column * 5 + row). Returns 0, with the deltas zero, when the corners
// leave a triangle without area.
int Linz9Result(int measuredX[kLinzPoints], int measuredY[kLinzPoints], int16_t corner[linz::kCornerValues],
                tagLinzDelta delta[kLinzPoints]);
int Linz25Result(int measuredX[kLinzPoints], int measuredY[kLinzPoints], int16_t corner[linz::kCornerValues],
                 tagLinzDelta delta[kLinzPoints]);

// Writes a linearization into an image read from the daemon: words 0-7 the ideal corners, 8-32
// the corrections (x low byte, y high byte, row-major), 33-40 the measured corners (LL, LR, UL,
// UR), bit 0 of word 58, and the check word 63. Every other word keeps its value.
void LinzFillImage(uint16_t image[kEEPROMWords], const int16_t corner[linz::kCornerValues],
                   const tagLinzDelta delta[kLinzPoints]);

#endif
