// Single-touch shapes: circle, right angle, V shape, flick and tap.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "DebugPrint.h"
#include "GestureDirection.h"
#include "GestureRecognizer.h"

namespace {

bool IsAxis(int d) { return d % 2 == 1; }
bool IsDiagonal(int d) { return d != DIR_NONE && d % 2 == 0; }

// Right-angle ids by first stroke (row) and second stroke (column), axis directions only:
// up, right, down, left.
constexpr int kRightAngle[4][4] = {
    {0, GID_ANGLE_UP_RIGHT, 0, GID_ANGLE_UP_LEFT},
    {GID_ANGLE_RIGHT_UP, 0, GID_ANGLE_RIGHT_DOWN, 0},
    {0, GID_ANGLE_DOWN_RIGHT, 0, GID_ANGLE_DOWN_LEFT},
    {GID_ANGLE_LEFT_UP, 0, GID_ANGLE_LEFT_DOWN, 0},
};

// Halving maps the axis codes 1, 3, 5, 7 to indexes 0 to 3, so right (3) then down (5) reads row
// 1, column 2: GID_ANGLE_RIGHT_DOWN. The axis check must come first, since code 8 would index past
// the table.
int RightAngleId(int first, int second) {
    if (!IsAxis(first) || !IsAxis(second)) return GID_NONE;
    return kRightAngle[first / 2][second / 2];
}

// V-shape ids by the direction from the stroke's first turning point to its sharp point
// (row, up to up-left) and from the sharp point to its last sample.
struct VShapeRule {
    int seconds[2];  // 0: unused
    int id;
};

// The row is the first direction minus 1. Rows for axis directions accept one second direction per
// rule, rows for diagonals two.
constexpr VShapeRule kVShapeRules[8][2] = {
    {{{4, 0}, GID_INV_V_LEFT_TO_RIGHT}, {{6, 0}, GID_INV_V_RIGHT_TO_LEFT}},
    {{{7, 8}, GID_GT_FROM_LOWER}, {{4, 5}, GID_INV_V_LEFT_TO_RIGHT}},
    {{{8, 0}, GID_GT_FROM_LOWER}, {{6, 0}, GID_GT_FROM_UPPER}},
    {{{7, 6}, GID_GT_FROM_UPPER}, {{2, 1}, GID_V_LEFT_TO_RIGHT}},
    {{{2, 0}, GID_V_LEFT_TO_RIGHT}, {{8, 0}, GID_V_RIGHT_TO_LEFT}},
    {{{3, 4}, GID_LT_FROM_UPPER}, {{8, 1}, GID_V_RIGHT_TO_LEFT}},
    {{{2, 0}, GID_LT_FROM_LOWER}, {{4, 0}, GID_LT_FROM_UPPER}},
    {{{3, 2}, GID_LT_FROM_LOWER}, {{6, 5}, GID_INV_V_RIGHT_TO_LEFT}},
};

}  // namespace

// Adds up the turns between neighbouring direction codes, one or two codes at a time, and needs
// six in one sense with none in the other. For 1, 7, 5, 3 each step back by two adds 2 to ccw,
// which reaches 6 after three steps.
bool CGestureRecognizer::IsCircle() {
    const int n = m_DragDirectionCount;
    int cw = 0;
    int ccw = 0;
    // Counting stops once either sum reaches 6, so directions drawn after that cannot spoil the
    // circle.
    for (int i = 0; i < n && cw <= 5 && ccw <= 5; ++i) {
        const int u = m_DragDirection[i];
        // The modulo compares the last direction with the first, so the closing turn counts too.
        const int v = m_DragDirection[(i + 1) % n];
        if (v == DirectionClockwise(u)) {
            cw += 1;
        } else if (v == DirectionClockwise(DirectionClockwise(u))) {
            // The remainders by 8 below let code 8 stand for 0, so a counterclockwise step from up
            // (1) to up-left (8) is recognised.
            cw += 2;
        } else if (u - 1 == v % 8) {
            ccw += 1;
        } else if ((u + 6) % 8 == v % 8) {
            ccw += 2;
        } else {
            // A repeated direction or a turn of three or more codes ends the count; the sums so
            // far still decide.
            break;
        }
    }
    DBGPRINT(LOG_GESTURE, "<Gesture> DetectCircle(): seq_cw=%d seq_ccw=%d", cw, ccw);
    if (cw >= 6 && ccw == 0) {
        DBGPRINT(LOG_GESTURE, "<Gesture> DetectCircle(): ClockWise");
        ConvertToCircleStruct(GID_CIRCLE_CW);
        return true;
    }
    if (ccw >= 6 && cw == 0) {
        DBGPRINT(LOG_GESTURE, "<Gesture> DetectCircle(): CounterClockWise");
        ConvertToCircleStruct(GID_CIRCLE_CCW);
        return true;
    }
    SetRecordId(GID_NONE);
    DBGPRINT(LOG_GESTURE, "<Gesture> DetectCircle(): Failed");
    return false;
}

// The diameter is the largest distance between any two turning points, cut to a whole number:
// points (0,0) and (30,40) alone give 50.
void CGestureRecognizer::ConvertToCircleStruct(int id) {
    // The stroke's last sample is not a turning point of the circle.
    int64_t widest = 0;
    for (int i = 0; i < m_DragDirectionCount; ++i) {
        for (int j = i + 1; j < m_DragDirectionCount; ++j) {
            const int64_t dx = int64_t{m_TurningPoint[i].x} - m_TurningPoint[j].x;
            const int64_t dy = int64_t{m_TurningPoint[i].y} - m_TurningPoint[j].y;
            // Squares are enough for comparing, so one root at the end will do.
            const int64_t squared = dx * dx + dy * dy;
            if (squared > widest) widest = squared;
        }
    }
    const int diameter = static_cast<int>(std::sqrt(static_cast<double>(widest)));
    NewRecord().Circle = tagCircleInfo{Head(id, sizeof(tagCircleInfo), m_StartPoint), diameter};
}

