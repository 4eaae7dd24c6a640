// The corners check of the 4-point calibration: corners that leave one of the daemon's two
// triangles without area (after its division by 4) must never be stored.
#include <gtest/gtest.h>

#include "linzmath.h"

namespace {

struct CornersCase {
    const char* name;
    int16_t corners[8];  // LL x, LL y, LR x, LR y, UL x, UL y, UR x, UR y
    bool degenerate;
};

const CornersCase kCases[] = {
    {"default frame", {102, 102, 1945, 102, 102, 1945, 1945, 1945}, false},
    {"skewed panel", {420, 360, 1690, 240, 290, 1760, 1810, 1660}, false},
    {"mirrored axes", {1945, 1945, 102, 1945, 1945, 102, 102, 102}, false},
    {"one spot", {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}, true},
    {"UL on the diagonal", {100, 100, 1900, 150, 1000, 1000, 1900, 1900}, true},
    {"LR on the diagonal", {100, 100, 600, 600, 150, 1900, 1900, 1900}, true},
    {"UR on LL", {500, 500, 1900, 100, 100, 1900, 500, 500}, true},
    // A sliver of a lower-right triangle: twice its area is 3, which the daemon's division by
    // 4 makes 0; at 4 it keeps an area.
    {"sliver below the division", {0, 0, 5, -3, -1000, 1000, 1, 0}, true},
    {"sliver at the division", {0, 0, 5, -4, -1000, 1000, 1, 0}, false},
    // The extremes of the 16-bit corners need more than 32 bits.
    {"extreme corners", {-32768, -32768, 32767, -32768, -32768, 32767, 32767, 32767}, false},
};

// The screens keep their corners as LL, LR, UR, UL.
bool Degenerate(const int16_t (&image)[8]) {
    const int16_t screen[linz::kCornerValues] = {image[0], image[1], image[2], image[3],
                                                 image[6], image[7], image[4], image[5]};
    return !CornersHaveArea(screen);
}

TEST(CornersCheck, DaemonTriangles) {
    for (const CornersCase& c : kCases) {
        EXPECT_EQ(Degenerate(c.corners), c.degenerate) << c.name;
    }
}

}  // namespace
