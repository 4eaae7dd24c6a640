// Two-touch results: the confirmation rule shared by both forms and the result records.
#include <cmath>
#include <cstdint>

#include "GestureRecognizer.h"

namespace {

// Confirms two-touch candidates against the last confirmed id and turns accepted ones into zoom,
// rotation or slide records. BeginTwoTouchReference clears the confirmation, and Confirm then
// filters each candidate and stores its sizes, which the zoom and rotation records read. Angles
// and slide distances start anew when the id differs from the last output id, so a record has to
// be made before NoteTwoTouchResult stores that id.
struct KindTexts {
    const char* reset;
    const char* detect;
    const char* failed;
};

// The rows follow the order of Kind (zoom, rotate, slide), because Confirm passes the enum value
// as the index.
const KindTexts& TextsOf(int kind) {
    static const KindTexts texts[] = {
        {" IsZoomEvent reset rectangle width and height\n", " DetectZoomEvent(): detect %d\n",
         " DetectZoomEvent(): Failed w=%d h=%d (%ld,%ld)\n"},
        {" IsRotateEvent reset rectangle width and height\n", " DetectRotateEvent(): detect %d\n",
         " DetectRotateEvent(): Failed w=%d h=%d (%ld,%ld)\n"},
        {" IsSlideEvent reset rectangle width and height\n", " DetectSlideEvent(): detect %d\n",
         " DetectSlideEvent(): Failed w=%d h=%d (%ld,%ld)\n"},
    };
    return texts[kind];
}

// Gives the same numbers as Kind; -1 matches no kind. The slide test needs the four slide ids to
// lie between GID_SLIDE_UP and GID_SLIDE_LEFT.
int KindOfId(int id) {
    if (id == GID_ZOOM_APART || id == GID_ZOOM_TOGETHER) return 0;
    if (id == GID_ROTATE_CW || id == GID_ROTATE_CCW) return 1;
    if (id >= GID_SLIDE_UP && id <= GID_SLIDE_LEFT) return 2;
    return -1;
}

constexpr double kPi = 3.14159265;

// The vector a new rotation is measured against, from the size at its first result.
tagPOINT RotationStartVector(int id, int quadrant, int W, int H, int t) {
    // The signs follow the quadrant, and t shifts the two sides in opposite senses to tilt the
    // vector. With W=100, H=50, t=8 in quadrant 1, clockwise gives (92,58) and counter-clockwise
    // (108,42).
    if (id == GID_ROTATE_CW) {
        switch (quadrant) {
            case 1: return tagPOINT{W - t, H + t};
            case 2: return tagPOINT{-(W + t), H - t};
            case 3: return tagPOINT{t - W, -(H + t)};
            default: return tagPOINT{W + t, t - H};
        }
    }
    if (id == GID_ROTATE_CCW) {
        switch (quadrant) {
            case 1: return tagPOINT{W + t, H - t};
            case 2: return tagPOINT{t - W, H + t};
            case 3: return tagPOINT{-(W + t), t - H};
            default: return tagPOINT{W - t, -(H + t)};
        }
    }
    return tagPOINT{-1, -1};
}

}  // namespace

// The id in `id` is the candidate; it may come back as 0. Trace lines only for rectangles.
bool CGestureRecognizer::Confirm(Kind kind, int& id, int sizeA, int sizeB, bool trace) {
    const KindTexts& texts = TextsOf(static_cast<int>(kind));
    // No candidate leaves the confirmed id, the sizes and a pending change as they were.
    if (id <= 0) {
        if (trace)
            gPrintf(texts.failed, m_LastWidth, m_LastHeight, static_cast<long>(m_RefCentre.x),
                    static_cast<long>(m_RefCentre.y));
        return false;
    }
    if (m_ConfirmedID != -1) {
        // A candidate of another kind only cancels the confirmation and is itself dropped. The
        // next candidate, of whatever kind, is then taken at once.
        if (KindOfId(m_ConfirmedID) != static_cast<int>(kind)) {
            if (trace) gPrintf("%s", texts.reset);
            m_LastWidth = -1;
            m_LastHeight = -1;
            id = GID_NONE;
            m_ConfirmedID = -1;
            return false;
        }
        // Within a kind, a new id needs two differing candidates, so one stray sample can't flip
        // the result. After a confirmed slide up, a slide right is dropped and a slide down after
        // it is confirmed: the two need not be equal. A repeat of the confirmed id in between
        // starts the count again.
        if (m_ConfirmedID == id) {
            m_bPendingChange = false;
        } else if (!m_bPendingChange) {
            if (trace) gPrintf(" First encounter different with last Gesture_ID, then skip it. New ID=[%d]\n", id);
            m_bPendingChange = true;
            id = GID_NONE;
            return false;
        } else {
            if (trace) gPrintf(" Sceond encounter different to last Gesture_ID, and change it\n");
            m_bPendingChange = false;
            m_ConfirmedID = id;
        }
    } else {
        m_ConfirmedID = id;
    }
    // Reached only by accepted candidates, so a skipped one doesn't change the sizes.
    m_LastWidth = static_cast<int16_t>(sizeA);
    m_LastHeight = static_cast<int16_t>(sizeB);
    if (trace) gPrintf(texts.detect, id);
    return true;
}

