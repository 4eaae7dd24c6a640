// The point pipeline on a device object: the coordinate steps as tables, and timelines of
// contacts (time, id, state, x, y) against the exact event stream of the virtual devices, with
// the detectors on a fake clock that the writers' pauses advance.
#include <gtest/gtest.h>
#include <linux/input.h>

#include <functional>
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

// One line per write to a device ("S" single-touch, "M" multi-touch), one per pause; a pause
// moves the fake clock on as the real one would.
class ClockedSink : public RecordingEventSink {
public:
    ClockedSink() : RecordingEventSink(kSingle, kMulti) {}
    void OnPause(long millis) override { g_NowMs += static_cast<uint64_t>(millis); }
};

struct Contact {
    uint64_t time;
    int id, state, x, y;
};
Contact T(uint64_t time, int id, int x, int y) { return {time, id, 1, x, y}; }
Contact R(uint64_t time, int id, int x, int y) { return {time, id, 0, x, y}; }

std::string Nudge(int x, int y) {
    return "M: SLOT=0 TID=0 MX=" + std::to_string(x + 1) + " MY=" + std::to_string(y + 1) + " MP=1 SYN";
}

class PipelineTest : public ::testing::Test {
protected:
    void SetUp() override { Make(kReportTouch, 0); }

    // A device without its thread, set up as the thread would.
    void Make(uint8_t mode, int oldKernelRelease) {
        Kernel_Major = oldKernelRelease ? 2 : 6;
        Kernel_Minor = oldKernelRelease ? 6 : 1;
        Kernel_Release = oldKernelRelease;
        param_.ResolX = -1;
        param_.ResolY = -1;
        device_ = DetachedDevice(param_);
        device_->ReportMode = mode;
        device_->SetEventSink(&sink_);
        device_->SetPipelineClock(FakeClock);
        device_->m_SingleUinput_fd = kSingle;
        device_->m_MultiUinput_fd = mode == kReportTouch ? kMulti : -1;
        g_NowMs = 1000000;
        ring_ = tagPortFIFO{};
        device_->m_pDaemonToAppFifo = &ring_;
        device_->m_DaemonToAppRing.Fifo = &ring_;
        RingInit(device_->m_DaemonToAppRing);
        reader_ = tagRingSide{&ring_};
    }

    // What the front end would read from the daemon-to-application ring.
    std::vector<int> ToFrontEnd() {
        uint8_t bytes[kFifoDataSize];
        const int n = RingTake(reader_, bytes, kFifoDataSize);
        return std::vector<int>(bytes, bytes + n);
    }

