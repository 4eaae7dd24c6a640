// The first contact's detectors and the hold filter of the point pipeline. The move nudge sends
// one small move when the first contact has stayed within 20 units for 100 ms; the right click
// comes when it has stayed within the right-click range for the right-click duration, and then
// swallows the rest of that touch. The hold filter drops a contact's small moves while it is down.
#ifndef TOVINIX_DAEMON_FIRSTCONTACT_H
#define TOVINIX_DAEMON_FIRSTCONTACT_H

#include <cstdint>

#include "DeviceLimits.h"
#include "TouchRecords.h"

// One detector: where and when it started, and whether it waits, fired or was cancelled.
struct tagContactDetector {
    tagPointInfo Ref;
    uint64_t Time;
    int16_t State;
};

constexpr int16_t kDetectWaiting = 0;
constexpr int16_t kDetectDone = 1;
constexpr int16_t kDetectCancelled = 2;

// The pipeline's own state: both detectors and the hold filter's reference per contact.
struct tagFirstContact {
    tagContactDetector RightClick;
    tagContactDetector Nudge;
    tagPointInfo HoldRef[kMaxContacts];
};

// What the detectors make happen on the virtual devices.
class CDetectorSink {
public:
    virtual ~CDetectorSink() = default;
    virtual void MoveNudge() = 0;
    virtual void RightClick(int32_t x, int32_t y) = 0;
};

// What the writers last sent, which starts and ends a touch for the detectors.
struct tagSentState {
    tagPointInfo* FirstSent;    // the first contact as last sent (the right click releases it)
    int32_t SecondRecordState;  // the multi-touch writer's second contact: down cancels the click
};

// Contact 0 at time now (ms).
void NudgeStep(tagContactDetector& nudge, const tagPointInfo& point, int32_t firstSentState, uint64_t now,
               CDetectorSink& sink);

// Contact 0 at time now (ms); 1 when the point is swallowed.
uint16_t RightClickStep(tagContactDetector& detector, const tagRightClick& settings, const tagPointInfo& point,
                        const tagSentState& sent, uint64_t now, CDetectorSink& sink);

// Any contact; 1 when the point is dropped as a small move of a contact that is down.
uint16_t HoldStep(tagPointInfo& reference, const tagHoldInfo& settings, const tagPointInfo& point, int32_t sentState);

#endif
