#include <gtest/gtest.h>

#include "GestureTestKit.h"

namespace {

struct Step {
    tagPOINT move1, move2;  // how far each touch moves for this processed sample
    int id;                 // the current record's id afterwards
    int size;
};

// Pair tracking from a start position through processed samples (each followed by a skipped one).
struct PairRig : GestureRig {
    tagPOINT p1{}, p2{};

    void Begin(tagPOINT first, tagPOINT second) {
        p1 = first;
        p2 = second;
        ASSERT_EQ(g.UpdateMTPoint(p1, p2), 0);
    }

    const tagGestureInfo* Move(tagPOINT m1, tagPOINT m2) {
        p1.x += m1.x;
        p1.y += m1.y;
        p2.x += m2.x;
        p2.y += m2.y;
        EXPECT_EQ(Pair(p1, p2), 1);
        return g.GetGestureInfo();
    }

    void RunSteps(const std::vector<Step>& steps) {
        for (size_t i = 0; i < steps.size(); ++i) {
            const tagGestureInfo* r = Move(steps[i].move1, steps[i].move2);
            ASSERT_NE(r, nullptr) << "step " << i;
            EXPECT_EQ(r->GestureID, steps[i].id) << "step " << i;
            EXPECT_EQ(r->Size, steps[i].size) << "step " << i;
        }
    }
};

class PairTracking : public ::testing::Test, public PairRig {};

const tagPOINT kStill{0, 0};
const tagPOINT kUpRight{12, -12};
// Layout 1: the first touch upper right of the second.
const tagPOINT kUpperRight{200, 100}, kLowerLeft{100, 200};
// Layout 5: side by side.
const tagPOINT kRightOne{200, 100}, kLeftOne{100, 105};

TEST_F(PairTracking, StartGivesAPlainRecordAtTheCentre) {
    Begin({201, 101}, {100, 200});
    ExpectHead(g.GetGestureInfo(), 0, 16, {150, 150});
}

TEST_F(PairTracking, ZoomApartWithItsSizes) {
    Begin(kUpperRight, kLowerLeft);
    const tagGestureInfo* r = Move(kUpRight, kStill);  // g f = 20
    ExpectHead(r, 28, 24, {156, 144});
    EXPECT_EQ(Payload(r), (std::vector<int32_t>{112, 112}));
    EXPECT_TRUE(trace.empty()) << "pair tracking prints no confirmation lines: " << trace;
}

TEST_F(PairTracking, ConfirmationFollowsTheFirstIdAndSkipsOneChange) {
    Begin(kUpperRight, kLowerLeft);
    RunSteps({
        {kUpRight, kStill, 28, 24},
        {kUpRight, kStill, 28, 24},
        {kStill, kUpRight, 0, 24},  // 29 after 28: skipped once
        {kStill, kUpRight, 29, 24},
        {kUpRight, kStill, 0, 24},
        {kStill, kUpRight, 29, 24},  // the pending change was 28; 29 is still the confirmed id
    });
}

TEST_F(PairTracking, AnotherKindResetsTheConfirmation) {
    Begin(kRightOne, kLeftOne);
    RunSteps({
        {{1, -12}, {1, -12}, 32, 20},  // both up, side by side
        {{1, -30}, kStill, 0, 20},     // g f 10 after 11: no candidate; now one above the other
    });
    const tagGestureInfo* r = Move(kUpRight, kStill);  // layout 1, g f 20: zoom after a slide
    EXPECT_EQ(r->GestureID, 0);
    EXPECT_EQ(r->Size, 24);
    EXPECT_EQ(Payload(r), (std::vector<int32_t>{-1, -1}));
    r = Move(kUpRight, kStill);
    EXPECT_EQ(r->GestureID, 28);
    EXPECT_EQ(Payload(r), (std::vector<int32_t>{125, 59}));
}

TEST_F(PairTracking, RotationAngleAgainstItsStartVector) {
    Begin(kUpperRight, kLowerLeft);
    const tagGestureInfo* r = Move(kStill, {1, -12});  // g f 01: clockwise
    ExpectHead(r, 30, 24, {150, 144});
    // Sizes 99 x 88; the start vector is (99 - 8, 88 + 8).
    EXPECT_DOUBLE_EQ(AngleOf(r), ExpectedAngle(91, 96, 99, 88));
    EXPECT_TRUE(Traced(" Reset Rotate Init Vector. LastOutputID=-1 New GestureId=30\n")) << trace;
    EXPECT_TRUE(Traced(" New_Vector=(99,88) Original_Vector(91,96) Angle=")) << trace;
    trace.clear();
    r = Move(kStill, {1, -12});
    EXPECT_EQ(r->GestureID, 30);
    EXPECT_DOUBLE_EQ(AngleOf(r), ExpectedAngle(91, 96, 98, 76));
    EXPECT_FALSE(Traced("Reset Rotate")) << "the same rotation keeps its start vector";
}

TEST_F(PairTracking, FarApartTouchesGiveAFiniteAngle) {
    // 32768 apart on both axes: the sizes wrap to -32768 in their 16-bit fields, and the
    // squared lengths of both vectors do not fit in 32 bits.
    Begin({32769, 88}, {0, 32868});
    const tagGestureInfo* r = Move(kStill, {1, -12});
    EXPECT_EQ(r->GestureID, 30);
    EXPECT_DOUBLE_EQ(AngleOf(r), ExpectedAngle(-32776, -32760, 32768, 32768));
}

TEST_F(PairTracking, CounterClockwiseRotation) {
    Begin(kUpperRight, kLowerLeft);
    const tagGestureInfo* r = Move(kStill, {12, 1});  // g f 03
    EXPECT_EQ(r->GestureID, 31);
    // Sizes 88 x 101; the start vector is (88 + 8, 101 - 8).
    EXPECT_DOUBLE_EQ(AngleOf(r), ExpectedAngle(96, 93, 88, 101));
}

TEST_F(PairTracking, SlidesMeasureFromEightUnitsBehind) {
    const struct {
        tagPOINT p1, p2, move;
        int id;
    } cases[] = {
        {kRightOne, kLeftOne, {1, -12}, 32},
        {{100, 100}, {105, 200}, {12, 1}, 33},
        {kRightOne, kLeftOne, {1, 12}, 34},
        {{100, 100}, {105, 200}, {-12, 1}, 35},
    };
    for (const auto& c : cases) {
        PairRig t;
        t.Begin(c.p1, c.p2);
        const tagGestureInfo* r = t.Move(c.move, c.move);
        EXPECT_EQ(r->GestureID, c.id);
        EXPECT_EQ(r->Size, 20);
        EXPECT_EQ(Payload(r), std::vector<int32_t>{8}) << c.id;
        r = t.Move(c.move, c.move);
        EXPECT_EQ(r->GestureID, c.id);
        EXPECT_EQ(Payload(r), std::vector<int32_t>{20}) << c.id;
    }
}

TEST_F(PairTracking, SlideOfOneTouchAtATime) {
    Begin(kRightOne, kLeftOne);
    RunSteps({{{1, -12}, kStill, 0, 16}});             // g f 10 alone: no candidate
    const tagGestureInfo* r = Move(kStill, {1, -12});  // 01 after 10
    EXPECT_EQ(r->GestureID, 32);
    EXPECT_EQ(Payload(r), std::vector<int32_t>{8});
    r = Move({3, -11}, kStill);  // 10 after 01; the centre moves up by 5
    EXPECT_EQ(r->GestureID, 32);
    EXPECT_EQ(Payload(r), std::vector<int32_t>{13});
}

TEST_F(PairTracking, SmallMovesKeepThePreviousPoint) {
    const struct {
        tagPOINT move;
        int id;
    } cases[] = {
        {{8, -7}, 0},    // squared 113
        {{11, -2}, 0},   // 125
        {{8, -8}, 28},   // 128
        {{11, -3}, 30},  // 130, a move to the right
    };
    for (const auto& c : cases) {
        PairRig t;
        t.Begin(kUpperRight, kLowerLeft);
        EXPECT_EQ(t.Move(c.move, kStill)->GestureID, c.id) << c.move.x << "," << c.move.y;
    }
    // The kept point is where the next move is measured from.
    Begin(kUpperRight, kLowerLeft);
    EXPECT_EQ(Move({8, -7}, kStill)->GestureID, 0);
    EXPECT_EQ(Move({8, -7}, kStill)->GestureID, 28);
}

TEST_F(PairTracking, CloseTouchesNeverGiveAGesture) {
    Begin({100, 100}, {110, 110});
    RunSteps({{kUpRight, kStill, 0, 16}, {kStill, kUpRight, 0, 16}, {kUpRight, kUpRight, 0, 16}});
}

TEST_F(PairTracking, SideBySideZoomByTheXDistance) {
    const struct {
        tagPOINT p1, p2, m1, m2;
        int id;
    } cases[] = {
        {kRightOne, kLeftOne, {12, 1}, {-12, 1}, 28},     // 37, apart
        {{100, 100}, {120, 105}, {20, 1}, {-20, 1}, 29},  // 37, distance unchanged
        {{100, 100}, {160, 105}, {12, 1}, {-12, 1}, 29},  // 37, together
    };
    for (const auto& c : cases) {
        PairRig t;
        t.Begin(c.p1, c.p2);
        EXPECT_EQ(t.Move(c.m1, c.m2)->GestureID, c.id) << c.p1.x << " " << c.p2.x;
    }
}

TEST_F(PairTracking, ResultIgnoresAStrokeStartedWithin249Ms) {
    const struct {
        double after;
        int id;
        int size;
        bool skipped;
    } cases[] = {
        {249.4, 0, 24, true},
        {249.5, 1, 16, false},
        {1000.0, 1, 16, false},
    };
    for (const auto& c : cases) {
        PairRig t;
        t.Begin(kUpperRight, kLowerLeft);
        ASSERT_EQ(t.Move(kUpRight, kStill)->GestureID, 28);
        t.now += c.after;
        const tagGestureInfo* r = t.Draw({10, 10}, {}, 50);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GestureID, c.id) << c.after;
        EXPECT_EQ(r->Size, c.size) << c.after;
        EXPECT_EQ(t.Traced("Skip this single touch input because waiting UP event\n"), c.skipped) << c.after;
        EXPECT_EQ(t.Traced(" Get single touch UP event, allow single touch gesture\n"), c.skipped) << c.after;
        // The window is spent: the next stroke counts.
        EXPECT_EQ(t.Draw({10, 10}, {}, 50)->GestureID, 1);
    }
}

