// Single-touch strokes: collecting the samples into directions and ending the stroke.
#include <cmath>
#include <cstdint>

#include "DebugPrint.h"
#include "GestureDirection.h"
#include "GestureRecognizer.h"

namespace {

// A stroke that follows a two-touch result this soon belongs to that motion's lift.
constexpr int64_t kLiftWindowMs = 249;

}  // namespace

void CGestureRecognizer::AddPoint(tagPOINT p) {
    if (m_bMultiTouch) {
        gPrintf("break because m_bMultiTouch\n");
        return;
    }
    DBGPRINT(LOG_GESTURE, "<Gesture> New point X[%d] Y[%d]", p.x, p.y);
    if (m_LastMTResultTime) {
        m_bWaitUp = GetDiffTime(Now(), *m_LastMTResultTime) <= kLiftWindowMs;
        m_LastMTResultTime.reset();
    }
    if (m_bWaitUp) {
        gPrintf("Skip this single touch input because waiting UP event\n");
        return;
    }
    if (!m_StartTime) {
        StartNewGesture();
        m_StartTime = Now();
        m_StartPoint = m_AnchorPoint = m_CurrentPoint = p;
        m_bTestNextPoint = true;
        return;
    }
    m_CurrentPoint = p;
    if (!m_bTestNextPoint) {
        m_bTestNextPoint = true;
        DBGPRINT(LOG_GESTURE, "The last point already includes in DragDirection array, so skip it.");
        return;
    }
    const int capacity = static_cast<int>(m_DragDirection.size());
    if (m_DragDirectionCount >= capacity) return;

    const int32_t dx = m_CurrentPoint.x - m_AnchorPoint.x;
    const int32_t dy = m_CurrentPoint.y - m_AnchorPoint.y;
    const int64_t squared = int64_t{dx} * dx + int64_t{dy} * dy;
    if (static_cast<double>(squared) > 2.0 * m_MinimalDistance * m_MinimalDistance) {
        m_CurrentDragDirection = JudgePointDirection(m_AnchorPoint, m_CurrentPoint);
        if (m_CurrentDragDirection != m_LastDragDirection) {
            m_TurningPoint[m_DragDirectionCount] = m_CurrentPoint;
            m_DragDirection[m_DragDirectionCount] = m_CurrentDragDirection;
            m_LastDragDirection = m_CurrentDragDirection;
            ++m_DragDirectionCount;
        }
        ClearLineShake();
        m_AnchorPoint = m_CurrentPoint;
        m_bTestNextPoint = false;
    }
    DBGPRINT(LOG_GESTURE,
             "<Gesture> DragEvent dX[%02d] dY[%02d] / m_CurrentDragDirection[%02d] / m_DragDirectionCount[%02d]", dx,
             dy, m_CurrentDragDirection, m_DragDirectionCount);
}

// Cuts an ending a, b, a, b down to a, b, so 3, 4, 3, 4 becomes 3, 4. The last direction kept is
// still b, which keeps m_LastDragDirection valid.
void CGestureRecognizer::ClearLineShake() {
    const int n = m_DragDirectionCount;
    if (n < 4) return;
    int* d = m_DragDirection.data();
    if (d[n - 1] == d[n - 3] && d[n - 2] == d[n - 4]) {
        DBGPRINT(LOG_GESTURE, "<Gesture> Clear Draw Line Shake Effect (-> %d -> %d Repeat)", d[n - 2], d[n - 1]);
        d[n - 1] = DIR_NONE;
        d[n - 2] = DIR_NONE;
        m_DragDirectionCount -= 2;
    }
}

// Length i reaches to turning point i + 1, so the slot after the last direction must already hold
// the stroke's end.
void CGestureRecognizer::CalculateDragDirectLength() {
    for (int i = 0; i < m_DragDirectionCount; ++i) {
        const double dx = static_cast<double>(m_TurningPoint[i + 1].x) - m_TurningPoint[i].x;
        const double dy = static_cast<double>(m_TurningPoint[i + 1].y) - m_TurningPoint[i].y;
        m_DragLength[i] = std::sqrt(dx * dx + dy * dy);
    }
}

// Ends the stroke at the lift. Returns null during a two-touch motion, otherwise the current
// record, whose id is GID_NONE when nothing was recognised.
tagGestureInfo* CGestureRecognizer::RecognizeGesture() {
    if (m_bMultiTouch) return nullptr;
    if (m_bWaitUp) {
        gPrintf(" Get single touch UP event, allow single touch gesture\n");
        m_bWaitUp = false;
        m_LastMTResultTime.reset();
        // The caller may have freed the two-touch record; a fresh one keeps its centre.
        if (m_pGestureInfo) {
            SetRecordId(GID_NONE);
        } else {
            NewPlainRecord(GID_NONE, m_RefCentre);
        }
        return &m_pGestureInfo->Plain;
    }
    if (!m_StartTime) {
        // No stroke under way (no sample since the last lift): nothing to recognise.
        NewPlainRecord(GID_NONE, m_StartPoint);
        return &m_pGestureInfo->Plain;
    }
    m_EndTime = Now();
    m_Duration = static_cast<int>(GetDiffTime(m_EndTime, *m_StartTime));
    // Emptied before the tests, so whichever way they return, the next sample starts a new stroke.
    m_StartTime.reset();

    // Closes the last leg; this index can equal the number of directions the array holds, so
    // m_TurningPoint needs one slot more.
    m_TurningPoint[m_DragDirectionCount] = m_CurrentPoint;
    CalculateDragDirectLength();
    NewPlainRecord(GID_NONE, m_StartPoint);

    // Shapes count only in strokes shorter than m_SensingTime; taps and flicks have no such limit
    // here.
    const bool quick = m_Duration < m_SensingTime;
    // Up to three directions can be a right angle or V shape, more a circle or V shape; the V
    // shape is tried last.
    if (m_DragDirectionCount <= 3) {
        if (quick && (IsRightAngle() || IsVShape())) return &m_pGestureInfo->Plain;
    } else if (quick && (IsCircle() || IsVShape())) {
        return &m_pGestureInfo->Plain;
    }
    if (m_DragDirectionCount <= 2) IsFlick();
    return &m_pGestureInfo->Plain;
}
