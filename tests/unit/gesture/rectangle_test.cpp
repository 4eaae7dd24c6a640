/*
 * Feeds the width, height and centre of a touch rectangle to UpdateRectangle under a simulated
 * clock, then checks the id, the record and the trace lines that come back. A tracking first waits
 * for its reference size and centre; after that a processed sample is filtered and tested as a
 * slide, a rotation or a zoom, and the sample after it is skipped. A rotation suspends the
 * tracking until ClearRectangle. The clock, the skip toggle, the filter and the last id all carry
 * over between calls, so the order of calls within a test matters, and table cases each build
 * their own rig.
 */
#include <gtest/gtest.h>

#include <string>

#include "GestureTestKit.h"

namespace {

const tagPOINT kRef{500, 500};

tagPOINT Off(int dx, int dy) { return tagPOINT{kRef.x + dx, kRef.y + dy}; }

// A rectangle tracking whose reference (100 x 100 at kRef) is taken.
struct RectRig : GestureRig {
    // The first call starts the wait and the second, 75 ms later, takes the reference, so both
    // return 0. Gesture checks that follow compare against this w, h and kRef. The sizes can be
    // negative, which the filter and rotation cases use.
    void Begin(int16_t w = 100, int16_t h = 100) {
        EXPECT_EQ(g.UpdateRectangle(w, h, kRef), 0);
        now += 75;
        EXPECT_EQ(g.UpdateRectangle(w, h, kRef), 0);
        EXPECT_TRUE(Traced(" MTOUCH Inital Rectangle W=" + std::to_string(w) + " H=" + std::to_string(h) +
                           " CentrePoint=(500,500)\n"))
            << trace;
        // Dropping the setup output means later Traced checks see only what the samples under test
        // printed.
        trace.clear();
    }
    // A processed sample; the one after it is skipped.
    int Sample(int16_t w, int16_t h, tagPOINT centre) {
        // Returns the result of the processed call only. The skipped call leaves the record alone,
        // so a test can still read the gesture from GetGestureInfo after this returns. Two calls
        // per Sample also keep the toggle in step, so the next Sample starts on a processed call
        // again.
        now += 10;
        const int result = g.UpdateRectangle(w, h, centre);
        now += 10;
        EXPECT_EQ(g.UpdateRectangle(w, h, centre), 0) << "every other sample is skipped";
        return result;
    }
};

class Rectangle : public ::testing::Test, public RectRig {};

// Elapsed time counts in rounded milliseconds and must exceed 74: 74.4 rounds to 74 and is too
// early, 74.5 rounds to 75 and is enough. The two calls use different sizes to show that the
// reference is the later 120 x 90, not the 100 x 100 that began the wait. Until it is taken there
// is no record at all.
TEST(RectangleReference, TakenAtTheFirstSampleAfter74Ms) {
    const struct {
        double after;
        bool taken;
    } cases[] = {{0, false}, {74.0, false}, {74.4, false}, {74.5, true}, {300, true}};
    for (const auto& c : cases) {
        GestureRig rig;
        EXPECT_EQ(rig.g.UpdateRectangle(100, 100, kRef), 0);
        rig.now += c.after;
        EXPECT_EQ(rig.g.UpdateRectangle(120, 90, kRef), 0) << c.after;
        EXPECT_EQ(rig.Traced(" MTOUCH Inital Rectangle W=120 H=90 CentrePoint=(500,500)\n"), c.taken) << c.after;
        const tagGestureInfo* r = rig.g.GetGestureInfo();
        EXPECT_EQ(r != nullptr, c.taken) << c.after;
        if (r != nullptr) {
            EXPECT_EQ(r->GestureID, 0);
            EXPECT_EQ(r->Size, 16);
            EXPECT_EQ(r->X, 500);
        }
    }
}

// The other five sixteenths come from the previous filtered size, and the sum is rounded down.
// From 100, a sample of 116 gives (5 * 100 + 11 * 116) / 16 = 1776 / 16 = 111. For -40 and -41 the
// sum is -651, which shifts down to -41, while a division would cut it to -40.
TEST(RectangleFilter, BlendsElevenSixteenthsOfTheSample) {
    const struct {
        int16_t refW, refH, w, h;
        const char* printed;
    } cases[] = {
        {100, 100, 116, 116, "w=111, h=111"},
        {100, 100, 100, 84, "w=100, h=89"},
        {100, 100, 0, 0, "w=31, h=31"},
        {-40, 100, -41, 100, "w=-41, h=100"},  // an arithmetic shift, not a division
    };
    for (const auto& c : cases) {
        RectRig rig;
        rig.Begin(c.refW, c.refH);
        rig.Sample(c.w, c.h, kRef);
        EXPECT_TRUE(
            rig.Traced(std::string(" MTOUCH Rectangle ") + c.printed + " CentrePoint=(500,500) After Filter!!\n"))
            << rig.trace;
    }
}

TEST_F(Rectangle, FilterStartsFromItsLastOutput) {
    Begin();
    Sample(116, 100, kRef);
    Sample(116, 100, kRef);
    EXPECT_TRUE(Traced("w=111, h=100")) << trace;
    // The second pass mixes 116 with the earlier output 111: (555 + 1276) / 16 is 114 rounded
    // down. Mixing with the reference again would repeat 111.
    EXPECT_TRUE(Traced("w=114, h=100")) << trace;
}

// A move of 9 counts and a move of 8 does not. Where two directions fit, right wins over down, as
// (9, 9) gives 33; at (9, 35) the downward drift is too large for a right slide, so it becomes 34,
// down.
TEST(RectangleSlide, CentreMovesWithTheSizeKept) {
    // The drift bounds are signed: far up (dy -100) still counts as right when dx is positive.
    const struct {
        int dx, dy, id;
    } cases[] = {
        {9, 0, 33},  {-9, 0, 35}, {0, 9, 34},    {0, -9, 32},   {8, 0, 0},      {0, -8, 0},    {9, 9, 33},
        {35, 9, 33}, {9, 35, 34}, {-100, 9, 35}, {9, -100, 33}, {-9, -100, 35}, {0, -100, 32},
    };
    for (const auto& c : cases) {
        RectRig rig;
        rig.Begin();
        EXPECT_EQ(rig.Sample(100, 100, Off(c.dx, c.dy)), c.id != 0 ? 1 : 0) << c.dx << "," << c.dy;
        const tagGestureInfo* r = rig.g.GetGestureInfo();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GestureID, c.id) << c.dx << "," << c.dy;
        if (c.id != 0) {
            ExpectHead(r, c.id, 20, Off(c.dx, c.dy));
            // The distance is 8 even for a jump of 100, because a new slide is measured from a
            // point 8 units behind the current centre, not from the reference.
            EXPECT_EQ(Payload(r), std::vector<int32_t>{8}) << c.dx << "," << c.dy;
        } else {
            EXPECT_TRUE(rig.Traced(" DetectSlideEvent(): Failed w=100 h=100 (500,500)\n")) << rig.trace;
        }
    }
}

