// Ports made and deleted over and over while point packets stream in: every receive thread
// must stop and be joined. And no callback may run once it was unregistered: a callback held
// inside by a gate shows whether unregistering waits for it.
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "DoubleFixture.h"

namespace {

int CountPoint(void* user, unsigned char*) {
    ++*static_cast<std::atomic<int>*>(user);
    return 0;
}

class Stress : public WithDouble {};

TEST_F(Stress, ThousandPortsWhileFramesStreamIn) {
    Start();
    const DeviceInfoInShareMem entry = m_port->m_DeviceInfo;
    m_port.reset();
    ASSERT_TRUE(Send("stream on"));
    std::atomic<int> calls{0};
    for (int cycle = 0; cycle < 1000; ++cycle) {
        CPort port(entry);
        ASSERT_EQ(port.m_bThreadRunning, 1);
        if (cycle % 2 == 0) {
            port.RegisterHookCallBack(&calls, CountPoint);
            if (cycle % 4 == 0) BusyWait(6);  // let a pass or two run
            port.UnRegisterHookCallBack();
        }
    }
    ASSERT_TRUE(Send("stream off"));
    EXPECT_GT(calls, 0);
}

// The first call stays inside until the test opens the gate; every call notes whether
// unregistering had already returned when it left.
struct GatedScreen {
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
    bool leftAfterUnregister = false;
    std::atomic<bool> unregistered{false};
};

int HoldAtTheGate(void* user, unsigned char*) {
    GatedScreen* screen = static_cast<GatedScreen*>(user);
    std::unique_lock<std::mutex> hold(screen->lock);
    if (!screen->entered) {
        screen->entered = true;
        screen->changed.notify_all();
        screen->changed.wait(hold, [screen] { return screen->open; });
    }
    if (screen->unregistered) screen->leftAfterUnregister = true;
    return 0;
}

// True while the thread sleeps in the kernel on a lock word.
bool WaitsOnALock(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    if (!(in >> number)) return false;
#ifdef SYS_futex_time64
    if (number == SYS_futex_time64) return true;
#endif
    return number == SYS_futex;
}

TEST_F(Stress, UnregisteringWaitsForTheCallbackThatRuns) {
    Start();
    GatedScreen screen;
    m_port->RegisterHookCallBack(&screen, HoldAtTheGate);
    ASSERT_TRUE(Send("stream on"));
    {
        std::unique_lock<std::mutex> hold(screen.lock);
        screen.changed.wait(hold, [&screen] { return screen.entered; });
    }
    std::atomic<pid_t> tid{0};
    std::thread unregistering([&] {
        tid = static_cast<pid_t>(syscall(SYS_gettid));
        m_port->UnRegisterHookCallBack();
        screen.unregistered = true;
    });
    // The callback is inside: unregistering either returns at once (the fault) or blocks until
    // the callback has left. Open the gate on whichever happens.
    while (!screen.unregistered && !(tid != 0 && WaitsOnALock(tid))) sched_yield();
    {
        std::lock_guard<std::mutex> hold(screen.lock);
        screen.open = true;
    }
    screen.changed.notify_all();
    unregistering.join();
    ASSERT_TRUE(Send("stream off"));
    std::lock_guard<std::mutex> hold(screen.lock);
    EXPECT_FALSE(screen.leftAfterUnregister);
}

}  // namespace
