// Reply hooks and the two ways of waiting for a controller reply: the device thread's own
// write-and-read loop, and the timed wait of another thread that the device thread wakes.
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "DebugPrint.h"
#include "device.h"
#include "manager.h"

namespace {

constexpr int kWrRdWaitMs = 500;
constexpr int kWrRdTries = 3;  // writes after the first one
// Input that keeps coming without the reply must not hold the device thread for ever.
constexpr auto kWrRdOverall = std::chrono::seconds(5);
constexpr int kSignalChecks = 3;
constexpr long kSignalPauseMs = 5;
constexpr int kTimedOut = ETIMEDOUT;

constexpr int kNodeBroken = 2;

// 1 readable, 0 timed out, -1 error, kNodeBroken when the node hung up or failed (no reply can
// come through it any more).
int WaitReadable(int fd, int millis) {
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, millis);
    if (ready < 0) return -1;
    if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(p.revents & POLLIN)) return kNodeBroken;
    return ready > 0 ? 1 : 0;
}

}  // namespace

void CDeviceObject::RegisSigHookCmd(int16_t command, int16_t subCommand) {
    std::lock_guard<std::mutex> hold(m_DeviceMutex);
    m_Hooks.SignalHook = tagReplyHook{command, subCommand};
}

void CDeviceObject::RegisSelfHookCmd(int16_t command, int16_t subCommand) {
    m_Hooks.SelfHook = tagReplyHook{command, subCommand};
}

void CDeviceObject::UnRegisSigHookCmd(int16_t command, int16_t subCommand) {
    {
        std::lock_guard<std::mutex> hold(m_DeviceMutex);
        tagReplyHook& hook = m_Hooks.SignalHook;
        if (hook.Command == command && hook.SubCommand == subCommand) hook = tagReplyHook{};
    }
    DBGPRINT(LOG_HOOK, "Leave %s", "UnRegisSigHookCmd");
}

void CDeviceObject::UnRegisSelfHookCmd(int16_t command, int16_t subCommand) {
    tagReplyHook& hook = m_Hooks.SelfHook;
    if (hook.Command == command && hook.SubCommand == subCommand) hook = tagReplyHook{};
    DBGPRINT(LOG_HOOK, "Leave %s", "UnRegisSelfHookCmd");
}

void CDeviceObject::WrRdPort(const uint8_t* command, int length) {
    m_Hooks.bReplyArrived = 0;
    int last = 0;
    int tries = kWrRdTries;
    const auto deadline = std::chrono::steady_clock::now() + kWrRdOverall;
    for (;;) {
        bool wait = true;
        if (last == 0) {
            ssize_t written = write(m_Port_fd, command, static_cast<size_t>(length));
            last = written < 0 ? -1 : static_cast<int>(written);
            --tries;
            if (last != length) {
                DBGPRINT(LOG_PORT, "Write command to prot failed with ret = %d. The actually len = %d. Write again.",
                         last, length);
                BusyWait(0, kWrRdWaitMs);
                wait = false;
            }
        }
        if (wait) {
            last = WaitReadable(m_Port_fd, kWrRdWaitMs);
            if (last == kNodeBroken) return;
            if (last == 1 && ReceivePortData() != 0) return;  // the node has gone
        }
        if (tries < 0 || m_Hooks.bReplyArrived || StopRequested()) return;
        if (std::chrono::steady_clock::now() >= deadline) {
            DBGPRINT(LOG_PORT, "No reply within %d s while input kept coming", 5);
            return;
        }
    }
}

int CDeviceObject::pthread_timedwait(int seconds, int millis) {
    std::unique_lock<std::mutex> lock(m_DeviceMutex);
    return TimedWaitLocked(lock, seconds, millis);
}

// The wait itself, with the device mutex held by the caller (who may have written its command
// under it, so that the reply cannot be signalled before the wait has begun).
int CDeviceObject::TimedWaitLocked(std::unique_lock<std::mutex>& lock, int seconds, int millis) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(seconds) + std::chrono::milliseconds(millis + 1);
    int result = -1;
    ++m_Hooks.Waiters;
    while (m_Hooks.PendingWakeups == 0 && result != kTimedOut) {
        result = m_ReplyCond.wait_until(lock, deadline) == std::cv_status::timeout ? kTimedOut : 0;
    }
    --m_Hooks.Waiters;
    if (result == 0) {
        --m_Hooks.PendingWakeups;
    } else if (result == -1) {
        DBGPRINT(LOG_CMD, "pthread_cond_timedwait didn't execute. The condition is not satisfied.");
    } else {
        DBGPRINT(LOG_CMD, "pthread_timedwait with error=%d, %s", result, strerror(result));
    }
    return result;
}

void CDeviceObject::pthread_signal() {
    std::unique_lock<std::mutex> lock(m_DeviceMutex);
    for (int i = 0; i < kSignalChecks; ++i) {
        if (m_Hooks.Waiters != 0) {
            if (m_Hooks.PendingWakeups == 0) m_ReplyCond.notify_one();
            if (m_Hooks.PendingWakeups < UINT8_MAX) ++m_Hooks.PendingWakeups;
            return;
        }
        DBGPRINT(LOG_CMD, "pthread_signal release mutex and call sleep");
        lock.unlock();
        BusyWait(0, kSignalPauseMs);
        lock.lock();
    }
}