    void TearDown() override {
        device_->m_pDaemonToAppFifo = nullptr;
        device_->m_DaemonToAppRing.Fifo = nullptr;
        device_->m_SingleUinput_fd = -1;
        device_->m_MultiUinput_fd = -1;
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

    using Step = void (CDeviceObject::*)(int32_t*, int32_t*);
    struct StepCase {
        int32_t setting;
        int32_t x, y, wantX, wantY;
    };
    void ExpectStep(Step step, const std::function<void(int32_t)>& set, const std::vector<StepCase>& cases) {
        for (const StepCase& c : cases) {
            set(c.setting);
            int32_t x = c.x, y = c.y;
            ((*device_).*step)(&x, &y);
            EXPECT_EQ(x, c.wantX) << "setting " << c.setting << " x of (" << c.x << "," << c.y << ")";
            EXPECT_EQ(y, c.wantY) << "setting " << c.setting << " y of (" << c.x << "," << c.y << ")";
        }
    }

    tagDaemonParam param_{};
    tagPortFIFO ring_{};
    tagRingSide reader_;
    ClockedSink sink_;
    std::unique_ptr<CDeviceObject> device_;
};

TEST_F(PipelineTest, DirectionSwapsThenMirrorsXThenY) {
    ExpectStep(&CDeviceObject::CorrectDirection, [this](int32_t v) { device_->Direction = v; },
               {{0, 100, 200, 100, 200},
                {-1, 100, 200, 100, 200},  // only values above 0 act
                {1, 100, 200, 1946, 200},
                {2, 100, 200, 100, 1846},
                {3, 100, 200, 1946, 1846},
                {4, 100, 200, 200, 100},
                {5, 100, 200, 1846, 100},
                {6, 100, 200, 200, 1946},
                {7, 100, 200, 1846, 1946},
                {1, 2047, 0, -1, 0}});  // the mirror is about 1023, not clamped here
}

TEST_F(PipelineTest, OrientationTurnsByQuarters) {
    ExpectStep(&CDeviceObject::CorrectOrientation, [this](int32_t v) { device_->Orientation = v; },
               {{0, 100, 200, 100, 200},
                {1, 100, 200, 1846, 100},
                {2, 100, 200, 1946, 1846},
                {3, 100, 200, 200, 1946},
                {4, 100, 200, 100, 200},
                {-1, 100, 200, 100, 200}});
}

TEST_F(PipelineTest, DisplayAreaMapsOntoItsPartOfTheScreen) {
    tagrectinfo& rect = device_->m_RectInfo;
    rect.CustomRectLeft = 100;
    rect.CustomRectRight = 1100;
    rect.CustomRectTop = 2047;
    rect.CustomRectBottom = 1047;  // top below bottom turns the axis
    ExpectStep(&CDeviceObject::ConvertDisplay,
               [&rect](int32_t v) { rect.SplitRectMode = static_cast<uint8_t>(v); },
               {{0, 2047, 0, 2047, 0},
                {1, 2047, 0, 2046, 0},
                {1, 1001, 1001, 1523, 500},
                {2, 1001, 1001, 500, 500},
                {3, 1001, 1001, 500, 1523},
                {4, 1001, 1001, 1523, 1523},
                {5, 1001, 1001, 1001, 500},
                {6, 1001, 1001, 1001, 1523},
                {7, 1001, 1001, 1523, 1001},
                {8, 1001, 1001, 500, 1001},
                {9, 2047, 0, 1100, 2047},
                {9, 1001, 1001, 589, 1558},  // 100 + 1001000/2047, 2047 - 1001000/2047
                {10, 1001, 1001, 1001, 1001},
                {255, 1001, 1001, 1001, 1001}});
}

TEST_F(PipelineTest, CustomAreaWithoutWidthOrHeightLeavesThePoint) {
    tagrectinfo& rect = device_->m_RectInfo;
    rect = tagrectinfo{kSplitCustom, 0, {}, 100, 100, 0, 2047};
    ExpectStep(&CDeviceObject::ConvertDisplay, [](int32_t) {}, {{9, 1500, 700, 1500, 700}});
    rect = tagrectinfo{kSplitCustom, 0, {}, 0, 2047, 500, 500};
    ExpectStep(&CDeviceObject::ConvertDisplay, [](int32_t) {}, {{9, 1500, 700, 1500, 700}});
}

TEST_F(PipelineTest, CustomAreaProductsDoNotOverflow) {
    device_->m_RectInfo = tagrectinfo{kSplitCustom, 0, {}, -2000000000, 2000000000, 0, 2047};
    ExpectStep(&CDeviceObject::ConvertDisplay, [](int32_t) {}, {{9, 2047, 5, 2000000000, 5}});
}

struct CalibCase {
    const char* what;
    uint8_t valid;
    int16_t linz;
    uint8_t interface;
    int32_t x, y, wantX, wantY;
};

TEST_F(PipelineTest, CalibrationStepCalibratesClampsAndFlips) {
    const tagCalInfo measured{150, 180, 1900, 120, 110, 1890, 1960, 1930};
    const tagCalInfo flat{500, 500, 500, 500, 500, 500, 500, 500};
    const tagCalInfo defaults = device_->m_CalInfo;
    struct {
        const tagCalInfo* cal;
        CalibCase c;
    } const cases[] = {
        {&defaults, {"default corners, USB", 1, 0, kDevInterfaceUSB, 2047, 100, 2046, 1946}},
        {&defaults, {"default corners clamp", 1, 0, kDevInterfaceUSB, -20, 2100, 0, 0}},
        {&flat, {"no triangle", 1, 0, kDevInterfaceUSB, 700, 900, 0, 2046}},
        {&measured, {"measured, USB", 1, 0, kDevInterfaceUSB, 1000, 1000, 967, 1081}},
        {&measured, {"measured, serial", 1, 0, kDevInterfaceRS232, 1000, 1000, 967, 1081}},
        {&measured, {"off, USB", 0, 0, kDevInterfaceUSB, 1000, 1000, 1000, 1000}},
        {&measured, {"off, serial still flips", 0, 0, kDevInterfaceRS232, 2047, 2047, 2047, -1}},
        {&defaults, {"linearization", 1, 1, kDevInterfaceUSB, 511, 511, 503, 1529}},
        {&defaults, {"linearization off", 1, 0, kDevInterfaceUSB, 511, 511, 511, 1535}},
    };
    device_->m_LinzInfo.Delta[6] = tagLinzDelta{10, -8};
    for (const auto& entry : cases) {
        const CalibCase& c = entry.c;
        device_->m_CalInfo = *entry.cal;
        device_->m_bCalibValid = c.valid;
        device_->m_LinzEnable = c.linz;
        device_->DevInterface = c.interface;
        tagPointInfo point{0, 1, c.x, c.y, 0};
        device_->ProcessCalib(&point);
        EXPECT_EQ(point.x, c.wantX) << c.what;
        EXPECT_EQ(point.y, c.wantY) << c.what;
    }
    EXPECT_TRUE(ToFrontEnd().empty());
}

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
    for (const auto* packet : {&touching, &touching, &released}) want.insert(want.end(), packet->begin(), packet->end());
    EXPECT_EQ(ToFrontEnd(), want);
    EXPECT_EQ(device_->m_FirstContact.RightClick.State, 0);
    EXPECT_EQ(device_->m_FirstContact.Nudge.State, 0);
}

