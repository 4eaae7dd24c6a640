// The linearization maths: the map onto the ideal square, the interpolation of the 9-point grid,
// the corrections and the EEPROM words of a run.
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "linzmath.h"

namespace {

using linz::TargetX;

struct Corners {
    int16_t llX, llY, lrX, lrY, urX, urY, ulX, ulY;
    void To(int16_t* c) const {
        c[linz::LLX] = llX, c[linz::LLY] = llY, c[linz::LRX] = lrX, c[linz::LRY] = lrY;
        c[linz::URX] = urX, c[linz::URY] = urY, c[linz::ULX] = ulX, c[linz::ULY] = ulY;
    }
};

const Corners kIdeal{102, 102, 1945, 102, 1945, 1945, 102, 1945};

int Map(const Corners& c, int* x, int* y) {
    return ScaleCorrectedPoint(x, y, c.urX, c.urY, c.lrX, c.lrY, c.llX, c.llY, c.ulX, c.ulY, 0);
}

TEST(ScaleCorrectedPoint, DefaultCornersAreTheIdentity) {
    const int points[][2] = {{102, 102},  {1945, 1945}, {102, 1945},  {1945, 102},  {1024, 700},
                             {700, 1024}, {0, 0},       {2047, 2047}, {-300, 2500}, {1500, 1499}};
    for (const auto& p : points) {
        int x = p[0], y = p[1];
        EXPECT_EQ(Map(kIdeal, &x, &y), 1);
        EXPECT_EQ(x, p[0]) << p[0] << "," << p[1];
        EXPECT_EQ(y, p[1]) << p[0] << "," << p[1];
    }
}

// A panel whose corners are an affine image of the square: every point of the image maps back
// to where it came from, within the truncations of the integer maths.
TEST(ScaleCorrectedPoint, UndoesAnAffineSkew) {
    const Corners skew{200, 150, 1800, 250, 1900, 2000, 300, 1900};
    const double ex[2] = {(1800 - 200) / 1843.0, (250 - 150) / 1843.0};  // one ideal unit in x
    const double ey[2] = {(300 - 200) / 1843.0, (1900 - 150) / 1843.0};  // one ideal unit in y
    const int ideal[][2] = {{102, 102},  {1945, 1945}, {102, 1945}, {1945, 102}, {1024, 1024},
                            {400, 1700}, {1700, 400},  {512, 1536}, {1900, 150}, {0, 2047}};
    for (const auto& q : ideal) {
        const double u = q[0] - 102, v = q[1] - 102;
        int x = static_cast<int>(std::lround(200 + u * ex[0] + v * ey[0]));
        int y = static_cast<int>(std::lround(150 + u * ex[1] + v * ey[1]));
        EXPECT_EQ(Map(skew, &x, &y), 1);
        EXPECT_NEAR(x, q[0], 2) << q[0] << "," << q[1];
        EXPECT_NEAR(y, q[1], 2) << q[0] << "," << q[1];
    }
}

// Which triangle a point takes, seen through corners that leave one of them without area:
// points of that triangle become (0, 0), the others map normally. A point takes the UL
// triangle when its side of the diagonal LL-UR is UL's, a point on the diagonal counting as
// the side of a positive cross product: on an upright panel (UL with a negative one) that is
// the LR triangle, on a mirrored panel the UL triangle.
TEST(ScaleCorrectedPoint, TriangleChoiceAndNoArea) {
    const Corners flatLR{102, 102, 1000, 1000, 1945, 1945, 102, 1945};
    const Corners flatUL{102, 102, 1945, 102, 1945, 1945, 1000, 1000};
    const Corners mirroredFlatLR{102, 102, 1000, 1000, 1945, 1945, 1945, 102};
    const Corners onePoint{500, 500, 500, 500, 500, 500, 500, 500};
    struct Case {
        const char* name;
        Corners corners;
        int x, y;
        bool pinned;
    } cases[] = {
        {"upright, LR flat: diagonal", flatLR, 700, 700, true},
        {"upright, LR flat: UL side", flatLR, 300, 1500, false},
        {"upright, LR flat: LR side", flatLR, 1500, 300, true},
        {"upright, UL flat: diagonal", flatUL, 700, 700, true},
        {"upright, UL flat: UL side", flatUL, 300, 1500, false},
        {"upright, UL flat: LR side", flatUL, 1500, 300, true},
        {"mirrored, LR flat: diagonal", mirroredFlatLR, 700, 700, false},
        {"mirrored, LR flat: below", mirroredFlatLR, 1500, 300, false},
        {"mirrored, LR flat: above", mirroredFlatLR, 300, 1500, true},
        {"all corners one point", onePoint, 1024, 1024, true},
        {"all corners one point, off it", onePoint, 3, 2000, true},
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        const int mapped = Map(c.corners, &x, &y);
        if (c.pinned) {
            EXPECT_EQ(mapped, 0) << c.name;
            EXPECT_EQ(x, 0) << c.name;
            EXPECT_EQ(y, 0) << c.name;
        } else {
            EXPECT_EQ(mapped, 1) << c.name;
            EXPECT_FALSE(x == 0 && y == 0) << c.name;
        }
    }
}

TEST(ScaleCorrectedPoint, CornersHaveAreaOnlyWithBothTriangles) {
    struct Case {
        Corners corners;
        int expected;
    } cases[] = {
        {kIdeal, 1},
        {{102, 102, 1945, 102, 1945, 1945, 1000, 1000}, 0},  // UL on the diagonal
        {{102, 102, 1000, 1000, 1945, 1945, 102, 1945}, 0},  // LR on the diagonal
        {{500, 500, 500, 500, 500, 500, 500, 500}, 0},       // one spot touched four times
        {{0, 0, 1, 0, 1, 1, 0, 1}, 0},                       // area lost in the division by 4
        {{0, 0, 2, 0, 2, 2, 0, 2}, 1},
        {{1945, 1945, 102, 1945, 102, 102, 1945, 102}, 1},  // rotated half a turn
    };
    for (const Case& c : cases) {
        int16_t corner[linz::kCornerValues];
        c.corners.To(corner);
        EXPECT_EQ(CornersHaveArea(corner), c.expected) << c.corners.llX << "," << c.corners.ulX;
    }
}

// Nearly flat or extreme corners and extreme points: saturated, never wrapped (and no undefined
// behaviour under the sanitizers).
TEST(ScaleCorrectedPoint, ExtremeCornersSaturate) {
    const Corners nearlyFlat{0, 0, 2, 0, 2, 2, 0, 2};
    const Corners widest{-32768, -32768, 32767, -32768, 32767, 32767, -32768, 32767};
    const Corners crossed{32767, -32768, -32768, 32767, -32768, -32768, 32767, 32767};
    struct Case {
        Corners corners;
        int x, y;
        int expectX, expectY;  // INT_MIN: only the range is checked
    } cases[] = {
        {nearlyFlat, 32767, 0, 32767, 102},       {nearlyFlat, -32768, 0, -32767, 102},
        {nearlyFlat, 0, 2000000, 102, 32767},     {nearlyFlat, INT_MAX, INT_MIN, 32767, -32767},
        {widest, INT_MAX, INT_MAX, 32767, 32767}, {widest, INT_MIN, INT_MAX, -32767, 32767},
        {widest, 0, 0, INT_MIN, INT_MIN},         {crossed, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {crossed, 12345, -777, INT_MIN, INT_MIN},
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        Map(c.corners, &x, &y);
        EXPECT_LE(std::abs(x), linz::kMappedLimit);
        EXPECT_LE(std::abs(y), linz::kMappedLimit);
        if (c.expectX != INT_MIN) {
            EXPECT_EQ(x, c.expectX) << c.x << "," << c.y;
            EXPECT_EQ(y, c.expectY) << c.x << "," << c.y;
        }
    }
}

// The 16 points of the 9-point grid that are interpolated, each with its cell's origin (in the
// grid's own offsets: columns and rows 0, 2, 4 at 0, 922, 1844) and its offsets in the cell.
struct Filled {
    int k, originX, originY, sx, sy;
};
const Filled kFilled[] = {
    {1, 0, 0, 410, 0},      {5, 0, 0, 0, 410},        {6, 0, 0, 410, 410},      {7, 0, 0, 922, 410},
    {11, 0, 0, 410, 922},   {3, 922, 0, 511, 0},      {8, 922, 0, 511, 411},    {9, 922, 0, 921, 411},
    {13, 922, 0, 511, 921}, {15, 0, 922, 0, 511},     {16, 0, 922, 411, 511},   {17, 0, 922, 922, 511},
    {21, 0, 922, 411, 921}, {18, 922, 922, 511, 511}, {19, 922, 922, 922, 511}, {23, 922, 922, 511, 921},
};

void Interpolate9(int* mx, int* my) {
    CalDeltaA(mx, my);
    CalDeltaB(mx, my);
    CalDeltaC(mx, my);
    CalDeltaD(mx, my);
}

// A field that is bilinear in the grid's offsets is reproduced exactly at every filled point
// (its cell values make every term of the interpolation an integer).
TEST(CalDelta, BilinearFieldMatchesTheClosedForm) {
    const std::function<long long(long long, long long)> fields[] = {
        [](long long X, long long) { return X; },  // shows the x offsets alone
        [](long long, long long Y) { return Y; },
        [](long long X, long long Y) { return 7 + 2 * X - 3 * Y + X * Y; },
        [](long long X, long long Y) { return -5 - X + 4 * Y - 2 * X * Y; },
    };
    for (size_t f = 0; f + 1 < sizeof fields / sizeof fields[0]; f += 2) {
        int mx[kLinzPoints] = {}, my[kLinzPoints] = {};
        for (int i = 0; i < linz::kTargets9; ++i) {
            const int t = linz::Target9pt[i];
            const long long X = (t % 5) / 2 * 922, Y = (t / 5) / 2 * 922;
            mx[t] = static_cast<int>(fields[f](X, Y));
            my[t] = static_cast<int>(fields[f + 1](X, Y));
        }
        Interpolate9(mx, my);
        for (const Filled& p : kFilled) {
            const long long X = p.originX + p.sx, Y = p.originY + p.sy;
            EXPECT_EQ(mx[p.k], fields[f](X, Y)) << "field " << f << " point " << p.k;
            EXPECT_EQ(my[p.k], fields[f + 1](X, Y)) << "field " << f + 1 << " point " << p.k;
        }
    }
}

// One cell, straight through CalDelta: truncation toward zero, and corner values whose sums
// and products leave 32 bits.
TEST(CalDelta, OneCell) {
    const int spanX[] = {922, 0, 410, 922};
    const int spanY[] = {410, 0, 410, 922};
    struct Case {
        int32_t c[4];
        int i;
        int expected;
    } cases[] = {
        {{0, 0, 0, 40}, 0, 17},         // 40 * 410 * 922 / 850084 = 17.78
        {{0, 0, 0, -30}, 0, -13},       // -13.34 toward zero
        {{0, 3000, 3000, 0}, 0, 1665},  // twist -6000 * 410 * 922 passes 2^31
        {{0, 3000, 3000, 0}, 3, 0},
        {{5, 1, 2, 3}, 1, 5},
        {{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, 2, INT32_MAX},
        {{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}, 2, INT32_MIN},
        {{0, INT32_MAX, INT32_MAX, INT32_MIN}, 2, 635946016},  // a twist of about -3 * 2^31
        {{0, INT32_MIN, INT32_MIN, INT32_MAX}, 2, -635946016},
    };
    for (const Case& c : cases) {
        tagInt2D cell;
        for (int n = 0; n < 4; ++n) cell.x[n] = c.c[n], cell.y[n] = -c.c[n] / 2;
        int x = 0, y = 0;
        CalDelta(&cell, c.i, spanX, spanY, &x, &y);
        EXPECT_EQ(x, c.expected) << c.c[0] << "," << c.c[1] << "," << c.c[2] << "," << c.c[3] << " i=" << c.i;
    }
}

// A measured grid from a function of (column, row); the unmeasured points stay 0.
struct Grid {
    int x[kLinzPoints] = {};
    int y[kLinzPoints] = {};
    template <typename F>
    Grid(F at, bool nineOnly) {
        for (int k = 0; k < kLinzPoints; ++k) {
            const int col = k % 5, row = k / 5;
            if (nineOnly && (col % 2 || row % 2)) continue;
            at(col, row, &x[k], &y[k]);
        }
    }
};

const uint16_t kWord58 = 0x0A30;

// An image from the daemon with a value in every word, so that kept words show.
void SeedImage(uint16_t* image) {
    for (int i = 0; i < kEEPROMWords; ++i) image[i] = static_cast<uint16_t>(0x1100 + i);
    image[eeprom::LinzFlagWord] = kWord58;
}

struct LinzRun {
    int16_t corner[linz::kCornerValues];
    tagLinzDelta delta[kLinzPoints];
    uint16_t image[kEEPROMWords];
    int result;
};

template <typename F>
LinzRun RunGrid(int points, F at) {
    Grid grid(at, points == 9);
    LinzRun run;
    run.result = points == 9 ? Linz9Result(grid.x, grid.y, run.corner, run.delta)
                             : Linz25Result(grid.x, grid.y, run.corner, run.delta);
    SeedImage(run.image);
    LinzFillImage(run.image, run.corner, run.delta);
    return run;
}

void ExpectKeptWords(const LinzRun& run) {
    for (int i = 41; i < eeprom::ChecksumWord; ++i) {
        if (i == eeprom::LinzFlagWord) continue;
        EXPECT_EQ(run.image[i], 0x1100 + i) << "word " << i;
    }
    EXPECT_EQ(run.image[eeprom::LinzFlagWord], kWord58 | 1);
    uint16_t sum = 0x55;
    for (int i = 0; i < eeprom::ChecksumWord; ++i) sum = static_cast<uint16_t>(sum + run.image[i]);
    EXPECT_EQ(run.image[eeprom::ChecksumWord], sum);
}

void Perfect(int col, int row, int* x, int* y) {
    *x = TargetX[col];
    *y = TargetX[row];
}

TEST(LinzImage, PerfectControllerGivesZeroDeltas) {
    for (int points : {9, 25}) {
        const LinzRun run = RunGrid(points, Perfect);
        EXPECT_EQ(run.result, 1);
        const uint16_t corners[] = {102, 102, 1945, 102, 102, 1945, 1945, 1945};
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(run.image[i], corners[i]) << points << " word " << i;
            EXPECT_EQ(run.image[33 + i], corners[i]) << points << " word " << 33 + i;
        }
        for (int k = 0; k < kLinzPoints; ++k) EXPECT_EQ(run.image[8 + k], 0) << points << " word " << 8 + k;
        ExpectKeptWords(run);
    }
}

// One point off (row 1, column 2): the word of that grid point alone, x in the low byte.
TEST(LinzImage, WordsAreRowMajorWithXLow) {
    const LinzRun run = RunGrid(25, [](int col, int row, int* x, int* y) {
        Perfect(col, row, x, y);
        if (row == 1 && col == 2) *x += 9, *y -= 4;
    });
    for (int k = 0; k < kLinzPoints; ++k) EXPECT_EQ(run.image[8 + k], k == 7 ? 0xFC09 : 0) << "word " << 8 + k;
    EXPECT_EQ(run.delta[2 * 5 + 1].DX, 9);
    EXPECT_EQ(run.delta[2 * 5 + 1].DY, -4);
    ExpectKeptWords(run);
}

TEST(LinzImage, EachCorrectionIsClampedByItself) {
    const int dxs[] = {0, 5, -127, 127, 128, 200, -300};
    for (int dx : dxs) {
        const LinzRun run = RunGrid(25, [dx](int col, int row, int* x, int* y) {
            Perfect(col, row, x, y);
            if (row == 2 && col == 2) *x += dx, *y -= 200;
        });
        const int low = dx < -127 ? -127 : dx > 127 ? 127 : dx;
        EXPECT_EQ(run.image[8 + 12] >> 8, 0x81) << dx;
        EXPECT_EQ(run.image[8 + 12] & 0xFF, low & 0xFF) << dx;
    }
}

// A bulge at the centre of the 9-point grid spreads into its neighbours by the cells' offsets,
// truncated toward zero and clamped only after the interpolation.
TEST(LinzImage, NinePointBulge) {
    struct Case {
        int bx, by;
        int centre[2], edge[2], diagonal[2];
    } cases[] = {
        {40, -30, {40, -30}, {17, -13}, {7, -5}},
        {400, -300, {127, -127}, {127, -127}, {79, -59}},
    };
    for (const Case& c : cases) {
        const LinzRun run = RunGrid(9, [&c](int col, int row, int* x, int* y) {
            Perfect(col, row, x, y);
            if (row == 2 && col == 2) *x += c.bx, *y += c.by;
        });
        ASSERT_EQ(run.result, 1);
        for (int k = 0; k < kLinzPoints; ++k) {
            const tagLinzDelta& d = run.delta[eeprom::LinzEntryOfGridPoint(k)];
            const int* expected = nullptr;
            static const int zero[2] = {0, 0};
            switch (k) {
                case 12: expected = c.centre; break;
                case 7:
                case 11:
                case 13:
                case 17: expected = c.edge; break;
                case 6:
                case 8:
                case 16:
                case 18: expected = c.diagonal; break;
                default: expected = zero;
            }
            EXPECT_EQ(d.DX, expected[0]) << c.bx << " point " << k;
            EXPECT_EQ(d.DY, expected[1]) << c.bx << " point " << k;
        }
        ExpectKeptWords(run);
    }
}

// The four corners take away a skew of the whole panel; the corrections are what is left.
TEST(LinzImage, SkewedPanelLeavesOnlyTruncation) {
    auto skewed = [](int col, int row, int* x, int* y) {
        const int u = TargetX[col] - 102, v = TargetX[row] - 102;
        *x = 200 + u * 1600 / 1843 + v * 100 / 1843;
        *y = 150 + u * 100 / 1843 + v * 1750 / 1843;
    };
    for (int points : {9, 25}) {
        const LinzRun run = RunGrid(points, skewed);
        ASSERT_EQ(run.result, 1);
        const uint16_t measured[] = {200, 150, 1800, 250, 300, 1900, 1900, 2000};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(run.image[33 + i], measured[i]) << points << " word " << 33 + i;
        for (int e = 0; e < kLinzPoints; ++e) {
            EXPECT_LE(std::abs(run.delta[e].DX), 2) << points << " entry " << e;
            EXPECT_LE(std::abs(run.delta[e].DY), 2) << points << " entry " << e;
        }
    }
}

TEST(LinzImage, CornersWithoutAreaGiveNoResult) {
    auto oneSpot = [](int, int, int* x, int* y) { *x = 700, *y = 900; };
    auto flatUL = [](int col, int row, int* x, int* y) {
        Perfect(col, row, x, y);
        if (row == 4 && col == 0) *x = 1000, *y = 1000;
    };
    for (int points : {9, 25}) {
        for (const LinzRun& run : {RunGrid(points, oneSpot), RunGrid(points, flatUL)}) {
            EXPECT_EQ(run.result, 0) << points;
            for (const tagLinzDelta& d : run.delta) EXPECT_TRUE(d.DX == 0 && d.DY == 0) << points;
        }
    }
}

}  // namespace
