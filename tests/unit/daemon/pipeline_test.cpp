// The point pipeline as the device runs it (the steps themselves are tested as functions, in
// logic/PointPipeline_test.cpp): its branches to the front end's ring, and a timeline through its
// detectors, clock and writers into the exact event stream of the virtual devices.
#include <gtest/gtest.h>
#include <linux/input.h>

#include <memory>
#include <string>
#include <vector>

#include "ControllerLink.h"
#include "DaemonParam.h"
#include "DaemonTestKit.h"
#include "device.h"
#include "deviceLinux.h"
#include "deviceShm.h"

namespace {

constexpr int kSingle = 200;
constexpr int kMulti = 201;

uint64_t g_NowMs = 0;
uint64_t FakeClock() { return g_NowMs; }

class PipelineTest : public ::testing::Test {
protected:
    // A device without its thread in touch mode, set up as the thread would.
    void SetUp() override {
        Kernel_Major = 6;
        Kernel_Minor = 1;
        Kernel_Release = 0;
        param_.ResolX = -1;
        param_.ResolY = -1;
        device_ = DetachedDevice(param_);
        device_->ReportMode = kReportTouch;
        device_->SetEventSink(&sink_);
        device_->SetPipelineClock(FakeClock);
        device_->m_Uinput.Single_fd = kSingle;
        device_->m_Uinput.Multi_fd = kMulti;
        g_NowMs = 1000000;
        ring_ = tagPortFIFO{};
        device_->m_Rings.pDaemonToAppFifo = &ring_;
        device_->m_Rings.DaemonToAppRing.Fifo = &ring_;
        RingInit(device_->m_Rings.DaemonToAppRing);
        reader_ = tagRingSide{&ring_};
    }

    // What the front end would read from the daemon-to-application ring.
    std::vector<int> ToFrontEnd() {
        uint8_t bytes[kFifoDataSize];
        const int n = RingTake(reader_, bytes, kFifoDataSize);
        return std::vector<int>(bytes, bytes + n);
    }

    void TearDown() override {
        device_->m_Rings.pDaemonToAppFifo = nullptr;
        device_->m_Rings.DaemonToAppRing.Fifo = nullptr;
        device_->m_Uinput.Single_fd = -1;
        device_->m_Uinput.Multi_fd = -1;
        device_.reset();
        Kernel_Major = Kernel_Minor = Kernel_Release = 0;
    }

    // Contacts in order; a contact that arrived during a pause is taken when the pause ends.
    void Play(const std::vector<Contact>& contacts) {
        const uint64_t start = g_NowMs;
        for (const Contact& c : contacts) {
            if (start + c.time > g_NowMs) g_NowMs = start + c.time;
            tagPointInfo point{c.id, c.state, c.x, c.y, 0};
            device_->ProcessPoint(&point);
        }
    }

    tagDaemonParam param_{};
    tagPortFIFO ring_{};
    tagRingSide reader_;
    ClockedSink sink_{kSingle, kMulti, g_NowMs};
    std::unique_ptr<CDeviceObject> device_;
};

// The raw point goes to the front end and, uncalibrated and not flipped, to the devices.
TEST_F(PipelineTest, BranchOneSendsTheRawPointAndStillReportsIt) {
    device_->m_CalInfo = tagCalInfo{150, 180, 1900, 120, 110, 1890, 1960, 1930};
    device_->m_bCalibValid = 1;
    device_->DevInterface = kDevInterfaceUSB;
    device_->m_BranchValue = kBranchRawToApp;
    tagPointInfo point{0, 1, 1000, 1000, 0};
    device_->ProcessCalib(&point);
    EXPECT_EQ(ToFrontEnd(), (std::vector<int>{0x03, 0x81, 0xD0, 0x07, 0xD0, 0x07}));  // 2 x 1000
    device_->ProcessPoint(&point);
    EXPECT_EQ(sink_.lines, std::vector<std::string>{Batch(Down(0, 1000, 1000))});
    EXPECT_TRUE(ToFrontEnd().empty());
}

// Processed points go to the front end after the display area, and nowhere else.
TEST_F(PipelineTest, BranchTwoSendsTheAdjustedPointInstead) {
    device_->m_BranchValue = kBranchProcToApp;
    device_->Direction = 1;
    device_->m_RectInfo.SplitRectMode = kSplitLeft;
    device_->m_RightClick.RightClickDuration = 0;
    Play({T(0, 0, 100, 200), T(500, 0, 100, 200), R(600, 0, 100, 200)});
    EXPECT_TRUE(sink_.lines.empty());
    // (2046 - 100) / 2 = 973 and 200, doubled, touching twice then released.
    const std::vector<int> touching{0x03, 0x81, 0x9A, 0x07, 0x90, 0x01};
    const std::vector<int> released{0x03, 0x80, 0x9A, 0x07, 0x90, 0x01};
    std::vector<int> want;
    for (const auto* packet : {&touching, &touching, &released})
        want.insert(want.end(), packet->begin(), packet->end());
    EXPECT_EQ(ToFrontEnd(), want);
    EXPECT_EQ(device_->m_FirstContact.RightClick.State, 0);
    EXPECT_EQ(device_->m_FirstContact.Nudge.State, 0);
}

// Held still from 0 ms: the move nudge after 100 ms, the right click with the first report after
// 1500 ms on the device's clock, the rest of the touch swallowed, the next touch afresh.
TEST_F(PipelineTest, RunsItsDetectorsAndWritersOnItsClock) {
    Play({T(0, 0, 500, 500), T(120, 0, 503, 502), T(1500, 0, 501, 500), T(1501, 0, 502, 501), T(1600, 0, 520, 520),
          R(1700, 0, 520, 520), T(2000, 0, 800, 800), R(2010, 0, 800, 800)});
    EXPECT_EQ(sink_.lines, (std::vector<std::string>{Batch(Down(0, 500, 500)), Nudge(500, 500), Batch(Up(0)),
                                                     "pause 100", "S: RIGHT=1 SYN", "pause 100", "S: RIGHT=0 SYN",
                                                     "pause 100", Batch(Down(0, 800, 800)), Batch(Up(0))}));
    EXPECT_TRUE(ToFrontEnd().empty());
}

}  // namespace
