// Device objects without their thread for the tests of the object's own paths (with the log in
// a scratch directory), and one wired to a packet socket in place of its node: each write of the other end is one read
// of the device, as with hidraw. A recorder takes what the decoder hands on.
#ifndef TOVINIX_TESTS_UNIT_DAEMON_CONTROLLERLINK_H
#define TOVINIX_TESTS_UNIT_DAEMON_CONTROLLERLINK_H

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DaemonParam.h"
#include "DaemonTestKit.h"
#include "DebugPrint.h"
#include "DetachedDevice.h"
#include "TempLog.h"
#include "device.h"

// A detached device whose log goes to the test's scratch directory.
class DetachedDeviceTest : public TempLogTest {
protected:
    void SetUp() override {
        TempLogTest::SetUp();
        device_ = DetachedDevice(param_);
    }
    void TearDown() override {
        device_.reset();
        TempLogTest::TearDown();
    }
    tagDaemonParam param_{};
    std::unique_ptr<CDeviceObject> device_;
};

// A device object set up as a USB or serial controller on the socket.
class ControllerLink {
public:
    ControllerLink(uint8_t interface, int32_t baud = 0) {
        DebugLevel = 0;
        int sv[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv), 0);
        controller = sv[1];
        device = DetachedDevice(param, interface, baud).release();
        device->m_CmdHeader = interface == kDevInterfaceUSB ? kCmdHeaderUSB : kCmdHeaderRS232;
        device->m_PortBaudRate = baud;
        device->m_Port_fd = sv[0];
        device->SetReceiveSink(&recorder);
    }
    ~ControllerLink() {
        StopAnswering();
        delete device;  // closes its end
        close(controller);
        bytesShift = 0;
    }

    // The controller sends one report (or serial chunk); the device reads it once.
    void Feed(const Bytes& data) {
        ASSERT_EQ(write(controller, data.data(), data.size()), static_cast<ssize_t>(data.size()));
        ASSERT_EQ(device->ReceivePortData(), 0);
    }
    void FeedAll(const std::vector<Bytes>& reports) {
        for (const Bytes& r : reports) Feed(r);
    }

    // The controller answers every command it receives with what answer() gives (possibly
    // nothing); each command is recorded in hex.
    void Answer(std::function<std::vector<Bytes>(const Bytes&)> answer) {
        m_Run = true;
        m_Thread = std::thread([this, answer] {
            while (m_Run) {
                pollfd p{controller, POLLIN, 0};
                if (poll(&p, 1, 10) <= 0) continue;
                uint8_t buf[256];
                ssize_t n = read(controller, buf, sizeof buf);
                if (n <= 0) return;
                Bytes command(buf, buf + n);
                {
                    std::lock_guard<std::mutex> hold(m_Lock);
                    m_Commands.push_back(ToHex(command));
                }
                for (const Bytes& reply : answer(command)) {
                    if (write(controller, reply.data(), reply.size()) < 0) return;
                }
            }
        });
    }
    void StopAnswering() {
        m_Run = false;
        if (m_Thread.joinable()) m_Thread.join();
    }
    // The commands received once there are at least n (a write may not be read yet).
    std::vector<std::string> Commands(size_t n = 0) {
        for (int i = 0; i < 500 && CommandCount() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Recorded();
    }
    size_t CommandCount() {
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_Commands.size();
    }
    std::vector<std::string> Recorded() {
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_Commands;
    }

    tagDaemonParam param{};
    Recorder recorder;
    CDeviceObject* device = nullptr;
    int controller = -1;

private:
    std::atomic<bool> m_Run{false};
    std::thread m_Thread;
    std::mutex m_Lock;
    std::vector<std::string> m_Commands;
};

#endif
