// Direction of a move between two samples.
#ifndef TOVINIX_GESTURE_GESTUREDIRECTION_H
#define TOVINIX_GESTURE_GESTUREDIRECTION_H

#include "GestureRecords.h"

// Slope factor that separates axis moves from diagonals. Kept at this value (not tan 67.5°):
// a move of (408, -169) is horizontal with it.
constexpr double kSlopeFactor = 2.4142;

// Single-touch strokes: every move has a direction (a zero move counts as up-right).
int JudgePointDirection(tagPOINT from, tagPOINT to);
// By the signs of the two differences only; 0 when the points are equal.
int JudgePointDirection_NoSlope(tagPOINT from, tagPOINT to);
// Two-touch samples: 0 for a zero move and for any move parallel to an axis.
int JudgeMPPointDirection(tagPOINT from, tagPOINT to);

// One step clockwise from an axis or diagonal direction (8 wraps to 1).
inline int DirectionClockwise(int d) { return d % 8 + 1; }

#endif