TEST_F(Rectangle, SlideDistanceGrowsFromItsStart) {
    Begin();
    ASSERT_EQ(Sample(100, 100, Off(9, 0)), 1);
    EXPECT_TRUE(Traced(" Reset Slide Init Point. LastOutputID=-1 New GestureId=33\n")) << trace;
    EXPECT_TRUE(Traced(" DetectSlideEvent(): detect 33\n")) << trace;
    ASSERT_EQ(Sample(100, 100, Off(18, 0)), 1);
    // The slide began at x = 509, so its start point is 501, and the centre at 518 is 17 away.
    EXPECT_EQ(Payload(g.GetGestureInfo()), std::vector<int32_t>{17});
}

TEST_F(Rectangle, SizeChangeStopsASlide) {
    Begin();
    // Height 114 filters to 109: nine more than the reference.
    EXPECT_EQ(Sample(100, 114, Off(9, 0)), 0);
    EXPECT_EQ(g.GetGestureInfo()->GestureID, 0);
    EXPECT_TRUE(Traced(" DetectSlideEvent(): Failed w=100 h=100 (500,500)\n")) << trace;
    EXPECT_TRUE(Traced(" DetectRotateEvent(): Failed")) << trace;
    EXPECT_TRUE(Traced(" DetectZoomEvent(): Failed")) << trace;
}

