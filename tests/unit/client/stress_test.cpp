// Ports made and deleted over and over while point packets stream in: every receive thread
// must stop and be joined, and no callback may run once it was unregistered.
#include <atomic>

#include "DoubleFixture.h"

namespace {

struct Screen {
    std::atomic<int> calls{0};
    std::atomic<bool> gone{false};
    std::atomic<int> lateCalls{0};
};

int OnPoint(void* user, unsigned char*) {
    Screen* screen = static_cast<Screen*>(user);
    if (screen->gone) ++screen->lateCalls;
    ++screen->calls;
    return 0;
}

class Stress : public WithDouble {};

TEST_F(Stress, ThousandPortsWhileFramesStreamIn) {
    Start();
    const DeviceInfoInShareMem entry = m_port->m_DeviceInfo;
    m_port.reset();
    ASSERT_TRUE(Send("stream on"));
    Screen screen;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        CPort port(entry);
        ASSERT_EQ(port.m_bThreadRunning, 1);
        if (cycle % 2 == 0) {
            port.RegisterHookCallBack(&screen, OnPoint);
            if (cycle % 4 == 0) BusyWait(6);  // let a pass or two run
            port.UnRegisterHookCallBack();
            screen.gone = true;
            BusyWait(cycle % 8 == 0 ? 1 : 0);
            screen.gone = false;
        }
    }
    ASSERT_TRUE(Send("stream off"));
    EXPECT_GT(screen.calls, 0);
    EXPECT_EQ(screen.lateCalls, 0);
}

}  // namespace
