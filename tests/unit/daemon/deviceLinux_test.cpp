// The report-mode writers: contact sequences in, the exact event stream out, one line per
// write() to a virtual device ("S" single-touch, "M" multi-touch) and one per pause.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "ControllerLink.h"
#include "DaemonParam.h"
#include "DaemonTestKit.h"
#include "TempLog.h"
#include "device.h"
#include "deviceLinux.h"

namespace {

// These numbers are never opened as descriptors; the recording sink is built with both and tells
// the two devices apart by them, which gives each expected line its "S" or "M".
constexpr int kSingleHandle = 100;
constexpr int kMultiHandle = 101;

// Each kind stands for one writer call in Run, so a case can mix contacts with the calls that act
// on whatever contacts came before.
enum StepKind { kPoint, kRightClick, kNudge, kLastUp };

struct Step {
    StepKind kind;
    int id, state, x, y;
};

// Touch and Release differ only in the state, 1 or 0. A release still carries a position because
// some writers use it: in kReportMouse mode the button-up line repeats X and Y, and
// kReportClickOnRelease clicks there.
Step Touch(int id, int x, int y) { return {kPoint, id, 1, x, y}; }
Step Release(int id, int x, int y) { return {kPoint, id, 0, x, y}; }
Step RightClick(int x, int y) { return {kRightClick, 0, 0, x, y}; }
// Run passes nothing of this step but its kind; the position that gets nudged is the one the
// writer kept from an earlier contact, so 10,20 goes out as 11,21.
const Step Nudge{kNudge, 0, 0, 0, 0};
const Step LastUp{kLastUp, 0, 0, 0, 0};

// The two trailing members have defaults, so a case names them only when it needs scaling or an
// old kernel. The stream covers all steps together: one step may add several lines, or none.
struct WriterCase {
    const char* name;
    uint8_t mode;
    std::vector<Step> steps;
    std::vector<std::string> stream;
    // -1 and 0 both leave X as it came; with 1024, an X of 2047 is sent as 1024.
    int32_t resolX = -1;
    int kernelRelease = 0;  // 2.6.x when set, else 6.1
};

// A device object without its thread, with the writers' state set up as the thread would have,
// and both virtual devices pointed at the recording sink.
class WriterTest : public ::testing::TestWithParam<WriterCase> {
protected:
    // The kernel version, the resolution and the report mode are all in place before the first
    // step runs, because the writers' output depends on each of them.
    void SetUp() override {
        const WriterCase& c = GetParam();
        // These three are globals that outlive the fixture, so each test sets them all. A
        // kernelRelease of 35 gives 2.6.35, while 0 gives 6.1.0.
        Kernel_Major = c.kernelRelease ? 2 : 6;
        Kernel_Minor = c.kernelRelease ? 6 : 1;
        Kernel_Release = c.kernelRelease;
        param_.ResolX = c.resolX;
        // Y has no resolution in any case, so only X can be scaled and a Y in the stream is the Y
        // of the step.
        param_.ResolY = -1;
        device_ = DetachedDevice(param_);
        device_->ReportMode = c.mode;
        device_->SetEventSink(&sink_);
        device_->m_Uinput.Single_fd = kSingleHandle;
        // Only touch mode gets a multi-touch device; the nudge case in mouse mode relies on the
        // -1. The old-kernel case does have the handle set, so its "S" lines come from the kernel
        // version and not from a missing device.
        device_->m_Uinput.Multi_fd = c.mode == kReportTouch ? kMultiHandle : -1;
    }

    // The handles are cleared before the device object goes, so its destruction finds no number
    // that was never opened. The kernel globals return to 0 so that no later test in the program
    // inherits this case's version.
    void TearDown() override {
        device_->m_Uinput.Single_fd = -1;
        device_->m_Uinput.Multi_fd = -1;
        device_.reset();
        Kernel_Major = Kernel_Minor = Kernel_Release = 0;
    }

    void Run(const Step& step) {
        switch (step.kind) {
            case kPoint: {
                // A fresh point is built for every step because ReportPoint takes a pointer to a
                // mutable one, while the steps belong to the shared, constant test parameter.
                tagPointInfo point{step.id, step.state, step.x, step.y, 0};
                device_->ReportPoint(&point);
                break;
            }
            case kRightClick: device_->SendRightClickEvent(step.x, step.y); break;
            case kNudge: device_->SendMouseMoveEvent(); break;
            case kLastUp: device_->SendLastUpEvent(); break;
        }
    }

