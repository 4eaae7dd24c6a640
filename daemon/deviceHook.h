// The state behind the reply hooks and the two ways of waiting for a controller reply
// (deviceHook.cpp). The receive path (devicePort.cpp) matches replies against the hooks and
// keeps the hooked reply; the command set (deviceCmd.cpp) builds its frames in the command
// buffer.
#ifndef TOVINIX_DAEMON_DEVICEHOOK_H
#define TOVINIX_DAEMON_DEVICEHOOK_H

#include <cstdint>

#include "DeviceLimits.h"
#include "ReplyAssembly.h"

// The signal hook and the two counts are guarded by the device mutex.
struct tagHookState {
    uint8_t bReplyArrived = 0;  // a reply that matches the self hook was parsed
    uint8_t CmdBuf[kCommandBufSize] = {};
    uint8_t ReplyBuf[kCommandBufSize] = {};  // the last hooked reply, or the long reply being assembled
    tagReplyHook SignalHook = {};
    tagReplyHook SelfHook = {};
    uint8_t PendingWakeups = 0;  // wake-ups delivered and not yet taken
    uint8_t Waiters = 0;         // threads inside the timed wait
};

#endif
