// Two-touch rectangle tracking: width, height and centre of the rectangle the touches span.
#include <cstdint>
#include <cstdlib>

#include "GestureDirection.h"
#include "GestureRecognizer.h"

namespace {

// Samples this soon after the touches land are unsettled; the reference comes after them.
constexpr int64_t kSettleMs = 74;
// How far the centre must move for a slide.
constexpr int kSlideMove = 8;
// A slide may drift this far on its other axis (signed: a drift the other way is not bounded).
constexpr int kSlideDrift = 34;

long L(int32_t v) { return static_cast<long>(v); }

}  // namespace

// Returns 1 when this sample completes a slide, rotation or zoom and 0 otherwise. The tests run in
// that order and the first one confirmed ends the call.
int CGestureRecognizer::UpdateRectangle(int16_t width, int16_t height, tagPOINT centre) {
    // The first two-touch sample restarts the clock, even over a single-touch stroke; while the
    // flag is set, AddPoint and RecognizeGesture do nothing.
    if (!m_bMultiTouch) {
        m_bMultiTouch = true;
        m_StartTime = Now();
    }
    if (m_bSuspend) {
        gPrintf("Don't handle input because Suspend\n");
        return 0;
    }
    m_bWaitUp = false;
    // A side of -1 means no reference yet. The first sample more than kSettleMs after the start
    // becomes the reference and gives no result itself.
    if (m_LastWidth == -1 || m_LastHeight == -1) {
        if (m_StartTime && GetDiffTime(Now(), *m_StartTime) <= kSettleMs) return 0;
        TakeRectangleReference(width, height, centre);
        return 0;
    }
    ++m_SampleToggle;
    // Only samples that bring the counter to an even value go on; the others do not reach the
    // filter either.
    if (m_SampleToggle % 2 == 1) return 0;

    int w = width;
    int h = height;
    RectNoiseFilter(w, h);
    gPrintf(" MTOUCH Rectangle w=%d, h=%d CentrePoint=(%ld,%ld) After Filter!!\n", w, h, L(centre.x), L(centre.y));
    SetRecordId(GID_NONE);

    int id = GID_NONE;
    if (IsSlideEvent(w, h, centre, id)) {
        ConvertToSlideStruct(id, centre);
        NoteTwoTouchResult(id, centre);
        return 1;
    }
    // A test can set id without being confirmed, and the next one leaves id alone when nothing
    // matches, so it must start again from GID_NONE.
    id = GID_NONE;
    if (IsRotateEvent(w, h, centre, id)) {
        ConvertToRotateStruct(id, w, h, centre);
        NoteTwoTouchResult(id, centre);
        // A rotation blocks further results until the flag is cleared, as ClearRectangle does;
        // slides and zooms do not set it here.
        m_bSuspend = true;
        return 1;
    }
    id = GID_NONE;
    if (IsZoomEvent(w, h, id)) {
        ConvertToZoomStruct(id, centre);
        NoteTwoTouchResult(id, centre);
        return 1;
    }
    return 0;
}

// Reference and filter start from the same size, so the first filtered sample is blended with the
// reference itself.
void CGestureRecognizer::TakeRectangleReference(int width, int height, tagPOINT centre) {
    m_LastWidth = m_FilterWidth = static_cast<int16_t>(width);
    m_LastHeight = m_FilterHeight = static_cast<int16_t>(height);
    BeginTwoTouchReference(centre);
    gPrintf(" MTOUCH Inital Rectangle W=%d H=%d CentrePoint=(%ld,%ld)\n", width, height, L(centre.x), L(centre.y));
}

// The -1 sides force a new reference, and the empty start time lets the next AddPoint begin a new
// stroke.
void CGestureRecognizer::ClearRectangle() {
    m_LastWidth = -1;
    m_LastHeight = -1;
    m_bMultiTouch = false;
    m_StartTime.reset();
    m_bSuspend = false;
}

// Blends 11/16 of the new size with 5/16 of the previous filtered one, rounding down: after 100, a
// reading of 116 gives 1776 >> 4 = 111.
void CGestureRecognizer::RectNoiseFilter(int& width, int& height) {
    width = (11 * width + 5 * m_FilterWidth) >> 4;
    height = (11 * height + 5 * m_FilterHeight) >> 4;
    m_FilterWidth = static_cast<int16_t>(width);
    m_FilterHeight = static_cast<int16_t>(height);
}

// Both sides must stay within the threshold of the reference while the centre moves. Horizontal
// slides are tested first: dx 20, dy 20 is a slide right, but dx 20, dy 40 exceeds the drift and
// becomes a slide down.
bool CGestureRecognizer::IsSlideEvent(int width, int height, tagPOINT centre, int& id) {
    const int t = m_Threshold;
    if (std::abs(height - m_LastHeight) <= t && std::abs(width - m_LastWidth) <= t) {
        const int64_t dx = int64_t{centre.x} - m_RefCentre.x;
        const int64_t dy = int64_t{centre.y} - m_RefCentre.y;
        if (dx > kSlideMove && dy <= kSlideDrift) {
            id = GID_SLIDE_RIGHT;
        } else if (dx < -kSlideMove && dy <= kSlideDrift) {
            id = GID_SLIDE_LEFT;
        } else if (dy > kSlideMove && dx <= kSlideDrift) {
            id = GID_SLIDE_DOWN;
        } else if (dy < -kSlideMove && dx <= kSlideDrift) {
            id = GID_SLIDE_UP;
        }
    }
    return Confirm(Kind::Slide, id, width, height, true);
}

bool CGestureRecognizer::IsRotateEvent(int width, int height, tagPOINT centre, int& id) {
    const int t = m_Threshold;
    const int dw = width - m_LastWidth;
    const int dh = height - m_LastHeight;
    const bool a = dh < -t && dw > t;  // height shrinks, width grows
    const bool b = !a && dh > t && dw < -t;
    if (a || b) {
        m_Quadrant = 0;
        switch (JudgePointDirection_NoSlope(centre, m_RefCentre)) {
            case DIR_UPRIGHT:
                id = a ? GID_ROTATE_CCW : GID_ROTATE_CW;
                m_Quadrant = a ? 2 : 4;
                break;
            case DIR_DOWNRIGHT:
                id = a ? GID_ROTATE_CW : GID_ROTATE_CCW;
                m_Quadrant = a ? 3 : 1;
                break;
            case DIR_DOWNLEFT:
                id = a ? GID_ROTATE_CCW : GID_ROTATE_CW;
                m_Quadrant = a ? 4 : 2;
                break;
            case DIR_UPLEFT:
                id = a ? GID_ROTATE_CW : GID_ROTATE_CCW;
                m_Quadrant = a ? 1 : 3;
                break;
            default: break;
        }
    }
    return Confirm(Kind::Rotate, id, width, height, true);
}

// Both sides must pass the threshold the same way; a change of one side alone is no zoom.
bool CGestureRecognizer::IsZoomEvent(int width, int height, int& id) {
    const int t = m_Threshold;
    const int dw = width - m_LastWidth;
    const int dh = height - m_LastHeight;
    if (dh > t && dw > t) {
        id = GID_ZOOM_APART;
    } else if (dh < -t && dw < -t) {
        id = GID_ZOOM_TOGETHER;
    }
    return Confirm(Kind::Zoom, id, width, height, true);
}
