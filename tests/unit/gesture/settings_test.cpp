/*
 * Checks which values the recognizer's setters accept, that a refused value returns 0 and leaves
 * the old setting in place, and how the version text is copied out. Table cases use a new
 * recognizer each, so a refusal must show the default again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "GestureRecognizer.h"

namespace {

// The refusal cases below and the stroke tests' limits, such as 750 ms, rest on these defaults;
// changing one means changing their expected values too.
TEST(GestureSettings, DefaultsAsShipped) {
    CGestureRecognizer g;
    EXPECT_EQ(g.GetSensingTime(), 750);
    EXPECT_EQ(g.GetMinimalDistance(), 4.0);
    EXPECT_EQ(g.GetConstantTouchArea(), 3);
    EXPECT_EQ(g.GetConstantTouchTime(), 125);
    double w = 0, h = 0;
    EXPECT_EQ(g.GetPhysicalSize(&w, &h), 1);
    EXPECT_EQ(w, 261.0);
    EXPECT_EQ(h, 162.0);
}

// Both ends, 250 and 1500, are accepted.
TEST(GestureSettings, SensingTimeRange) {
    const struct {
        int value, result, kept;
    } cases[] = {
        {249, 0, 750}, {250, 1, 250}, {1500, 1, 1500}, {1501, 0, 750}, {-1, 0, 750}, {1000, 1, 1000},
    };
    for (const auto& c : cases) {
        CGestureRecognizer g;
        EXPECT_EQ(g.SetSensingTime(c.value), c.result) << c.value;
        EXPECT_EQ(g.GetSensingTime(), c.kept) << c.value;
    }
}

// Comparisons with NaN are false, so a check that only looks for values below 2 or above 30 would
// let it through; the value has to be proven inside the range.
TEST(GestureSettings, MinimalDistanceRangeRefusesNaN) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double value;
        int result;
        double kept;
    } cases[] = {
        {1.99, 0, 4.0},  {2.0, 1, 2.0}, {30.0, 1, 30.0},
        {30.01, 0, 4.0}, {nan, 0, 4.0}, {std::numeric_limits<double>::infinity(), 0, 4.0},
    };
    for (const auto& c : cases) {
        CGestureRecognizer g;
        EXPECT_EQ(g.SetMinimalDistance(c.value), c.result) << c.value;
        EXPECT_EQ(g.GetMinimalDistance(), c.kept) << c.value;
    }
}

// The upper limit follows the current minimal distance, so the distance is set first: 4.5 allows 4
// but not 5. At 2.9 the default area of 3 stays, although setting 3 is now refused; lowering the
// distance does not pull the area down.
TEST(GestureSettings, TouchAreaUpToTheMinimalDistanceRoundedDown) {
    const struct {
        double distance;
        int area, result, kept;
    } cases[] = {
        {4.5, 4, 1, 4},  {4.5, 5, 0, 3},    {4.0, 4, 1, 4}, {4.0, 0, 0, 3},
        {4.0, -2, 0, 3}, {30.0, 30, 1, 30}, {2.9, 3, 0, 3},
    };
    for (const auto& c : cases) {
        CGestureRecognizer g;
        ASSERT_EQ(g.SetMinimalDistance(c.distance), 1);
        EXPECT_EQ(g.SetConstantTouchArea(c.area), c.result) << c.distance << " " << c.area;
        EXPECT_EQ(g.GetConstantTouchArea(), c.kept) << c.distance << " " << c.area;
    }
}

// The pair is stored whole or not at all: one bad side leaves both defaults.
TEST(GestureSettings, PhysicalSizeBothAboveZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double w, h;
        int result;
        double keptW, keptH;
    } cases[] = {
        {300.0, 200.0, 1, 300.0, 200.0}, {0.0, 200.0, 0, 261.0, 162.0}, {300.0, 0.0, 0, 261.0, 162.0},
        {-1.0, -1.0, 0, 261.0, 162.0},   {nan, 10.0, 0, 261.0, 162.0},  {0.001, 0.001, 1, 0.001, 0.001},
    };
    for (const auto& c : cases) {
        CGestureRecognizer g;
        EXPECT_EQ(g.SetPhysicalSize(c.w, c.h), c.result) << c.w << "x" << c.h;
        double w = 0, h = 0;
        g.GetPhysicalSize(&w, &h);
        EXPECT_EQ(w, c.keptW);
        EXPECT_EQ(h, c.keptH);
    }
}

TEST(GestureSettings, TouchTimeIsStoredUnchecked) {
    CGestureRecognizer g;
    g.SetConstantTouchTime(-40);
    EXPECT_EQ(g.GetConstantTouchTime(), -40);
}

// The text has nine characters and a terminator, so ten bytes are the least that fit. The 0x7F
// filling reveals writes: with a size of 9 only an empty string is written, and byte 1 stays
// untouched.
TEST(GestureEngineVersion, WritesTenBytesAndNeverPastTheBuffer) {
    CGestureRecognizer g;
    char buffer[16];
    std::memset(buffer, 0x7F, sizeof buffer);
    EXPECT_EQ(g.GetGestureEngineVersion(buffer, sizeof buffer), 1);
    EXPECT_EQ(std::memcmp(buffer, "1.3.2.504", 10), 0);
    EXPECT_EQ(buffer[10], 0x7F);

    std::memset(buffer, 0x7F, sizeof buffer);
    EXPECT_EQ(g.GetGestureEngineVersion(buffer, 9), 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 0x7F);
    EXPECT_EQ(g.GetGestureEngineVersion(buffer, 0), 0);
    EXPECT_EQ(g.GetGestureEngineVersion(nullptr, 10), 0);
}

}  // namespace
