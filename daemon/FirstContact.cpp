#include "FirstContact.h"

namespace {

constexpr int64_t kNudgeRange = 20;
constexpr uint64_t kNudgeDelayMs = 100;

// A detector starts afresh at a point that finds contact 0 not down when last sent.
void Restart(tagContactDetector& detector, const tagPointInfo& point, uint64_t now) {
    detector = tagContactDetector{point, now, kDetectWaiting};
}

int64_t Distance(int32_t a, int32_t b) {
    // Widened before subtracting, because the difference of two 32-bit coordinates may not fit in
    // 32 bits.
    const int64_t d = static_cast<int64_t>(a) - b;
    return d < 0 ? -d : d;
}

}  // namespace

void NudgeStep(tagContactDetector& nudge, const tagPointInfo& point, int32_t firstSentState, uint64_t now,
               CDetectorSink& sink) {
    if (firstSentState != 1) {
        Restart(nudge, point, now);
        return;
    }
    if (nudge.State == kDetectWaiting &&
        (Distance(point.x, nudge.Ref.x) > kNudgeRange || Distance(point.y, nudge.Ref.y) > kNudgeRange)) {
        nudge.State = kDetectCancelled;
    }
    // Exactly 100 ms still waits; 101 fires. kDetectDone then limits the touch to one nudge.
    if (nudge.State == kDetectWaiting && now - nudge.Time > kNudgeDelayMs) {
        nudge.State = kDetectDone;
        sink.MoveNudge();
    }
}

uint16_t RightClickStep(tagContactDetector& detector, const tagRightClick& settings, const tagPointInfo& point,
                        const tagSentState& sent, uint64_t now, CDetectorSink& sink) {
    if (sent.FirstSent->state != 1) {
        Restart(detector, point, now);
        return 0;
    }
    if (detector.State == kDetectDone && point.state == 1) return 1;
    if (detector.State == kDetectDone && point.state == 0) {
        // With the sent state cleared, the next call restarts the detector.
        sent.FirstSent->state = 0;  // the real release is swallowed
        return 1;
    }
    const int64_t range = settings.RightClickRange;
    if (Distance(point.x, detector.Ref.x) > range || Distance(point.y, detector.Ref.y) > range ||
        sent.SecondRecordState == 1) {
        detector.State = kDetectCancelled;
        return 0;
    }
    if (detector.State != kDetectCancelled && now - detector.Time > settings.RightClickDuration) {
        sink.RightClick(point.x, point.y);
        detector.State = kDetectDone;
        // Fired by the lift-off itself: no release is left to swallow, so the touch is over
        // and the next one starts afresh.
        if (point.state == 0) sent.FirstSent->state = 0;
        return 1;
    }
    return 0;
}

uint16_t HoldStep(tagPointInfo& reference, const tagHoldInfo& settings, const tagPointInfo& point, int32_t sentState) {
    if ((point.state & kPointTouching) == 0 || settings.HoldFilterEnable == 0) {
        reference = point;
        return 0;
    }
    const int64_t range = settings.HoldRange;
    if ((sentState & kPointTouching) && Distance(reference.x, point.x) < range &&
        Distance(reference.y, point.y) < range) {
        return 1;
    }
    reference = point;
    return 0;
}