// Width and height must change in opposite directions, and the side on which the centre lies from
// the reference then picks the id. Going from case A to case B at the same offset swaps 30 and 31.
// The start vector is the current one with each side moved 8 back towards the old shape: 109 x 91
// gives 101 x 99.
TEST(RectangleRotation, DirectionToTheReferenceChoosesIdAndQuadrant) {
    // A: 114 x 87 filters to 109 x 91 (wider, lower); B: 87 x 114 filters to 91 x 109.
    const struct {
        bool a;
        int dx, dy;  // centre from the reference
        int id;
        const char* vectors;  // current, then start vector
    } cases[] = {
        {true, -10, 10, 31, "New_Vector=(-109,91) Original_Vector(-101,99)"},     // d 2: quadrant 2
        {true, -10, -10, 30, "New_Vector=(-109,-91) Original_Vector(-101,-99)"},  // d 4: quadrant 3
        {true, 10, -10, 31, "New_Vector=(109,-91) Original_Vector(101,-99)"},     // d 6: quadrant 4
        {true, 10, 10, 30, "New_Vector=(109,91) Original_Vector(101,99)"},        // d 8: quadrant 1
        {false, -10, 10, 30, "New_Vector=(91,-109) Original_Vector(99,-101)"},    // d 2: quadrant 4
        {false, -10, -10, 31, "New_Vector=(91,109) Original_Vector(99,101)"},     // d 4: quadrant 1
        {false, 10, -10, 30, "New_Vector=(-91,109) Original_Vector(-99,101)"},    // d 6: quadrant 2
        {false, 10, 10, 31, "New_Vector=(-91,-109) Original_Vector(-99,-101)"},   // d 8: quadrant 3
    };
    for (const auto& c : cases) {
        RectRig rig;
        rig.Begin();
        const int16_t w = c.a ? 114 : 87;
        const int16_t h = c.a ? 87 : 114;
        EXPECT_EQ(rig.g.UpdateRectangle(w, h, Off(c.dx, c.dy)), 1) << c.vectors;
        const tagGestureInfo* r = rig.g.GetGestureInfo();
        SCOPED_TRACE(c.vectors);
        ExpectHead(r, c.id, 24, Off(c.dx, c.dy));
        EXPECT_TRUE(rig.Traced(c.vectors)) << rig.trace;
        // The quadrant gives both vectors the same signs, so the angle between them depends only
        // on the unsigned sizes, and one expected value serves all four offsets.
        const double angle = c.a ? ExpectedAngle(101, 99, 109, 91) : ExpectedAngle(99, 101, 91, 109);
        EXPECT_DOUBLE_EQ(AngleOf(r), angle) << c.vectors;
    }
}

// In the first case the width rises from -10 to 0 and the height falls from 10 to 0, which is
// still a change in opposite directions and so a rotation. In the second the width falls by 19 and
// the height rises by 19, hence the other id.
TEST(RectangleRotation, DegenerateVectorsGiveAngleZero) {
    const struct {
        int16_t refW, refH, w, h;
        int id;
        const char* vectors;
    } cases[] = {
        // Filters to 0 x 0: no current vector.
        {-10, 10, 5, -4, 30, "New_Vector=(0,0) Original_Vector(8,-8) Angle=0.00"},
        // Filters to 21 x -21: the start vector (29, -29) points the same way, and the
        // quotient comes out a hair above 1.
        {40, -40, 13, -12, 31, "New_Vector=(21,-21) Original_Vector(29,-29) Angle=0.00"},
    };
    for (const auto& c : cases) {
        RectRig rig;
        rig.Begin(c.refW, c.refH);
        rig.trace.clear();
        EXPECT_EQ(rig.g.UpdateRectangle(c.w, c.h, Off(-10, -10)), 1) << c.vectors;
        const tagGestureInfo* r = rig.g.GetGestureInfo();
        EXPECT_EQ(r->GestureID, c.id) << c.vectors;
        // NaN never compares equal to 0.0, so this also fails if a zero length or a cosine above 1
        // reaches the result.
        EXPECT_EQ(AngleOf(r), 0.0) << c.vectors;
        EXPECT_TRUE(rig.Traced(c.vectors)) << rig.trace;
    }
}