TEST_F(PipelineTest, ContactIdsOutsideTheRecordsAreDropped) {
    device_->m_BranchValue = kBranchProcToApp;
    const std::pair<uint8_t, int> dropped[] = {{5, 5}, {5, 19}, {30, 20}, {30, 1000}, {5, -1}};
    for (const auto& d : dropped) {
        device_->SupportPoints = d.first;
        tagPointInfo point{d.second, 1, 10, 10, 0};
        device_->ProcessPoint(&point);
    }
    EXPECT_TRUE(ToFrontEnd().empty());
    device_->SupportPoints = 30;
    tagPointInfo last{19, 1, 10, 10, 0};
    device_->ProcessPoint(&last);
    EXPECT_EQ(ToFrontEnd(), (std::vector<int>{0x03, 0xCD, 20, 0, 20, 0}));  // 0x80 | 19 << 2 | 1
}

TEST_F(PipelineTest, EdgeBandsComeBeforeTheTurns) {
    device_->m_EdgeInfo = tagEdgeInfo{150, 100, 100, 100, 1, {}};
    device_->Orientation = 2;
    device_->m_HoldInfo.HoldFilterEnable = 0;
    Play({T(0, 0, 2, 1000)});
    EXPECT_EQ(sink_.lines, std::vector<std::string>{Batch(Down(0, 2046, 1046))});
}

TEST_F(PipelineTest, OutputIsScaledToTheResolution) {
    param_.ResolX = 1024;
    Play({T(0, 0, 2047, 1), R(10, 0, 1, 2047)});
    EXPECT_EQ(sink_.lines, (std::vector<std::string>{Batch(Down(0, 1024, 1)), Batch(Up(0))}));
}