// A tracking's reference: a plain record at the centre and a fresh confirmation.
void CGestureRecognizer::BeginTwoTouchReference(tagPOINT centre) {
    NewPlainRecord(GID_NONE, centre);
    m_RefCentre = centre;
    // -1 means nothing is confirmed yet, so the first candidate passes without a second sample.
    m_ConfirmedID = -1;
    m_bPendingChange = false;
    m_SlideStart = tagPOINT{};
    m_Quadrant = 0;
}

void CGestureRecognizer::NoteTwoTouchResult(int id, tagPOINT centre) {
    m_RefCentre = centre;
    m_LastOutputID = id;
    m_LastMTResultTime = Now();
}

// Takes its sizes from the members, so Confirm must have accepted the candidate first.
void CGestureRecognizer::ConvertToZoomStruct(int id, tagPOINT centre) {
    NewRecord().Zoom = tagZoomInfo{Head(id, sizeof(tagZoomInfo), centre), m_LastWidth, m_LastHeight};
}

void CGestureRecognizer::ConvertToRotateStruct(int id, int a, int b, tagPOINT centre) {
    const double angle = CalculateAngle(id, a, b);
    NewRecord().Rotate = tagRotateInfo{Head(id, sizeof(tagRotateInfo), centre), angle};
}

// Returns the unsigned angle in degrees, 0 to about 180, between the start vector and the current
// one; the turning sense is in the id alone.
double CGestureRecognizer::CalculateAngle(int id, int a, int b) {
    const bool newRotation = id != m_LastOutputID;
    if (newRotation) gPrintf(" Reset Rotate Init Vector. LastOutputID=%d New GestureId=%d\n", m_LastOutputID, id);
    // Without a valid quadrant the start vector is left unchanged.
    if (m_Quadrant < 1 || m_Quadrant > 4) return 0.0;

    const int W = m_LastWidth;
    const int H = m_LastHeight;
    const int t = m_Threshold;
    if (newRotation) m_RotateStart = RotationStartVector(id, m_Quadrant, W, H, t);
    tagPOINT current{a, b};
    // a and b get the signs of the quadrant, as the start vector does: (100,50) becomes (-100,-50)
    // in quadrant 3.
    if (m_Quadrant == 2 || m_Quadrant == 3) current.x = -a;
    if (m_Quadrant == 3 || m_Quadrant == 4) current.y = -b;

    const tagPOINT& start = m_RotateStart;
    // 64-bit products, since large coordinates would overflow int.
    const int64_t dot = int64_t{start.x} * current.x + int64_t{start.y} * current.y;
    const int64_t startSquared = int64_t{start.x} * start.x + int64_t{start.y} * start.y;
    const int64_t currentSquared = int64_t{current.x} * current.x + int64_t{current.y} * current.y;
    double angle = 0.0;
    // A zero-length vector would divide by zero; the angle stays 0. For start (92,58) and current
    // (100,50) it is about 5.7 degrees.
    if (startSquared > 0 && currentSquared > 0) {
        double cosine = static_cast<double>(dot) /
                        (std::sqrt(static_cast<double>(startSquared)) * std::sqrt(static_cast<double>(currentSquared)));
        // Rounding can push the cosine just past 1 or -1, where acos gives NaN.
        if (cosine > 1.0) cosine = 1.0;
        if (cosine < -1.0) cosine = -1.0;
        angle = std::acos(cosine) * 180.0 / kPi;
    }
    gPrintf(" New_Vector=(%d,%d) Original_Vector(%d,%d) Angle=%.2f\n", current.x, current.y, start.x, start.y, angle);
    return angle;
}

void CGestureRecognizer::ConvertToSlideStruct(int id, tagPOINT centre) {
    const int distance = CalculateSlideDistance(id, centre);
    NewRecord().Slide = tagSlideInfo{Head(id, sizeof(tagSlideInfo), centre), distance};
}

int CGestureRecognizer::CalculateSlideDistance(int id, tagPOINT centre) {
    // A changed id moves the start point to the present centre, so a change of slide direction
    // measures from there.
    if (id != m_LastOutputID) {
        m_SlideStart = centre;
        gPrintf(" Reset Slide Init Point. LastOutputID=%d New GestureId=%d\n", m_LastOutputID, id);
        // Measured from 8 units behind, so the first record of a slide reports 8.
        switch (id) {
            case GID_SLIDE_UP: m_SlideStart.y += 8; break;
            case GID_SLIDE_RIGHT: m_SlideStart.x -= 8; break;
            case GID_SLIDE_DOWN: m_SlideStart.y -= 8; break;
            case GID_SLIDE_LEFT: m_SlideStart.x += 8; break;
            default: break;
        }
    }
    // Only the slide's own axis counts, with y growing downwards. A slide up first seen at y=200
    // starts from 208 and reports 8; at y=150 it reports 58. Moving back past the start gives a
    // negative distance.
    switch (id) {
        case GID_SLIDE_UP: return m_SlideStart.y - centre.y;
        case GID_SLIDE_RIGHT: return centre.x - m_SlideStart.x;
        case GID_SLIDE_DOWN: return centre.y - m_SlideStart.y;
        case GID_SLIDE_LEFT: return m_SlideStart.x - centre.x;
        default: return 0;
    }
}
