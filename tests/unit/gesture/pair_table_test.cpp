#include <gtest/gtest.h>

#include <map>
#include <string>

#include "GesturePairTable.h"

namespace {

// Each layout as a 9 x 9 grid: row g (first touch), column f (second touch).
// A: 28 apart, T: 29 together, C: 30 clockwise, W: 31 counter-clockwise,
// U/R/D/L: slides 32/33/34/35, '.': no candidate.
int IdOf(char c) {
    static const std::map<char, int> ids = {{'.', 0},  {'A', 28}, {'T', 29}, {'C', 30}, {'W', 31},
                                            {'U', 32}, {'R', 33}, {'D', 34}, {'L', 35}};
    return ids.at(c);
}

const char* const kCorners[4][9] = {
    {".CTWWWACC", "W...WW...", "A.....A..", "C......CC", "CC......C", "CC......C", "T.T......", "W..WW....",
     "W..WW...."},
    {".CCCTWWWA", "W....WW..", "W.....WW.", "W.....WW.", "A.......A", "CCC......", "C.CC.....", "C..CC....",
     "T...T...."},
    {".WACCCTWW", "C...CC...", "T.....T..", "W......WW", "W......WW", "WW......W", "A.A......", "C..CC....",
     "C...CC..."},
    {".WWWACCCT", "C....CC..", "C....CC..", "C......CC", "T.......T", "WW......W", "W.WW.....", "W.WW.....",
     "A...A...."},
};

// Layouts 5 and 6 after a sample that moved neither touch; A stands for the zoom, whose id
// follows the spread.
const char* const kAxes[2][9] = {
    {".........", ".U.......", ".........", ".......A.", ".........", ".....D...", ".........", "...A.....",
     "........."},
    {".........", ".....A...", ".........", "...R.....", ".........", ".A.......", ".........", ".......L.",
     "........."},
};

TEST(PairCandidate, CornerLayoutsAllPairs) {
    for (int m = 1; m <= 4; ++m) {
        for (int g = 0; g <= 8; ++g) {
            for (int f = 0; f <= 8; ++f) {
                const int expected = IdOf(kCorners[m - 1][g][f]);
                // The previous sample and the spread take no part in these layouts.
                EXPECT_EQ(PairCandidate(m, g, f, 0, 0, false), expected) << "m " << m << " gf " << g << f;
                EXPECT_EQ(PairCandidate(m, g, f, 3, 7, true), expected) << "m " << m << " gf " << g << f;
            }
        }
    }
}

TEST(PairCandidate, AxisLayoutsAllPairs) {
    for (int m = 5; m <= 6; ++m) {
        for (int g = 0; g <= 8; ++g) {
            for (int f = 0; f <= 8; ++f) {
                const int expected = IdOf(kAxes[m - 5][g][f]);
                EXPECT_EQ(PairCandidate(m, g, f, 0, 0, true), expected) << "m " << m << " gf " << g << f;
                EXPECT_EQ(PairCandidate(m, g, f, 0, 0, false), expected == 28 ? 29 : expected)
                    << "m " << m << " gf " << g << f;
            }
        }
    }
}

TEST(PairCandidate, AxisLayoutsTwoSampleRulesAgainstEveryPrevious) {
    // (layout, g f) -> the previous g f that makes it a candidate, and the id (28: zoom).
    const struct {
        int m, gf, after, id;
    } rules[] = {
        {5, 3, 70, 28}, {5, 7, 30, 28}, {5, 1, 10, 32}, {5, 10, 1, 32}, {5, 5, 50, 34}, {5, 50, 5, 34},
        {6, 1, 50, 28}, {6, 5, 10, 28}, {6, 3, 30, 33}, {6, 30, 3, 33}, {6, 7, 70, 35}, {6, 70, 7, 35},
    };
    for (const auto& r : rules) {
        for (int prev = 0; prev <= 88; ++prev) {
            if (prev % 10 > 8) continue;
            const int expected = prev == r.after ? r.id : 0;
            EXPECT_EQ(PairCandidate(r.m, r.gf / 10, r.gf % 10, prev / 10, prev % 10, true), expected)
                << "m " << r.m << " gf " << r.gf << " after " << prev;
        }
    }
    EXPECT_EQ(PairCandidate(5, 0, 3, 7, 0, false), 29);
}

TEST(PairCandidate, CloseTouchesNeverGiveACandidate) {
    for (int g = 0; g <= 8; ++g)
        for (int f = 0; f <= 8; ++f) EXPECT_EQ(PairCandidate(0, g, f, 1, 1, true), 0) << g << f;
}

TEST(PairLayout, FromThePositionsOfTheTwoTouches) {
    const struct {
        tagPOINT p1, p2;
        int m;
    } cases[] = {
        {{200, 100}, {100, 200}, 1}, {{200, 200}, {100, 100}, 2}, {{100, 200}, {200, 100}, 3},
        {{100, 100}, {200, 200}, 4}, {{100, 100}, {100, 200}, 6}, {{200, 100}, {100, 119}, 5},
        {{200, 100}, {100, 120}, 1}, {{100, 100}, {119, 200}, 6}, {{100, 100}, {120, 200}, 4},
        {{100, 100}, {110, 110}, 0}, {{100, 100}, {119, 119}, 0}, {{100, 100}, {100, 100}, 0},
        {{100, 100}, {200, 100}, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PairLayoutOf(c.p1, c.p2), c.m) << c.p1.x << "," << c.p1.y << " " << c.p2.x << "," << c.p2.y;
}

}  // namespace