// Settings reaching past the screen (a display area beyond 0 to 2047, a mirror of the far edge)
// never put a written position outside the declared axis range, scaled or not.
TEST_F(PipelineTest, OutputStaysInTheDeclaredRange) {
    struct Case {
        const char* what;
        int32_t resolX;
        int32_t direction;
        tagrectinfo rect;
        int x, y, wantX, wantY;
    };
    const tagrectinfo full{kSplitFull, 0, {}, 0, 0, 0, 0};
    const tagrectinfo wide{kSplitCustom, 0, {}, -500, 3000, 0, 2047};
    const Case cases[] = {
        {"area left of the screen", -1, 0, wide, 0, 100, 0, 100},
        {"area right of the screen", -1, 0, wide, 2047, 100, 2047, 100},
        {"area right, scaled", 1024, 0, wide, 2047, 100, 1024, 100},
        {"mirror of the far edge", -1, 1, full, 2047, 100, 0, 100},
        {"inside stays as it was", 1024, 0, full, 2047, 2047, 1024, 2047},
    };
    device_->m_HoldInfo.HoldFilterEnable = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink_.lines.clear();
        param_.ResolX = c.resolX;
        device_->Direction = c.direction;
        device_->m_RectInfo = c.rect;
        Play({T(0, 0, c.x, c.y), R(10, 0, c.x, c.y)});
        EXPECT_EQ(sink_.lines, (std::vector<std::string>{Batch(Down(0, c.wantX, c.wantY)), Batch(Up(0))}));
    }
}

struct Timeline {
    const char* name;
    uint8_t mode;
    std::vector<Contact> contacts;
    std::vector<std::string> stream;
    int oldKernelRelease = 0;
};

class TimelineTest : public PipelineTest, public ::testing::WithParamInterface<Timeline> {
protected:
    void SetUp() override { Make(GetParam().mode, GetParam().oldKernelRelease); }
};

TEST_P(TimelineTest, GivesTheExactStream) {
    Play(GetParam().contacts);
    EXPECT_EQ(sink_.lines, GetParam().stream);
}

// Held still from 0 ms: the right click comes with the first report after 1500 ms, the rest of
// the touch (its release included) is swallowed, and the next touch starts afresh.
const std::vector<Contact> kHeldStill = {T(0, 0, 500, 500),    T(120, 0, 503, 502), T(1500, 0, 501, 500),
                                         T(1501, 0, 502, 501), T(1600, 0, 520, 520), R(1700, 0, 520, 520),
                                         T(2000, 0, 800, 800), R(2010, 0, 800, 800)};