TEST_F(PairTracking, IgnoredStrokeAfterTheRecordWasFreed) {
    Begin(kUpperRight, kLowerLeft);
    ASSERT_EQ(Move(kUpRight, kStill)->GestureID, 28);
    g.FreeGestureMem();
    now += 100;
    ExpectHead(Draw({10, 10}, {}, 50), 0, 16, {156, 144});
}

TEST_F(PairTracking, SampleWithoutCandidateAfterTheRecordWasFreed) {
    Begin(kUpperRight, kLowerLeft);
    g.FreeGestureMem();
    EXPECT_EQ(Pair(kUpperRight, kLowerLeft), 1);  // no move: no candidate, nothing to write
    EXPECT_EQ(g.GetGestureInfo(), nullptr);
}

TEST_F(PairTracking, IsNeverRestarted) {
    Begin(kUpperRight, kLowerLeft);
    ASSERT_EQ(Move(kUpRight, kStill)->GestureID, 28);
    Draw({10, 10}, {}, 50);
    // A later run continues from the last points: its first sample is processed, not a start.
    now += 1000;
    EXPECT_EQ(g.UpdateMTPoint({400, 100}, {300, 200}), 1);
    EXPECT_EQ(g.GetGestureInfo()->GestureID, 0);
}

}  // namespace
