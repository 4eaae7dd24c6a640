#include <gtest/gtest.h>

#include "GestureDirection.h"
#include "GestureTestKit.h"
#include "GestureTime.h"

namespace {

struct DirectionCase {
    int dx, dy;
    int expected;
};

const tagPOINT kFrom{1000, 1000};

tagPOINT Moved(int dx, int dy) { return tagPOINT{kFrom.x + dx, kFrom.y + dy}; }

TEST(JudgePointDirection, SlopeFactorSeparatesAxisMovesFromDiagonals) {
    const DirectionCase
        cases
            [] =
                {
                    {3, -1, 3},     {2, -1, 2},      {0, -9, 1},      {-9, 0, 7},  {5, 5, 4},
                    {408, -169, 3},  // 169 * 2.4142 < 408 < 169 * tan 67.5°
                    {407, -169, 2}, {-408, -169, 7}, {-169, -408, 1}, {-2, -1, 8}, {-9, 1, 7},
                    {-1, 3, 5},     {-2, 2, 6},      {0, 9, 5},       {9, 1, 3},   {1, 9, 5},
                    {6, 6, 4},      {9, 0, 3},       {0, 0, 2},  // a zero move falls in the first quadrant's diagonal
                };
    for (const auto& c : cases)
        EXPECT_EQ(JudgePointDirection(kFrom, Moved(c.dx, c.dy)), c.expected) << c.dx << "," << c.dy;
}

TEST(JudgePointDirection, NoSlopeGoesBySignsOnly) {
    const DirectionCase cases[] = {
        {5, 1, 4}, {5, -1, 2}, {5, 0, 3}, {-5, 1, 6}, {-5, -1, 8}, {-5, 0, 7}, {0, 1, 5}, {0, -1, 1}, {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JudgePointDirection_NoSlope(kFrom, Moved(c.dx, c.dy)), c.expected) << c.dx << "," << c.dy;
}

TEST(JudgeMPPointDirection, AxisParallelMovesHaveNoDirection) {
    const DirectionCase cases[] = {
        {0, 0, 0},    {30, 0, 0},  {-30, 0, 0},  {0, 30, 0},    {0, -30, 0},  {12, -1, 3},
        {12, -12, 2}, {1, -12, 1}, {-12, -1, 7}, {-12, -12, 8}, {-1, -12, 1}, {-12, 1, 7},
        {-12, 12, 6}, {-1, 12, 5}, {12, 1, 3},   {12, 12, 4},   {1, 12, 5},   {408, -169, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JudgeMPPointDirection(kFrom, Moved(c.dx, c.dy)), c.expected) << c.dx << "," << c.dy;
}

TEST(GetDiffTime, RoundsToTheNearestMillisecond) {
    const struct {
        double a, b;
        int64_t expected;
    } cases[] = {
        {1000.0, 1000.0, 0}, {1249.4, 1000.0, 249}, {1249.5, 1000.0, 250},
        {2000.0, 1999.6, 0}, {2000.0, 1999.5, 1},   {61000.0, 1000.0, 60000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDiffTime(MsToTimeval(c.a), MsToTimeval(c.b)), c.expected) << c.a << "-" << c.b;
}

}  // namespace
