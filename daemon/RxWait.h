// The device thread's wait between the passes of its receive loop, and the serial controller's
// idle check. A front end's requests can only come while it is attached to one of the
// controller's rings, so without one, and without a duty that runs on time, the thread sleeps
// until the port or the X connection wakes it or the long wait ends.
#ifndef TOVINIX_DAEMON_RXWAIT_H
#define TOVINIX_DAEMON_RXWAIT_H

#include <cstdint>

constexpr int kRxShortWaitMs = 4;   // a front end attached or a timed duty pending
constexpr int kRxLongWaitMs = 100;  // bounds a new front end's first answer
// The rings' attach counts are read at most every 100 ms while a front end is attached, so
// that its leaving ends the short wait soon; without one, every 500 ms: a front end that has
// just attached is known from its first request at once, the check only finds one that keeps
// silent.
constexpr uint64_t kFrontEndCheckMs = 100;
constexpr uint64_t kNoFrontEndCheckMs = 500;
constexpr uint64_t kSerialIdleCheckMs = 3000;  // silence before a serial controller is tested

struct tagRxWait {
    bool FrontEndAttached = false;  // as the attach counts were last read
    bool FrontEndChecked = false;   // they were read at all
    uint64_t FrontEndCheckMs = 0;   // when they were last read
    uint64_t ActiveMs = 0;          // end of the last pass that was not idle
};

// The state at the loop's entry: nothing attached seen yet, idle from now.
void RxWaitStart(tagRxWait& wait, uint64_t now);

// True when the attach counts are due to be read at now.
bool FrontEndCheckDue(const tagRxWait& wait, uint64_t now);

// Keeps what the attach counts read at now said.
void FrontEndSeen(tagRxWait& wait, bool attached, uint64_t now);

// The receive wait in milliseconds.
int RxWaitMs(bool frontEndAttached, bool timedDutyPending);

// Counts one pass of a serial controller: true when it ends kSerialIdleCheckMs of idle passes,
// and the idle time then starts again; any pass that is not idle starts it again too.
bool SerialIdleDue(tagRxWait& wait, bool idlePass, uint64_t now);

#endif
