/*
 * Keeps the times by which the receive loop chooses its wait and its periodic checks. The clock is
 * passed in as now and must not run backwards, because the unsigned differences would become huge.
 */
#include "RxWait.h"

void RxWaitStart(tagRxWait& wait, uint64_t now) {
    wait = tagRxWait{};
    wait.ActiveMs = now;
}

bool FrontEndCheckDue(const tagRxWait& wait, uint64_t now) {
    const uint64_t interval = wait.FrontEndAttached ? kFrontEndCheckMs : kNoFrontEndCheckMs;
    // The first check is due at once, whatever the interval.
    return !wait.FrontEndChecked || now - wait.FrontEndCheckMs >= interval;
}

void FrontEndSeen(tagRxWait& wait, bool attached, uint64_t now) {
    wait.FrontEndAttached = attached;
    wait.FrontEndChecked = true;
    wait.FrontEndCheckMs = now;
}

int RxWaitMs(bool frontEndAttached, bool timedDutyPending) {
    return frontEndAttached || timedDutyPending ? kRxShortWaitMs : kRxLongWaitMs;
}

bool SerialIdleDue(tagRxWait& wait, bool idlePass, uint64_t now) {
    if (!idlePass) {
        wait.ActiveMs = now;
        return false;
    }
    if (now - wait.ActiveMs < kSerialIdleCheckMs) return false;
    wait.ActiveMs = now;
    return true;
}