    tagDaemonParam param_{};
    RecordingEventSink sink_{kSingleHandle, kMultiHandle};
    // Declared last, so it is destroyed before param_ and sink_, to which SetUp gave it a
    // reference or pointer. Keep that order if members are added.
    std::unique_ptr<CDeviceObject> device_;
};

// The whole vector is compared after the last step, so a missing, extra or reordered write fails,
// as does a pause in the wrong place.
TEST_P(WriterTest, WritesTheExactStream) {
    for (const Step& step : GetParam().steps) Run(step);
    EXPECT_EQ(sink_.lines, GetParam().stream);
}

// Slot 0 also drives the single-touch axes and the touch button, hence X, Y, TOUCH and P after the
// slot's own values. The leading space lets pieces be joined straight after "M:" or after one
// another.
const std::string kSlot0Down(int x, int y) {
    const std::string sx = std::to_string(x), sy = std::to_string(y);
    return " SLOT=0 TID=0 MX=" + sx + " MY=" + sy + " MP=1 X=" + sx + " Y=" + sy + " TOUCH=1 P=1";
}
// A second contact writes its slot values only; the single-touch axes keep following slot 0.
const std::string kSlot1Down(int x, int y) {
    return " SLOT=1 TID=1 MX=" + std::to_string(x) + " MY=" + std::to_string(y) + " MP=1";
}
// A tracking id of -1 ends the contact in the kernel's slot protocol, and no position goes with
// it. TOUCH=0 belongs to slot 0 alone, so it is written even while slot 1 is still down, as in
// LastUpTouchReleasesEveryContact.
const std::string kSlot0Up = " SLOT=0 TID=-1 MP=0 TOUCH=0 P=0";
const std::string kSlot1Up = " SLOT=1 TID=-1 MP=0";

// In touch mode a frame repeats the contacts that are down. In the batching case the first two
// steps write a line each; then 11,21 for contact 0 goes out beside the old 30,40 of contact 1,
// the move to 31,41 writes nothing, and 12,22 carries it along: five steps, four lines. In mouse
// mode contact 0 is the left button, contact 1 uses RX, RY and EXTRA, and contact 2 is ignored. A
// second LastUp writes nothing once both pointers are up.
INSTANTIATE_TEST_SUITE_P(
    Modes, WriterTest,
    ::testing::Values(
        WriterCase{"MouseTouchAndRelease",
                   kReportMouse,
                   {Touch(0, 100, 200), Release(0, 100, 200)},
                   {"S: X=100 Y=200 LEFT=1 SYN", "S: X=100 Y=200 LEFT=0 SYN"}},
        WriterCase{"MouseSecondContactUsesTheSecondPointer",
                   kReportMouse,
                   {Touch(1, 300, 400), Touch(2, 5, 6), Release(1, 301, 401)},
                   {"S: RX=300 RY=400 EXTRA=1 SYN", "S: RX=301 RY=401 EXTRA=0 SYN"}},
        WriterCase{"ClickOnTouchClicksOncePerTouch",
                   kReportClickOnTouch,
                   {Touch(0, 10, 20), Touch(0, 15, 25), Release(0, 15, 25), Touch(0, 40, 50)},
                   {"S: X=10 Y=20 LEFT=1 SYN", "S: LEFT=0 SYN", "S: X=40 Y=50 LEFT=1 SYN", "S: LEFT=0 SYN"}},
        WriterCase{"ClickOnReleaseClicksWhereReleased",
                   kReportClickOnRelease,
                   {Touch(0, 10, 20), Touch(0, 15, 25), Release(0, 16, 26)},
                   {"S: X=16 Y=26 LEFT=1 SYN", "S: LEFT=0 SYN"}},
        WriterCase{"TouchOneContactDownMoveUp",
                   kReportTouch,
                   {Touch(0, 10, 20), Touch(0, 11, 21), Release(0, 11, 21)},
                   {"M:" + kSlot0Down(10, 20) + " SYN", "M:" + kSlot0Down(11, 21) + " SYN", "M:" + kSlot0Up + " SYN"}},
        WriterCase{"TouchReleasedSlotIsWrittenOnce",
                   kReportTouch,
                   {Touch(0, 10, 20), Release(0, 10, 20), Release(0, 10, 20), Touch(0, 30, 40)},
                   {"M:" + kSlot0Down(10, 20) + " SYN", "M:" + kSlot0Up + " SYN", "M: SYN",
                    "M:" + kSlot0Down(30, 40) + " SYN"}},
        // Unchanged contacts that follow in rising id order wait for the next frame's batch.
        WriterCase{"TouchBatchesTwoContactsPerFrame",
                   kReportTouch,
                   {Touch(0, 10, 20), Touch(1, 30, 40), Touch(0, 11, 21), Touch(1, 31, 41), Touch(0, 12, 22)},
                   {"M:" + kSlot0Down(10, 20) + " SYN", "M:" + kSlot0Down(10, 20) + kSlot1Down(30, 40) + " SYN",
                    "M:" + kSlot0Down(11, 21) + kSlot1Down(30, 40) + " SYN",
                    "M:" + kSlot0Down(12, 22) + kSlot1Down(31, 41) + " SYN"}},
        WriterCase{"TouchSecondContactLiftsAlone",
                   kReportTouch,
                   {Touch(0, 10, 20), Touch(1, 30, 40), Release(1, 30, 40), Touch(0, 10, 20)},
                   {"M:" + kSlot0Down(10, 20) + " SYN", "M:" + kSlot0Down(10, 20) + kSlot1Down(30, 40) + " SYN",
                    "M:" + kSlot0Down(10, 20) + kSlot1Up + " SYN", "M:" + kSlot0Down(10, 20) + " SYN"}},
        WriterCase{"TouchOnOldKernelGoesThroughTheMouseWriter",
                   kReportTouch,
                   {Touch(0, 10, 20), Touch(1, 30, 40)},
                   {"S: X=10 Y=20 LEFT=1 SYN", "S: RX=30 RY=40 EXTRA=1 SYN"},
                   -1,
                   35},
        WriterCase{"RightClickReleasesThenClicksWithPauses",
                   kReportMouse,
                   {Touch(0, 100, 200), RightClick(100, 200), LastUp},
                   {"S: X=100 Y=200 LEFT=1 SYN", "S: X=100 Y=200 LEFT=0 SYN", "pause 100", "S: RIGHT=1 SYN",
                    "pause 100", "S: RIGHT=0 SYN", "pause 100", "S: LEFT=0 SYN", "pause 100"}},
        // Slot 0 is selected first even though the last batch ended on slot 1.
        WriterCase{"NudgeSelectsTheFirstSlot",
                   kReportTouch,
                   {Touch(0, 10, 20), Touch(1, 30, 40), Nudge},
                   {"M:" + kSlot0Down(10, 20) + " SYN", "M:" + kSlot0Down(10, 20) + kSlot1Down(30, 40) + " SYN",
                    "M: SLOT=0 TID=0 MX=11 MY=21 MP=1 SYN"}},
        WriterCase{"NudgeWithoutMultiTouchDeviceSendsNothing",
                   kReportMouse,
                   {Touch(0, 10, 20), Nudge},
                   {"S: X=10 Y=20 LEFT=1 SYN"}},
        WriterCase{"LastUpMouseReleasesBothPointers",
                   kReportMouse,
                   {Touch(0, 10, 20), Touch(1, 30, 40), LastUp, LastUp},
                   {"S: X=10 Y=20 LEFT=1 SYN", "S: RX=30 RY=40 EXTRA=1 SYN", "S: LEFT=0 SYN", "pause 100",
                    "S: EXTRA=0 SYN", "pause 100"}},
        WriterCase{"LastUpClickOnTouchReleasesTheButton",
                   kReportClickOnTouch,
                   {Touch(0, 10, 20), LastUp},
                   {"S: X=10 Y=20 LEFT=1 SYN", "S: LEFT=0 SYN", "S: LEFT=0 SYN", "pause 100"}},
        WriterCase{"LastUpClickOnReleaseHasNothingDown", kReportClickOnRelease, {Touch(0, 10, 20), LastUp}, {}},
        WriterCase{"LastUpTouchReleasesEveryContact",
                   kReportTouch,
                   {Touch(0, 10, 20), Touch(1, 30, 40), LastUp},
                   {"M:" + kSlot0Down(10, 20) + " SYN", "M:" + kSlot0Down(10, 20) + kSlot1Down(30, 40) + " SYN",
                    "M:" + kSlot0Up + kSlot1Down(30, 40) + " SYN", "M:" + kSlot1Up + " SYN"}},
        // 2047 scales to 1024; the release keeps the sent 1024 instead of scaling it again.
        WriterCase{"LastUpDoesNotScaleAgain",
                   kReportTouch,
                   {Touch(0, 2047, 0), LastUp},
                   {"M:" + kSlot0Down(1024, 0) + " SYN", "M:" + kSlot0Up + " SYN"},
                   1024},
        WriterCase{
            "ResolutionOfZeroCountsAsNone", kReportMouse, {Touch(0, 2047, 100)}, {"S: X=2047 Y=100 LEFT=1 SYN"}, 0}),
    [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

// The virtual devices' creation on a node that takes no uinput request (a plain file): the first
// UI_SET_* fails, creation ends there with a log line and nothing is written to the node.
class CreationTest : public TempLogTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CreationTest, AFailedSetBitEndsTheCreation) {
    const bool multi = GetParam();
    tagDaemonParam param{};
    const std::string node = Path("uinput");
    // The node has to exist, so that the failure comes from the first UI_SET_* request and not
    // from a missing path.
    WriteFile(node, "");
    std::snprintf(param.UinputPath, sizeof param.UinputPath, "%s", node.c_str());
    const std::unique_ptr<CDeviceObject> device = DetachedDevice(param);
    device->ReportMode = kReportTouch;
    EXPECT_EQ(multi ? device->DevSetMUinput() : device->DevSetSUinput(), -1);
    // Closing must cope with a creation that stopped half-way. It comes before the node is read,
    // so that anything written while closing would show up too.
    device->CloseUInput();
    EXPECT_EQ(ReadFile(node), "");
    const std::string log = Log();
    // Both devices stop at the same first request, so one expected text serves both parameters.
    EXPECT_NE(log.find("Unable to set UI_SET_EVBIT 3 on the uinput device"), std::string::npos) << log;
    EXPECT_NE(log.find("Unable to create UINPUT device."), std::string::npos) << log;
    EXPECT_EQ(log.find("uinput Device was created successfully"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(BothDevices, CreationTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Multi" : "Single"; });

// Writes the kernel takes only in part are counted, each one, and logged once per sink.
class ShortWriteTest : public TempLogTest {};

TEST_F(ShortWriteTest, CountedEachTimeLoggedOnce) {
    // The contents play no part; only the number of bytes handed to the kernel matters here.
    const input_event events[2] = {};
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // A valid descriptor that cannot be written makes write() return -1, the count expected in the
    // log line. O_CREAT is there because the log file may not exist yet.
    const int readOnly = open(LogPath, O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(readOnly, 0);
    CUinputSink sink;
    // An empty pipe takes both events whole, so a complete write leaves the counter at 0.
    sink.Emit(pipeFds[1], events, 2);
    EXPECT_EQ(sink.ShortWrites(), 0u);
    sink.Emit(readOnly, events, 2);
    sink.Emit(readOnly, events, 1);
    EXPECT_EQ(sink.ShortWrites(), 2u);
    // The counter and the logged-once state belong to the sink, so a new one starts at 0 and logs
    // its own first failure.
    CUinputSink other;
    other.Emit(readOnly, events, 1);
    EXPECT_EQ(other.ShortWrites(), 1u);
    for (int fd : {pipeFds[0], pipeFds[1], readOnly}) close(fd);
    const std::string log = Log();
    const std::string line = "Short write to the uinput device: -1 of ";
    size_t count = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    EXPECT_EQ(count, 2u) << log;  // one line for each of the two sinks
    // The size is that of the first sink's first failed call, two events; its later one-event
    // failure is counted but leaves no line.
    EXPECT_NE(log.find(line + std::to_string(2 * sizeof(input_event)) + " bytes"), std::string::npos) << log;
}

}  // namespace
