// Calibration maths: the 4-point mapping, the linearization grid and the edge bands, as tables
// of points in and points out.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "calib.h"

namespace {

struct PointCase {
    int32_t x, y;
    int32_t wantX, wantY;
};

constexpr tagCalInfo kDefaultCorners{102, 102, 1945, 102, 102, 1945, 1945, 1945};

template <typename Settings>
void ExpectTable(void (*step)(int32_t*, int32_t*, const Settings&), const Settings& settings,
                 const std::vector<PointCase>& cases) {
    for (const PointCase& c : cases) {
        int32_t x = c.x, y = c.y;
        step(&x, &y, settings);
        EXPECT_EQ(x, c.wantX) << "x of (" << c.x << "," << c.y << ")";
        EXPECT_EQ(y, c.wantY) << "y of (" << c.x << "," << c.y << ")";
    }
}

TEST(Calibration4Pt, MapsMeasuredCornersOntoTheFrame) {
    const tagCalInfo measured{150, 180, 1900, 120, 110, 1890, 1960, 1930};
    // The corners land one unit inside 1945: each coefficient is divided by 4 before use.
    ExpectTable(Calibration4Pt, measured,
                {{150, 180, 102, 102},
                 {1900, 120, 1944, 102},
                 {110, 1890, 102, 1944},
                 {1960, 1930, 1944, 1944},
                 {1000, 1000, 967, 965},  // below the diagonal: the LR triangle
                 {500, 1500, 481, 1515},  // above it: the UL triangle
                 {1500, 500, 1510, 474}});
}

TEST(Calibration4Pt, DefaultCornersAreTheIdentity) {
    ExpectTable(Calibration4Pt, kDefaultCorners,
                {{102, 102, 102, 102},
                 {1945, 1945, 1945, 1945},
                 {102, 1945, 102, 1945},
                 {1945, 102, 1945, 102},
                 {700, 1300, 700, 1300},
                 {0, 0, 0, 0},
                 {2047, 2047, 2047, 2047},
                 {3, 2040, 3, 2040}});
}

TEST(Calibration4Pt, CornersWithoutATriangleGiveTheOrigin) {
    const tagCalInfo same{500, 500, 500, 500, 500, 500, 500, 500};
    const tagCalInfo inLine{100, 100, 1000, 1000, 500, 500, 1900, 1900};
    ExpectTable(Calibration4Pt, same, {{500, 500, 0, 0}, {1234, 17, 0, 0}});
    ExpectTable(Calibration4Pt, inLine, {{700, 300, 0, 0}});
}

// Far-out corners and points must not overflow: the products are 64-bit.
TEST(Calibration4Pt, ExtremeCornersStayDefined) {
    const tagCalInfo wide{-32768, -32768, 32767, -32768, -32768, 32767, 32767, 32767};
    ExpectTable(Calibration4Pt, wide, {{0, 0, 102 + 921, 102 + 921}, {32767, 32767, 1944, 1944}});
}

TEST(Calibration25Pt, SubtractsTheInterpolatedCorrection) {
    tagLinzInfo linz{};
    linz.Corner = kDefaultCorners;
    linz.Delta[6] = tagLinzDelta{10, -8};  // x cell 1, y cell 1: the grid point (1023, 1023)
    ExpectTable(Calibration25Pt, linz,
                {{511, 511, 503, 517},      // cell 0, fraction 1022 on both axes
                 {600, 900, 597, 902},      // cell 1 on both axes
                 {1023, 1023, 1023, 1023},  // the end of cell 1 reads the neighbour's zero
                 {102, 102, 102, 102},
                 {0, 0, 0, 0},  // below the grid: negative fraction, zero corner
                 {2047, 2047, 2047, 2047}});
}

TEST(Calibration25Pt, OuterCellsUseTheirOwnFraction) {
    tagLinzInfo linz{};
    linz.Corner = kDefaultCorners;
    linz.Delta[0] = tagLinzDelta{100, 0};  // grid point (102, 102)
    linz.Delta[20] = tagLinzDelta{0, 40};  // grid point (1945, 102)
    ExpectTable(Calibration25Pt, linz,
                {{102, 102, 2, 102},
                 {511, 102, 511 - 1, 102},       // tx 1022: (0-100)*1022/1024 + 100 = 1
                 {512, 102, 512, 102},           // cell 1 starts: its corners are zero
                 {1945, 102, 1945, 102 - 40},    // u 410 in cell 3: tx 1025, not clamped
                 {1740, 102, 1740, 102 - 20}});  // u 205, tx 512: half of 40
}

TEST(Calibration25Pt, ZeroDeltasLeaveEveryPoint) {
    tagLinzInfo linz{};
    linz.Corner = kDefaultCorners;
    std::vector<PointCase> cases;
    for (int32_t v : {0, 101, 102, 511, 512, 1023, 1024, 1535, 1536, 1945, 1946, 2047}) {
        cases.push_back({v, 2047 - v, v, 2047 - v});
    }
    ExpectTable(Calibration25Pt, linz, cases);
}

TEST(EdgeCompensate, StretchesAndShrinksTheBandsThenClamps) {
    const tagEdgeInfo edge{150, 50, 200, 300, 1, {}};
    ExpectTable(EdgeCompensate, edge,
                {{2, 1000, 0, 1000},      // 102 - 150 = -48, clamped
                 {101, 1000, 101, 1000},  // 102 - 1*150/100
                 {60, 1000, 39, 1000},    // 102 - 42*150/100 = 102 - 63
                 {102, 102, 102, 102},    // the frame itself is left
                 {1945, 1945, 1945, 1945},
                 {2047, 1000, 1996, 1000},    // (102*50)/100 + 1945
                 {1000, 51, 1000, 0},         // 102 - 51*200/100
                 {1000, 2000, 1000, 2047}});  // 55*300/100 + 1945 = 2110, clamped
}

TEST(EdgeCompensate, OffLeavesEvenOutOfRangePoints) {
    const tagEdgeInfo off{150, 150, 150, 150, 0, {}};
    ExpectTable(EdgeCompensate, off, {{-5, 3000, -5, 3000}, {2, 2047, 2, 2047}});
}

// Bands pushed beyond any 32-bit value end at the range's bounds instead of wrapping round.
TEST(EdgeCompensate, HugePercentagesEndAtTheBounds) {
    const tagEdgeInfo huge{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, 1, {}};
    ExpectTable(EdgeCompensate, huge,
                {{0, 0, 0, 0}, {2047, 2047, 2047, 0}, {INT32_MIN, INT32_MAX, 0, 0}, {INT32_MAX, INT32_MIN, 2047, 0}});
}

TEST(Wrap32, KeepsTheLowWord) {
    EXPECT_EQ(Wrap32(0x80000000LL), INT32_MIN);
    EXPECT_EQ(Wrap32(0x17FFFFFFFLL), INT32_MAX);
    EXPECT_EQ(Wrap32(-1), -1);
    EXPECT_EQ(Wrap32(-0x80000001LL), INT32_MAX);
}

}  // namespace
