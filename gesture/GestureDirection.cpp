/*
 * Sorts the move between two points into one of eight directions, with three rules that differ in
 * how they treat diagonals, axis moves and a zero move. The signs of the differences choose a
 * quadrant, then the slope tests from MoveBetween let Pick settle on one of its two axes or its
 * diagonal. The rule without slope uses the signs alone. y grows downwards, so a negative dy means
 * up. No state is kept between calls.
 */
#include "GestureDirection.h"

#include <cmath>
#include <cstdint>

namespace {

struct Move {
    int64_t dx;
    int64_t dy;
    bool horizontal;  // |dx| > |dy| * k
    bool vertical;    // |dy| > |dx| * k
};

Move MoveBetween(tagPOINT from, tagPOINT to) {
    Move m;
    m.dx = int64_t{to.x} - from.x;
    m.dy = int64_t{to.y} - from.y;
    const double ax = std::fabs(static_cast<double>(m.dx));
    const double ay = std::fabs(static_cast<double>(m.dy));
    // The factor is above 1, so both flags cannot hold together; when neither does, the move is a
    // diagonal. (30,10) is horizontal since 30 > 24.142, (20,10) is not.
    m.horizontal = ax > ay * kSlopeFactor;
    m.vertical = ay > ax * kSlopeFactor;
    return m;
}

int Pick(const Move& m, int horizontal, int vertical, int otherwise) {
    if (m.horizontal) return horizontal;
    if (m.vertical) return vertical;
    return otherwise;
}

int BySign(int64_t d, int positive, int negative, int zero) {
    if (d > 0) return positive;
    if (d < 0) return negative;
    return zero;
}

}  // namespace

int JudgePointDirection(tagPOINT from, tagPOINT to) {
    const Move m = MoveBetween(from, to);
    // Zero differences are included here, so (50,0) is a move to the right, while
    // JudgeMPPointDirection gives DIR_NONE for it.
    if (m.dx >= 0 && m.dy <= 0) return Pick(m, DIR_RIGHT, DIR_UP, DIR_UPRIGHT);
    if (m.dx < 0 && m.dy <= 0) return Pick(m, DIR_LEFT, DIR_UP, DIR_UPLEFT);
    if (m.dx <= 0 && m.dy > 0) return Pick(m, DIR_LEFT, DIR_DOWN, DIR_DOWNLEFT);
    return Pick(m, DIR_RIGHT, DIR_DOWN, DIR_DOWNRIGHT);
}

int JudgePointDirection_NoSlope(tagPOINT from, tagPOINT to) {
    const int64_t dx = int64_t{to.x} - from.x;
    const int64_t dy = int64_t{to.y} - from.y;
    if (dx > 0) return BySign(dy, DIR_DOWNRIGHT, DIR_UPRIGHT, DIR_RIGHT);
    if (dx < 0) return BySign(dy, DIR_DOWNLEFT, DIR_UPLEFT, DIR_LEFT);
    return BySign(dy, DIR_DOWN, DIR_UP, DIR_NONE);
}

int JudgeMPPointDirection(tagPOINT from, tagPOINT to) {
    const Move m = MoveBetween(from, to);
    if (m.dx > 0 && m.dy < 0) return Pick(m, DIR_RIGHT, DIR_UP, DIR_UPRIGHT);
    if (m.dx < 0 && m.dy < 0) return Pick(m, DIR_LEFT, DIR_UP, DIR_UPLEFT);
    if (m.dx < 0 && m.dy > 0) return Pick(m, DIR_LEFT, DIR_DOWN, DIR_DOWNLEFT);
    if (m.dx > 0 && m.dy > 0) return Pick(m, DIR_RIGHT, DIR_DOWN, DIR_DOWNRIGHT);
    return DIR_NONE;  // equal points, or a move along an axis
}
