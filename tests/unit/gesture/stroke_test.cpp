/*
 * Draws single-touch strokes as lists of relative moves with a total duration and checks the
 * recognised id, the record size and the payload. A stroke is reduced to its sequence of eight
 * directions: none or a very short one is a tap, one is a flick, and several can form a right
 * angle, a V or a circle if the stroke is quick enough. Most tables go through RunStrokes, which
 * gives each case a new recognizer; the GestureTest cases keep one recognizer to check what
 * remains between strokes.
 */
#include <gtest/gtest.h>

#include "GestureTestKit.h"

namespace {

const tagPOINT kStart{500, 400};
// Screen axes, with y growing downwards, so up is negative. The diagonals use 7 to stay close to
// the length of 10 of the straight moves.
const tagPOINT R{10, 0}, L{-10, 0}, U{0, -10}, D{0, 10};
const tagPOINT UR{7, -7}, DR{7, 7}, DL{-7, 7}, UL{-7, -7};

std::vector<tagPOINT> Two(tagPOINT first, tagPOINT second) { return Join({Repeat(first, 3), Repeat(second, 3)}); }

struct StrokeCase {
    const char* name;
    std::vector<tagPOINT> moves;
    double ms;
    int id;
    // 16 bytes of head plus 4 for each payload word: a tap has 16, a circle with its diameter 20,
    // a flick with width, height and duration 28.
    int size;
    std::vector<int32_t> payload;  // the words after the head
};

// Each case on a fresh recognizer with the default settings.
void RunStrokes(const std::vector<StrokeCase>& cases) {
    for (const auto& c : cases) {
        GestureRig rig;
        const tagGestureInfo* r = rig.Draw(kStart, c.moves, c.ms);
        SCOPED_TRACE(c.name);
        ExpectHead(r, c.id, c.size, kStart);
        // A failed head check does not end this function, so the payload is read only when the
        // record exists and has the expected size.
        if (r != nullptr && r->Size == c.size) {
            EXPECT_EQ(Payload(r), c.payload) << c.name;
        }
    }
}

// A flick is measured from the first sample outside the radius of 4, not from the start. Three
// moves of 10 therefore give 20, and seven moves of 3 give 21 - 6 = 15, since the sample at 3 is
// still inside. The last sample counts even when it is only 3 past the one before. A flick found
// after a short first segment reports a duration of 0.
TEST(Strokes, TapsAndFlicks) {
    RunStrokes({
        {"still", {}, 100, 1, 16, {}},
        {"inside the radius", {{4, 0}, {0, 4}}, 100, 1, 16, {}},
        {"inside the radius, slow", {{4, 0}, {0, 4}}, 3000, 1, 16, {}},
        {"one direction, short tail", {{9, 0}, {3, 0}}, 100, 1, 16, {}},
        {"flick up", Repeat(U, 3), 120, 2, 28, {0, 20, 120}},
        {"flick up-right", Repeat(UR, 3), 120, 3, 28, {14, 14, 120}},
        {"flick right", Repeat(R, 3), 120, 4, 28, {20, 0, 120}},
        {"flick down-right", Repeat(DR, 3), 120, 5, 28, {14, 14, 120}},
        {"flick down", Repeat(D, 3), 120, 6, 28, {0, 20, 120}},
        {"flick down-left", Repeat(DL, 3), 120, 7, 28, {14, 14, 120}},
        {"flick left", Repeat(L, 3), 120, 8, 28, {20, 0, 120}},
        {"flick up-left", Repeat(UL, 3), 120, 9, 28, {14, 14, 120}},
        // Squared, these moves do not fit in 32 bits.
        {"long flick", Repeat({50000, 0}, 2), 120, 4, 28, {50000, 0, 120}},
        {"slow flick keeps its duration", Repeat(R, 3), 2000, 4, 28, {20, 0, 2000}},
        {"right by 20, samples 3 apart", Repeat({3, 0}, 7), 90, 4, 28, {15, 0, 90}},
        // Two directions (slow, so no right angle): the first segment must be short.
        {"short first segment", Join({{{0, -6}, {7, 0}}, Repeat({7, 0}, 10)}), 800, 4, 28, {77, 0, 0}},
        {"first segment over a tenth", Join({{{0, -6}, {7, 0}}, Repeat({7, 0}, 9)}), 800, 0, 16, {}},
        {"the same, quick, is a right angle", Join({{{0, -6}, {7, 0}}, Repeat({7, 0}, 10)}), 300, 19, 16, {}},
    });
}

// With the distance at 6, the first sample at 9 is outside, and the length of the tail decides.
// About 6.1 is a flick, about 4.2 is still a tap, and 5 lies between the two limits and gives no
// gesture.
TEST(Strokes, OneDirectionNeitherFlickNorTap) {
    const struct {
        tagPOINT tail;
        int id;
    } cases[] = {{{3, 4}, 0}, {{3, 3}, 1}, {{6, 1}, 4}};
    for (const auto& c : cases) {
        GestureRig rig;
        ASSERT_EQ(rig.g.SetMinimalDistance(6.0), 1);
        const tagGestureInfo* r = rig.Draw(kStart, {{9, 0}, c.tail}, 100);
        EXPECT_EQ(r->GestureID, c.id) << c.tail.x << "," << c.tail.y;
    }
}

// Ids 12 to 19 depend on the order of the two directions, so right then up differs from up then
// right. Going on in the same direction is no corner: six moves of 10, less the first, make a
// flick of 50.
TEST(Strokes, RightAngles) {
    RunStrokes({
        {"right, up", Two(R, U), 300, 12, 16, {}},
        {"right, down", Two(R, D), 300, 13, 16, {}},
        {"left, up", Two(L, U), 300, 14, 16, {}},
        {"left, down", Two(L, D), 300, 15, 16, {}},
        {"down, left", Two(D, L), 300, 16, 16, {}},
        {"down, right", Two(D, R), 300, 17, 16, {}},
        {"up, left", Two(U, L), 300, 18, 16, {}},
        {"up, right", Two(U, R), 300, 19, 16, {}},
        {"short diagonal corner passed over", Join({Repeat(R, 5), {{5, -5}, {0, -6}}, Repeat(U, 4)}), 300, 12, 16, {}},
        {"diagonal corner not short enough", Join({Repeat(R, 5), {{5, -5}, {0, -6}}, Repeat(U, 2)}), 300, 0, 16, {}},
        {"right, then on", Two(R, R), 300, 4, 28, {50, 0, 300}},
    });
}

TEST(Strokes, VShapes) {
    RunStrokes({
        {"< from its lower end", Two(UL, UR), 300, 20, 16, {}},
        {"> from its lower end", Two(UR, UL), 300, 21, 16, {}},
        {"V left to right", Two(DR, UR), 300, 22, 16, {}},
        {"inverted V left to right", Two(UR, DR), 300, 23, 16, {}},
        {"< from its upper end", Two(DL, DR), 300, 24, 16, {}},
        {"> from its upper end", Two(DR, DL), 300, 25, 16, {}},
        {"V right to left", Two(DL, UL), 300, 26, 16, {}},
        {"inverted V right to left", Two(UL, DL), 300, 27, 16, {}},
        // The opposite axis direction ends the first stroke.
        {"right, then back left and up", Two(R, {-10, -3}), 300, 21, 16, {}},
        {"four directions", Join({Repeat(D, 2), Repeat(DR, 2), Repeat(UR, 2), Repeat(U, 2)}), 300, 22, 16, {}},
    });
}

// Turning is counted in eighths. The seven directions from right round to up make six steps, and
// so do the three corners of a square at two steps each. Half a circle makes only four and is no
// shape.
TEST(Strokes, Circles) {
    const auto cw = Join({{R, DR, D, DL, L, UL, U}, Repeat(UR, 4)});
    const auto ccw = Join({{L, DL, D, DR, R, UR, U}, Repeat(UL, 4)});
    // The diameter spans the turning points only: with the stroke's last sample it would be 46.
    RunStrokes({
        {"clockwise", cw, 500, 10, 20, {26}},
        {"counter-clockwise", ccw, 500, 11, 20, {26}},
        {"square drawn clockwise", Join({Repeat(R, 3), Repeat(D, 3), Repeat(L, 3), Repeat(U, 3)}), 500, 10, 20, {31}},
        {"square drawn counter-clockwise",
         Join({Repeat(L, 3), Repeat(D, 3), Repeat(R, 3), Repeat(U, 3)}),
         500,
         11,
         20,
         {31}},
        {"half a circle", {R, DR, D, DL, L}, 500, 0, 16, {}},
        // Six steps one way decide; a step back after them is not looked at.
        {"clockwise with a step back at its end", {R, DR, D, DL, L, UL, U, UL}, 500, 10, 20, {35}},
    });
}

// The duration must be below the sensing time, 750 by default; equal is already too slow. A shape
// that is too slow gives id 0 and does not fall back to a tap or a flick.
TEST(Strokes, OnlyQuickStrokesAreShapes) {
    const auto circle = Join({{R, DR, D, DL, L, UL, U}, Repeat(UR, 4)});
    const auto vshape = Join({Repeat(D, 2), Repeat(DR, 2), Repeat(UR, 2), Repeat(U, 2)});
    RunStrokes({
        {"right angle at 749 ms", Two(R, U), 749, 12, 16, {}},
        {"right angle at 750 ms", Two(R, U), 750, 0, 16, {}},
        {"circle at 749 ms", circle, 749, 10, 20, {26}},
        {"circle at 750 ms", circle, 750, 0, 16, {}},
        {"V of two directions at 750 ms", Two(DR, UR), 750, 0, 16, {}},
        {"V of four directions at 750 ms", vshape, 750, 0, 16, {}},
    });
}

TEST(Strokes, SensingTimeMovesTheGate) {
    GestureRig rig;
    ASSERT_EQ(rig.g.SetSensingTime(1000), 1);
    EXPECT_EQ(rig.Draw(kStart, Two(R, U), 999)->GestureID, 12);
    // At exactly the new sensing time the stroke is refused again, so the limit itself moved and
    // its strict comparison stayed.
    EXPECT_EQ(rig.Draw(kStart, Two(R, U), 1000)->GestureID, 0);
}

TEST(Strokes, ZigzagCollapsesToItsFirstTwoDirections) {
    // Right, down, right, down: 3 5 3 5 collapses to 3 5, a right angle; kept, it is no shape.
    RunStrokes({
        {"zigzag", {R, D, R, D}, 300, 13, 16, {}},
        {"zigzag and one more right", {R, D, R, D, R}, 300, 13, 16, {}},
    });
}

// Nothing of the right angle may leak into the second stroke: the position is its own start, and
// two moves of 10 give a distance of 10 over 100 ms.
TEST_F(GestureTest, EveryStrokeStartsAfresh) {
    EXPECT_EQ(Draw(kStart, Two(R, U), 300)->GestureID, 12);
    const tagGestureInfo* r = Draw({50, 60}, Repeat(L, 2), 100);
    ExpectHead(r, 8, 28, {50, 60});
    EXPECT_EQ(Payload(r), (std::vector<int32_t>{10, 0, 100}));
}

TEST_F(GestureTest, LiftWithoutAStrokeGivesNoGesture) {
    tagGestureInfo* r = g.RecognizeGesture();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GestureID, 0);
    EXPECT_EQ(r->Size, 16);

    Draw(kStart, {}, 50);
    // The first lift used up the samples, so this one must not report the same tap twice. It still
    // returns a record, with id 0.
    r = g.RecognizeGesture();  // a second lift with no sample between
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GestureID, 0);
}

TEST_F(GestureTest, FreedRecordIsNotWrittenAgain) {
    Draw(kStart, Repeat(R, 3), 100);
    g.FreeGestureMem();
    // A second free in a row must do no harm, and the next stroke gets a new record.
    g.FreeGestureMem();
    const tagGestureInfo* r = Draw(kStart, {}, 100);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GestureID, 1);
}

}  // namespace