// Needs the lengths from CalculateDragDirectLength, which RecognizeGesture fills in beforehand.
bool CGestureRecognizer::IsRightAngle() {
    const int* d = m_DragDirection.data();
    const double* length = m_DragLength.data();
    int second = d[1];
    // A short diagonal corner between the two strokes is passed over.
    if (m_DragDirectionCount == 3 && IsDiagonal(d[1]) && length[0] > 6 * length[1] && length[2] > 6 * length[1])
        second = d[2];
    const int id = RightAngleId(d[0], second);
    SetRecordId(id);
    if (id > 0) {
        gPrintf(" DetecAngle(): detect %d\n", id);
        return true;
    }
    DBGPRINT(LOG_GESTURE, "<Gesture> DetectAngle(): Failed");
    return false;
}

// Accepts a direction equal to the reference or next to it. An empty reference takes the first
// direction and then stays fixed, so a slowly bending line cannot drag the tolerance along.
bool CGestureRecognizer::IsRoughDirect(int& reference, int direction) {
    if (reference == DIR_NONE) {
        reference = direction;
        return true;
    }
    return direction == reference || direction == DirectionClockwise(reference) ||
           reference == DirectionClockwise(direction);
}

int CGestureRecognizer::VShapeId(int first, int second) const {
    // The row index is first - 1, so DIR_NONE must leave before the table is read.
    if (first == DIR_NONE) {
        gPrintf(" DetectVShape(): Failed in decide gesture\n");
        return GID_NONE;
    }
    for (const VShapeRule& rule : kVShapeRules[first - 1]) {
        if (second == rule.seconds[0] || second == rule.seconds[1]) return rule.id;
    }
    return GID_NONE;
}

// Splits the directions at the sharp point into two roughly straight legs, then judges each leg
// again from its end points, so small wobbles do not affect the id.
bool CGestureRecognizer::IsVShape() {
    const int n = m_DragDirectionCount;
    const int* d = m_DragDirection.data();
    int first = DIR_NONE;
    int sharp = 0;
    for (; sharp < n; ++sharp) {
        const int dir = d[sharp];
        if (IsRoughDirect(first, dir)) continue;
        // A turn from one axis to a perpendicular one still counts as the first leg; only the
        // opposite axis ends it. With first = 3, dir 5 gives 1 and goes on, while dir 7 gives 3
        // and stops.
        if (IsAxis(dir) && IsAxis(first) && (dir + 4) % 8 != first) continue;
        break;
    }
    bool secondStraight = true;
    int second = DIR_NONE;
    for (int i = sharp; i < n && secondStraight; ++i) secondStraight = IsRoughDirect(second, d[i]);
    DBGPRINT(LOG_GESTURE, "<Gesture> DetectVShape(): Get sharp Point[%d]", sharp);
    // No direction left the first leg, or the second leg bends too; a stroke without directions
    // ends here as well.
    if (sharp >= n || !secondStraight) {
        SetRecordId(GID_NONE);
        DBGPRINT(LOG_GESTURE, "<Gesture> DetectVShape(): Failed");
        return false;
    }
    const int firstDir = JudgePointDirection_NoSlope(m_TurningPoint[0], m_TurningPoint[sharp]);
    // Index n holds the stroke's last sample, which RecognizeGesture stores before calling the
    // shape tests.
    const int secondDir = JudgePointDirection_NoSlope(m_TurningPoint[sharp], m_TurningPoint[n]);
    DBGPRINT(LOG_GESTURE, "<Gesture> Decide gesture direct: FirstDir[%d], SecondDir[%d]", firstDir, secondDir);
    const int id = VShapeId(firstDir, secondDir);
    SetRecordId(id);
    if (id > 0) {
        gPrintf(" DetectVShape(): detect %d\n", id);
        return true;
    }
    DBGPRINT(LOG_GESTURE, "<Gesture> DetectVShape(): Failed");
    return false;
}

void CGestureRecognizer::IsFlick() {
    const int n = m_DragDirectionCount;
    const double* length = m_DragLength.data();
    const tagPOINT& origin = m_TurningPoint[0];
    const tagPOINT& last = m_TurningPoint[n];
    const int distanceX = static_cast<int>(std::llabs(int64_t{last.x} - origin.x));
    const int distanceY = static_cast<int>(std::llabs(int64_t{last.y} - origin.y));
    if (n == 0) {
        SetRecordId(GID_TAP);
    } else if (n == 1) {
        if (length[0] > m_MinimalDistance) {
            NewRecord().Flick = tagFlickInfo{Head(m_DragDirection[0] + 1, sizeof(tagFlickInfo), m_StartPoint),
                                             distanceX, distanceY, m_Duration};
        } else {
            SetRecordId(length[0] < 5.0 ? GID_TAP : GID_NONE);
        }
    } else if (n == 2) {
        if (length[0] > length[1] / 10.0) {
            SetRecordId(GID_NONE);
        } else {
            NewRecord().Flick =
                tagFlickInfo{Head(m_DragDirection[1] + 1, sizeof(tagFlickInfo), m_StartPoint), distanceX, distanceY, 0};
        }
    }
}