TEST_F(Rectangle, RotationSuspendsUntilClearRectangle) {
    Begin();
    ASSERT_EQ(g.UpdateRectangle(114, 87, Off(-10, -10)), 1);
    ASSERT_EQ(g.GetGestureInfo()->GestureID, 30);
    trace.clear();
    // The larger size and the moved centre would otherwise be candidates; while suspended they
    // return 0 and the record keeps the rotation.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g.UpdateRectangle(200, 200, Off(-40, -40)), 0);
    EXPECT_TRUE(Traced("Don't handle input because Suspend\n")) << trace;
    EXPECT_EQ(g.GetGestureInfo()->GestureID, 30);

    g.ClearRectangle();
    now += 1000;
    trace.clear();
    Begin();  // a new tracking with its own reference
    // The sample toggle carries over from the last tracking: this one is skipped.
    EXPECT_EQ(g.UpdateRectangle(130, 130, kRef), 0);
    EXPECT_EQ(g.UpdateRectangle(130, 130, kRef), 1);
    // The zoom is reported at once although the last gesture was a rotation, so the change of kind
    // does not reach across ClearRectangle.
    EXPECT_EQ(g.GetGestureInfo()->GestureID, 28);
}

// The sizes change as in a rotation, but with dx = 0 the centre lies on no diagonal from the
// reference, so no direction can be chosen.
TEST_F(Rectangle, AlignedCentreGivesNoRotation) {
    Begin();
    EXPECT_EQ(Sample(114, 87, Off(0, -10)), 0);
    EXPECT_EQ(g.GetGestureInfo()->GestureID, 0);
}

TEST_F(Rectangle, ZoomAndItsConfirmation) {
    Begin();
    ASSERT_EQ(Sample(130, 130, kRef), 1);  // filters to 120 x 120
    const tagGestureInfo* r = g.GetGestureInfo();
    EXPECT_EQ(r->GestureID, 28);
    EXPECT_EQ(r->Size, 24);
    EXPECT_EQ(Payload(r), (std::vector<int32_t>{120, 120}));
    EXPECT_TRUE(Traced(" DetectZoomEvent(): detect 28\n")) << trace;

    trace.clear();
    // 106 is still above the first reference of 100, so reading it as together depends on
    // comparing with the 120 the last zoom reached.
    EXPECT_EQ(Sample(100, 100, kRef), 0);  // 106 x 106: together, once
    EXPECT_EQ(g.GetGestureInfo()->GestureID, 0);
    EXPECT_TRUE(Traced(" First encounter different with last Gesture_ID, then skip it. New ID=[29]\n")) << trace;

    trace.clear();
    ASSERT_EQ(Sample(90, 90, kRef), 1);  // 95 x 95: together again
    r = g.GetGestureInfo();
    EXPECT_EQ(r->GestureID, 29);
    EXPECT_EQ(Payload(r), (std::vector<int32_t>{95, 95}));
    EXPECT_TRUE(Traced(" Sceond encounter different to last Gesture_ID, and change it\n")) << trace;
}

TEST_F(Rectangle, AnotherKindTakesANewReference) {
    Begin();
    ASSERT_EQ(Sample(100, 100, Off(9, 0)), 1);  // slide right
    now += 10;
    EXPECT_EQ(g.UpdateRectangle(130, 130, Off(9, 0)), 0);  // a zoom after a slide
    EXPECT_TRUE(Traced(" IsZoomEvent reset rectangle width and height\n")) << trace;
    now += 10;
    // The new reference is taken on the very next call, 10 ms later and without another 75 ms
    // wait, and it holds the raw 130 rather than a filtered size.
    EXPECT_EQ(g.UpdateRectangle(130, 130, Off(9, 0)), 0);
    EXPECT_TRUE(Traced(" MTOUCH Inital Rectangle W=130 H=130 CentrePoint=(509,500)\n")) << trace;
}

TEST_F(Rectangle, SingleTouchRefusedWhileTracking) {
    Begin();
    g.AddPoint({10, 10});
    EXPECT_TRUE(Traced("break because m_bMultiTouch\n")) << trace;
    EXPECT_EQ(g.RecognizeGesture(), nullptr);

    ASSERT_EQ(Sample(130, 130, kRef), 1);
    g.ClearRectangle();
    now += 100;  // within the lift window of the zoom
    const tagGestureInfo* r = Draw({10, 10}, {}, 50);
    // The ignored stroke only clears the id: the size of 24 and the centre are still those of the
    // zoom.
    ExpectHead(r, 0, 24, kRef);
    EXPECT_EQ(Draw({10, 10}, {}, 50)->GestureID, 1);
}

}  // namespace