const std::vector<std::string> kRightClick = {"pause 100", "S: RIGHT=1 SYN", "pause 100", "S: RIGHT=0 SYN",
                                              "pause 100"};

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    Pipeline, TimelineTest,
    ::testing::Values(
        Timeline{"HoldFilterSuppressesSmallMoves", kReportTouch,
                 {T(0, 0, 100, 100), T(10, 0, 109, 103), T(20, 0, 110, 100), T(30, 0, 115, 109),
                  R(40, 0, 115, 109), T(50, 0, 116, 109)},
                 {Batch(Down(0, 100, 100)), Batch(Down(0, 110, 100)), Batch(Up(0)), Batch(Down(0, 116, 109))}},
        Timeline{"NudgeOnceAfter100ms", kReportTouch,
                 {T(0, 0, 100, 100), T(100, 0, 105, 100), T(101, 0, 120, 120), T(300, 0, 121, 121),
                  R(400, 0, 121, 121)},
                 {Batch(Down(0, 100, 100)), Nudge(100, 100), Batch(Down(0, 120, 120)), Batch(Up(0))}},
        // At the far edge the step goes back in: 2048 lies outside the declared range.
        Timeline{"NudgeAtTheFarEdgeStepsBackIn", kReportTouch,
                 {T(0, 0, 2047, 2047), T(100, 0, 2047, 2047), R(200, 0, 2047, 2047)},
                 {Batch(Down(0, 2047, 2047)), "M: SLOT=0 TID=0 MX=2046 MY=2046 MP=1 SYN", Batch(Up(0))}},
        Timeline{"NudgeCancelledByAMoveOf21", kReportTouch,
                 {T(0, 0, 100, 100), T(50, 0, 121, 100), T(150, 0, 121, 100), R(200, 0, 121, 100)},
                 {Batch(Down(0, 100, 100)), Batch(Down(0, 121, 100)), Batch(Up(0))}},
        Timeline{"RightClickTouchMode", kReportTouch, kHeldStill,
                 Join({{Batch(Down(0, 500, 500)), Nudge(500, 500), Batch(Up(0))},
                       kRightClick,
                       {Batch(Down(0, 800, 800)), Batch(Up(0))}})},
        Timeline{"RightClickMouseMode", kReportMouse, kHeldStill,
                 Join({{"S: X=500 Y=500 LEFT=1 SYN", "S: X=502 Y=501 LEFT=0 SYN"},
                       kRightClick,
                       {"S: X=800 Y=800 LEFT=1 SYN", "S: X=800 Y=800 LEFT=0 SYN"}})},
        Timeline{"RightClickClickOnTouch", kReportClickOnTouch, kHeldStill,
                 Join({{"S: X=500 Y=500 LEFT=1 SYN", "S: LEFT=0 SYN"},
                       kRightClick,
                       {"S: X=800 Y=800 LEFT=1 SYN", "S: LEFT=0 SYN"}})},
        // Nothing counts as down when sent in this mode: no nudge, no right click, no hold.
        Timeline{"ClickOnReleaseOnlyClicks", kReportClickOnRelease, kHeldStill,
                 {"S: X=520 Y=520 LEFT=1 SYN", "S: LEFT=0 SYN", "S: X=800 Y=800 LEFT=1 SYN", "S: LEFT=0 SYN"}},
        // The nudge reads the multi-touch record, which the mouse writer never fills.
        Timeline{"OldKernelTouchModeGoesThroughTheMouseWriter", kReportTouch,
                 {T(0, 0, 500, 500), T(5, 1, 700, 700), T(120, 0, 503, 502), R(130, 1, 700, 700),
                  T(1501, 0, 502, 501), R(1700, 0, 502, 501)},
                 Join({{"S: X=500 Y=500 LEFT=1 SYN", "S: RX=700 RY=700 EXTRA=1 SYN", Nudge(0, 0),
                        "S: RX=700 RY=700 EXTRA=0 SYN", "S: X=502 Y=501 LEFT=0 SYN"},
                       kRightClick}),
                 35},
        Timeline{"SecondContactCancelsTheRightClick", kReportTouch,
                 {T(0, 0, 500, 500), T(10, 1, 700, 700), T(120, 0, 500, 500), T(130, 1, 700, 700),
                  T(1600, 0, 500, 500), R(1610, 1, 700, 700), T(1700, 0, 500, 500), R(1800, 0, 500, 500)},
                 {Batch(Down(0, 500, 500)), Batch(Down(0, 500, 500) + Down(1, 700, 700)), Nudge(500, 500),
                  Batch(Down(0, 500, 500) + Up(1)), Batch(Up(0))}},
        Timeline{"MoveBeyondTheRangeCancelsTheRightClick", kReportMouse,
                 {T(0, 0, 500, 500), T(700, 0, 511, 500), T(1600, 0, 511, 500), T(1700, 0, 500, 500),
                  R(1800, 0, 500, 500)},
                 {"S: X=500 Y=500 LEFT=1 SYN", "S: X=511 Y=500 LEFT=1 SYN", "S: X=500 Y=500 LEFT=1 SYN",
                  "S: X=500 Y=500 LEFT=0 SYN"}},
        // Unchanged contacts that follow in rising id order wait for the next frame's batch.
        Timeline{"TwoContactsPerFrame", kReportTouch,
                 {T(0, 0, 100, 100), T(0, 1, 300, 300), T(10, 0, 110, 110), T(10, 1, 310, 310), T(20, 0, 120, 120),
                  T(20, 1, 320, 320), R(30, 0, 120, 120), R(30, 1, 320, 320)},
                 {Batch(Down(0, 100, 100)), Batch(Down(0, 100, 100) + Down(1, 300, 300)),
                  Batch(Down(0, 110, 110) + Down(1, 300, 300)), Batch(Down(0, 120, 120) + Down(1, 310, 310)),
                  Batch(Up(0) + Down(1, 320, 320)), Batch(Up(1))}}),
    [](const ::testing::TestParamInfo<Timeline>& info) { return std::string(info.param.name); });

}  // namespace
