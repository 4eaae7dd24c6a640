// Two-touch pair tracking: both contact points per sample.
#include <cstdint>
#include <cstdlib>

#include "GestureDirection.h"
#include "GesturePairTable.h"
#include "GestureRecognizer.h"

namespace {

// A touch that moved this little (squared) since its last accepted point stays where it was.
constexpr int64_t kPairSmallMove = 127;

tagPOINT Midpoint(tagPOINT a, tagPOINT b) {
    // Summed in 64 bits, since two large coordinates can overflow 32 before the halving.
    return tagPOINT{static_cast<int32_t>((int64_t{a.x} + b.x) / 2), static_cast<int32_t>((int64_t{a.y} + b.y) / 2)};
}

int AbsDiff(int32_t a, int32_t b) { return static_cast<int>(std::llabs(int64_t{a} - b)); }

bool IsZoom(int id) { return id == GID_ZOOM_APART || id == GID_ZOOM_TOGETHER; }
bool IsRotate(int id) { return id == GID_ROTATE_CW || id == GID_ROTATE_CCW; }

}  // namespace

int CGestureRecognizer::UpdateMTPoint(tagPOINT p1, tagPOINT p2) {
    m_bWaitUp = false;
    if (!m_bPairStarted) {
        StartPairTracking(p1, p2);
        return 0;
    }
    // Every second sample is skipped. From 1, the first sample after the start makes 2 and is
    // processed, the next makes 3 and returns 0; the wrap from 255 to 0 keeps the alternation.
    ++m_SampleToggle;
    if (m_SampleToggle % 2 == 1) return 0;
    return PairSample(p1, p2);
}

void CGestureRecognizer::StartPairTracking(tagPOINT p1, tagPOINT p2) {
    m_bPairStarted = true;
    m_PrevPoint[0] = p1;
    m_PrevPoint[1] = p2;
    BeginTwoTouchReference(Midpoint(p1, p2));
}

tagPOINT CGestureRecognizer::SmallMoveRule(tagPOINT previous, tagPOINT sample) const {
    const int64_t dx = int64_t{sample.x} - previous.x;
    const int64_t dy = int64_t{sample.y} - previous.y;
    // Compared with the last accepted point, so slow drift adds up until it counts: (11,2) gives
    // 125 and is held back, (11,3) gives 130 and is taken.
    return dx * dx + dy * dy <= kPairSmallMove ? previous : sample;
}

int CGestureRecognizer::PairSample(tagPOINT p1, tagPOINT p2) {
    m_NewPoint[0] = SmallMoveRule(m_PrevPoint[0], p1);
    m_NewPoint[1] = SmallMoveRule(m_PrevPoint[1], p2);
    // Clears the result of the previous sample, so an id above 0 after this call belongs to this
    // sample.
    SetRecordId(GID_NONE);
    m_G = JudgeMPPointDirection(m_PrevPoint[0], m_NewPoint[0]);
    m_F = JudgeMPPointDirection(m_PrevPoint[1], m_NewPoint[1]);
    // Leaves the previous points and directions alone, so the two-sample rules reach across a
    // sample without direction: pair 10, a still sample, then pair 1 is still a slide up.
    if (m_G == DIR_NONE && m_F == DIR_NONE) return 1;

    const int layout = PairLayoutOf(m_PrevPoint[0], m_PrevPoint[1]);
    bool spread = false;
    if (layout == LAYOUT_SIDE_BY_SIDE) {
        spread = AbsDiff(m_NewPoint[0].x, m_NewPoint[1].x) > AbsDiff(m_PrevPoint[0].x, m_PrevPoint[1].x);
    } else if (layout == LAYOUT_ONE_ABOVE) {
        spread = AbsDiff(m_NewPoint[0].y, m_NewPoint[1].y) > AbsDiff(m_PrevPoint[0].y, m_PrevPoint[1].y);
    }
    const int candidate = PairCandidate(layout, m_G, m_F, m_PrevG, m_PrevF, spread);
    // WritePairResult passes sizes without sign, which fits quadrant 1 whatever the corner layout.
    // Without a quadrant CalculateAngle would return 0.
    if (IsRotate(candidate) && layout >= LAYOUT_P1_UPPER_RIGHT && layout <= LAYOUT_P1_UPPER_LEFT) m_Quadrant = 1;
    if (candidate != GID_NONE) WritePairResult(candidate);

    // Stored last, because the layout, the spread and the candidate above need the values of the
    // previous sample.
    m_PrevG = m_G;
    m_PrevF = m_F;
    m_PrevPoint[0] = m_NewPoint[0];
    m_PrevPoint[1] = m_NewPoint[1];
    return 1;
}

void CGestureRecognizer::WritePairResult(int candidate) {
    const int dx = AbsDiff(m_NewPoint[0].x, m_NewPoint[1].x);
    const int dy = AbsDiff(m_NewPoint[0].y, m_NewPoint[1].y);
    const tagPOINT centre = Midpoint(m_NewPoint[0], m_NewPoint[1]);
    int id = candidate;
    // The record is written even when the confirmation turned the id to 0.
    if (IsZoom(candidate)) {
        // Runs before the conversion, as it may set id to 0 and stores the size the record
        // reports. The branches therefore test the candidate, not id.
        IsMPZoomEvent(id, dx, dy);
        ConvertToZoomStruct(id, centre);
    } else if (IsRotate(candidate)) {
        IsMPRotateEvent(id, dx, dy);
        ConvertToRotateStruct(id, dx, dy, centre);
    } else {
        IsMPSlideEvent(id, dx, dy);
        ConvertToSlideStruct(id, centre);
    }
    NoteTwoTouchResult(id, centre);
}
