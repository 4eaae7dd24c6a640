// The point pipeline as functions of a controller's records: the coordinate steps as tables, and
// timelines of contacts (time, id, state, x, y) against the exact event stream of the writers,
// with the detectors on a fake clock that the writers' pauses advance.
#include "PointPipeline.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DaemonParam.h"
#include "DaemonTestKit.h"
#include "ReportWriter.h"
#include "ShareMem.h"

namespace {

// The writers get these two numbers as their output descriptors and ClockedSink gets the same
// pair, which lets a recorded line start with S: or M: for the device it went to. They must
// differ, or the two streams could not be told apart.
constexpr int kSingle = 200;
constexpr int kMulti = 201;

// Global because Sink::Now reads it, Play moves it and the recording sink is tied to it. It
// outlives the fixture, so Make sets it again for each test.
uint64_t g_NowMs = 0;

// A controller's records with the defaults of its set-up, and what its pipeline hands on: the
// writers' events into the recording sink, the front end's points as "A id x y state".
struct Controller {
    Controller() {
        // State -1 is neither touch (1) nor release (0), so no contact starts out looking
        // reported. The array has no initializer where it is declared; this loop gives it its
        // first values. The position of 0,0 set here is what the old-kernel timeline sees as
        // Nudge(0, 0).
        for (tagPointInfo& r : multi) r = tagPointInfo{0, -1, 0, 0, 0};
        // Copied once: a test that changes cal later leaves the linearization corners at the
        // defaults.
        linz.Corner = cal;
    }

    void Point(tagPointInfo point) {
        const tagPipelineSettings settings{
            {&edge, direction, orientation, &rect}, branch, supportPoints, &rightClick, &hold};
        const tagWriterSettings writer{mode, supportPoints, resolX, resolY};
        Sink sink(*this, writer,
                  tagWriterState{lastSent, multi, &lastUpdate, kSingle, multiMade ? kMulti : -1, &batch, &events});
        pipeline::PipelinePoint(settings, tagPipelineState{&detectors, lastSent, multi}, point, sink);
    }
    tagCalibSettings Calib() const { return tagCalibSettings{&cal, &linz, linzEnable, calibValid, interface}; }

    // Leaves the writing to CWriterPointSink, whose events end up in the Controller's recorder,
    // and overrides what would reach outside the test: the front end becomes a list of lines, the
    // beep does nothing and the time is the fake clock.
    class Sink : public CWriterPointSink {
    public:
        Sink(Controller& c, const tagWriterSettings& settings, const tagWriterState& state)
            : CWriterPointSink(settings, state), m_C(c) {}
        void ToApp(const tagPointInfo& p) override {
            m_C.toApp.push_back("A " + std::to_string(p.id) + " " + std::to_string(p.x) + " " + std::to_string(p.y) +
                                " " + std::to_string(p.state));
        }
        void Beep(const tagPointInfo&) override {}
        uint64_t Now() override { return g_NowMs; }

    private:
        Controller& m_C;
    };

    // Four x,y pairs, one for each corner: (102,102), (1945,102), (102,1945) and (1945,1945).
    tagCalInfo cal{102, 102, 1945, 102, 102, 1945, 1945, 1945};
    tagLinzInfo linz{};
    int16_t linzEnable = 0;
    uint8_t calibValid = 0;
    uint8_t interface = kDevInterfaceUSB;
    // The fifth member switches the edge bands on. They are off by default, so a position near the
    // border passes through unchanged.
    tagEdgeInfo edge{100, 100, 100, 100, 0, {}};
    int32_t direction = 0;
    int32_t orientation = 0;
    tagrectinfo rect{kSplitFull, 0, {}, 0, kCoordMax, 0, kCoordMax};
    BranchValue branch = kBranchDevices;
    uint8_t supportPoints = 5;
    // On by default, with a range of 10 and a wait of 1500 ms. A contact that goes from x 500 to
    // 511 has moved 11 and loses its right click; the wait must be exceeded, so a report at
    // exactly 1500 ms does not fire and one at 1501 ms does.
    tagRightClick rightClick{1, {}, 10, 1500};
    // On by default: a move of less than 10 on both axes is not written. Tests that look only at
    // positions switch it off.
    tagHoldInfo hold{1, {}, 10};
    uint8_t mode = kReportTouch;
    // -1 leaves the axis unscaled, in 0 to 2047.
    int32_t resolX = -1;
    int32_t resolY = -1;
    bool multiMade = true;  // the multi-touch device is made in touch mode only

    tagFirstContact detectors{};
    tagPointInfo lastSent[kMaxContacts] = {};
    tagPointInfo multi[kMaxContacts];
    uint8_t lastUpdate = 0;
    // Kept across points because a contact can wait here for the next frame; a batch made anew in
    // Point would lose it.
    tagEventBatch batch{};
    ClockedSink events{kSingle, kMulti, g_NowMs};
    Lines toApp;
};

// Google Test builds a new fixture for each test, so c_ starts with its defaults every time. The
// kernel version and the clock are globals and need the explicit set-up and reset below.
class PipelineTest : public ::testing::Test {
protected:
    void SetUp() override { Make(kReportTouch, 0); }
    void TearDown() override { Kernel_Major = Kernel_Minor = Kernel_Release = 0; }

    // A release of 0 selects kernel 6.1.0; any other value selects 2.6.<release>, so 35 gives
    // 2.6.35. The multi-touch device follows the report mode alone, so an old kernel in touch mode
    // still has one.
    void Make(uint8_t mode, int oldKernelRelease) {
        Kernel_Major = oldKernelRelease ? 2 : 6;
        Kernel_Minor = oldKernelRelease ? 6 : 1;
        Kernel_Release = oldKernelRelease;
        c_.mode = mode;
        c_.multiMade = mode == kReportTouch;
        g_NowMs = 1000000;
    }

    // Contacts in order; a contact that arrived during a pause is taken when the pause ends.
    void Play(const std::vector<Contact>& contacts) {
        // Contact times count from the start of this call, so a test can play several sequences in
        // a row without resetting the clock.
        const uint64_t start = g_NowMs;
        for (const Contact& c : contacts) {
            // The clock only moves forward. A right click at 1501 ms pauses three times for 100 ms
            // and leaves the clock at 1801 ms, so the contacts meant for 1600 and 1700 ms are both
            // taken at 1801 ms.
            if (start + c.time > g_NowMs) g_NowMs = start + c.time;
            c_.Point(tagPointInfo{c.id, c.state, c.x, c.y, 0});
        }
    }

    using Step = std::function<void(int32_t setting, int32_t* x, int32_t* y)>;
    struct StepCase {
        int32_t setting;
        int32_t x, y, wantX, wantY;
    };
    // Runs each row on its own copy of the point, so the rows don't depend on each other. The
    // setting reaches the step as an argument; a step that ignores it has it only in the failure
    // message.
    void ExpectStep(const Step& step, const std::vector<StepCase>& cases) {
        for (const StepCase& c : cases) {
            int32_t x = c.x, y = c.y;
            step(c.setting, &x, &y);
            EXPECT_EQ(x, c.wantX) << "setting " << c.setting << " x of (" << c.x << "," << c.y << ")";
            EXPECT_EQ(y, c.wantY) << "setting " << c.setting << " y of (" << c.x << "," << c.y << ")";
        }
    }

    Controller c_;
};

TEST_F(PipelineTest, DirectionSwapsThenMirrorsXThenY) {
    ExpectStep(pipeline::CorrectDirection, {{0, 100, 200, 100, 200},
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
    ExpectStep(pipeline::CorrectOrientation, {{0, 100, 200, 100, 200},
                                              {1, 100, 200, 1846, 100},
                                              {2, 100, 200, 1946, 1846},
                                              {3, 100, 200, 200, 1946},
                                              {4, 100, 200, 100, 200},
                                              {-1, 100, 200, 100, 200}});
}

TEST_F(PipelineTest, DisplayAreaMapsOntoItsPartOfTheScreen) {
    tagrectinfo rect{kSplitFull, 0, {}, 100, 1100, 2047, 1047};  // top below bottom turns the axis
    ExpectStep(
        [&rect](int32_t mode, int32_t* x, int32_t* y) {
            rect.SplitRectMode = static_cast<uint8_t>(mode);
            pipeline::ConvertDisplay(rect, x, y);
        },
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
    for (const tagrectinfo& rect :
         {tagrectinfo{kSplitCustom, 0, {}, 100, 100, 0, 2047}, tagrectinfo{kSplitCustom, 0, {}, 0, 2047, 500, 500}}) {
        ExpectStep([&rect](int32_t, int32_t* x, int32_t* y) { pipeline::ConvertDisplay(rect, x, y); },
                   {{9, 1500, 700, 1500, 700}});
    }
}

TEST_F(PipelineTest, CustomAreaProductsDoNotOverflow) {
    const tagrectinfo rect{kSplitCustom, 0, {}, -2000000000, 2000000000, 0, 2047};
    ExpectStep([&rect](int32_t, int32_t* x, int32_t* y) { pipeline::ConvertDisplay(rect, x, y); },
               {{9, 2047, 5, 2000000000, 5}});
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
    const tagCalInfo defaults = c_.cal;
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
    c_.linz.Delta[6] = tagLinzDelta{10, -8};
    for (const auto& entry : cases) {
        const CalibCase& c = entry.c;
        c_.cal = *entry.cal;
        c_.calibValid = c.valid;
        c_.linzEnable = c.linz;
        c_.interface = c.interface;
        tagPointInfo point{0, 1, c.x, c.y, 0};
        pipeline::CalibratePoint(c_.Calib(), point);
        EXPECT_EQ(point.x, c.wantX) << c.what;
        EXPECT_EQ(point.y, c.wantY) << c.what;
    }
}

// Processed points go to the front end after the display area, and nowhere else.
TEST_F(PipelineTest, BranchTwoSendsTheAdjustedPointInstead) {
    c_.branch = kBranchProcToApp;
    c_.direction = 1;
    c_.rect.SplitRectMode = kSplitLeft;
    // With no wait, the report at 500 ms would already be late enough for a right click, so the
    // empty event list shows that this branch doesn't reach the detectors. The hold filter is
    // passed by as well: the unmoved second report still arrives.
    c_.rightClick.RightClickDuration = 0;
    Play({T(0, 0, 100, 200), T(500, 0, 100, 200), R(600, 0, 100, 200)});
    EXPECT_TRUE(c_.events.lines.empty());
    // (2046 - 100) / 2 = 973 and 200, touching twice then released.
    EXPECT_EQ(c_.toApp, (Lines{"A 0 973 200 1", "A 0 973 200 1", "A 0 973 200 0"}));
    // State 0 means that neither detector ever started on this contact.
    EXPECT_EQ(c_.detectors.RightClick.State, 0);
    EXPECT_EQ(c_.detectors.Nudge.State, 0);
}

// An id must be at least 0, below the supported number of contacts and below the size of the
// records. Support for 30 contacts doesn't admit id 20, while 19 passes. A larger id would index
// past the ends of lastSent and multi. The front-end branch is used because a point that gets
// through shows up directly as an "A" line.
TEST_F(PipelineTest, ContactIdsOutsideTheRecordsAreDropped) {
    c_.branch = kBranchProcToApp;
    const std::pair<uint8_t, int> dropped[] = {{5, 5}, {5, 19}, {30, 20}, {30, 1000}, {5, -1}};
    for (const auto& d : dropped) {
        c_.supportPoints = d.first;
        c_.Point(tagPointInfo{d.second, 1, 10, 10, 0});
    }
    EXPECT_TRUE(c_.toApp.empty());
    c_.supportPoints = 30;
    c_.Point(tagPointInfo{19, 1, 10, 10, 0});
    EXPECT_EQ(c_.toApp, Lines{"A 19 10 10 1"});
}

// The band takes x from 2 to 0, then the half turn gives 2046 - 0 = 2046 and 2046 - 1000 = 1046.
// Turning first would carry the point to x 2044, at the opposite edge, where another band applies.
TEST_F(PipelineTest, EdgeBandsComeBeforeTheTurns) {
    c_.edge = tagEdgeInfo{150, 100, 100, 100, 1, {}};
    c_.orientation = 2;
    c_.hold.HoldFilterEnable = 0;
    Play({T(0, 0, 2, 1000)});
    EXPECT_EQ(c_.events.lines, Lines{Batch(Down(0, 2046, 1046))});
}

// Only x has a resolution: 2047 scales to 1024, while y stays 1 because resolY is -1. The release
// carries no position in touch mode.
TEST_F(PipelineTest, OutputIsScaledToTheResolution) {
    c_.resolX = 1024;
    Play({T(0, 0, 2047, 1), R(10, 0, 1, 2047)});
    EXPECT_EQ(c_.events.lines, (Lines{Batch(Down(0, 1024, 1)), Batch(Up(0))}));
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
    // The zero limits have no effect, as the full-screen mode doesn't use them.
    const tagrectinfo full{kSplitFull, 0, {}, 0, 0, 0, 0};
    // Maps x 0 to -500 and x 2047 to 3000, both off the screen; the writer then has to bring them
    // to 0 and 2047, or to 1024 when scaled.
    const tagrectinfo wide{kSplitCustom, 0, {}, -500, 3000, 0, 2047};
    const Case cases[] = {
        {"area left of the screen", -1, 0, wide, 0, 100, 0, 100},
        {"area right of the screen", -1, 0, wide, 2047, 100, 2047, 100},
        {"area right, scaled", 1024, 0, wide, 2047, 100, 1024, 100},
        {"mirror of the far edge", -1, 1, full, 2047, 100, 0, 100},
        {"inside stays as it was", 1024, 0, full, 2047, 2047, 1024, 2047},
    };
    c_.hold.HoldFilterEnable = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c_.events.lines.clear();
        c_.resolX = c.resolX;
        c_.direction = c.direction;
        c_.rect = c.rect;
        // The release ends the contact, so the next case begins with a new touch although the
        // Controller is shared by all cases.
        Play({T(0, 0, c.x, c.y), R(10, 0, c.x, c.y)});
        EXPECT_EQ(c_.events.lines, (Lines{Batch(Down(0, c.wantX, c.wantY)), Batch(Up(0))}));
    }
}
// One run through the pipeline: what goes in and each line that must come out, in order. An
// oldKernelRelease of 0, the default, stands for the newer kernel.
struct Timeline {
    const char* name;
    uint8_t mode;
    std::vector<Contact> contacts;
    std::vector<std::string> stream;
    int oldKernelRelease = 0;
};

class TimelineTest : public PipelineTest, public ::testing::WithParamInterface<Timeline> {
protected:
    // Replaces the base set-up, so Make runs once with the timeline's own mode. TearDown is
    // inherited and still clears the kernel version.
    void SetUp() override { Make(GetParam().mode, GetParam().oldKernelRelease); }
};

TEST_P(TimelineTest, GivesTheExactStream) {
    // The whole vectors are compared, so an extra, missing or reordered event fails the test as
    // well as a wrong one.
    Play(GetParam().contacts);
    EXPECT_EQ(c_.events.lines, GetParam().stream);
}

// Held still from 0 ms: the right click comes with the first report after 1500 ms, the rest of
// the touch (its release included) is swallowed, and the next touch starts afresh.
const std::vector<Contact> kHeldStill = {T(0, 0, 500, 500),    T(120, 0, 503, 502),  T(1500, 0, 501, 500),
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
        Timeline{"HoldFilterSuppressesSmallMoves",
                 kReportTouch,
                 {T(0, 0, 100, 100), T(10, 0, 109, 103), T(20, 0, 110, 100), T(30, 0, 115, 109), R(40, 0, 115, 109),
                  T(50, 0, 116, 109)},
                 {Batch(Down(0, 100, 100)), Batch(Down(0, 110, 100)), Batch(Up(0)), Batch(Down(0, 116, 109))}},
        Timeline{
            "NudgeOnceAfter100ms",
            kReportTouch,
            {T(0, 0, 100, 100), T(100, 0, 105, 100), T(101, 0, 120, 120), T(300, 0, 121, 121), R(400, 0, 121, 121)},
            {Batch(Down(0, 100, 100)), Nudge(100, 100), Batch(Down(0, 120, 120)), Batch(Up(0))}},
        // At the far edge the step goes back in: 2048 lies outside the declared range.
        Timeline{"NudgeAtTheFarEdgeStepsBackIn",
                 kReportTouch,
                 {T(0, 0, 2047, 2047), T(100, 0, 2047, 2047), R(200, 0, 2047, 2047)},
                 {Batch(Down(0, 2047, 2047)), "M: SLOT=0 TID=0 MX=2046 MY=2046 MP=1 SYN", Batch(Up(0))}},
        Timeline{"NudgeCancelledByAMoveOf21",
                 kReportTouch,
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
        Timeline{"ClickOnReleaseOnlyClicks",
                 kReportClickOnRelease,
                 kHeldStill,
                 {"S: X=520 Y=520 LEFT=1 SYN", "S: LEFT=0 SYN", "S: X=800 Y=800 LEFT=1 SYN", "S: LEFT=0 SYN"}},
        // The nudge reads the multi-touch record, which the mouse writer never fills.
        Timeline{"OldKernelTouchModeGoesThroughTheMouseWriter",
                 kReportTouch,
                 {T(0, 0, 500, 500), T(5, 1, 700, 700), T(120, 0, 503, 502), R(130, 1, 700, 700), T(1501, 0, 502, 501),
                  R(1700, 0, 502, 501)},
                 Join({{"S: X=500 Y=500 LEFT=1 SYN", "S: RX=700 RY=700 EXTRA=1 SYN", Nudge(0, 0),
                        "S: RX=700 RY=700 EXTRA=0 SYN", "S: X=502 Y=501 LEFT=0 SYN"},
                       kRightClick}),
                 35},
        Timeline{"SecondContactCancelsTheRightClick",
                 kReportTouch,
                 {T(0, 0, 500, 500), T(10, 1, 700, 700), T(120, 0, 500, 500), T(130, 1, 700, 700), T(1600, 0, 500, 500),
                  R(1610, 1, 700, 700), T(1700, 0, 500, 500), R(1800, 0, 500, 500)},
                 {Batch(Down(0, 500, 500)), Batch(Down(0, 500, 500) + Down(1, 700, 700)), Nudge(500, 500),
                  Batch(Down(0, 500, 500) + Up(1)), Batch(Up(0))}},
        Timeline{
            "MoveBeyondTheRangeCancelsTheRightClick",
            kReportMouse,
            {T(0, 0, 500, 500), T(700, 0, 511, 500), T(1600, 0, 511, 500), T(1700, 0, 500, 500), R(1800, 0, 500, 500)},
            {"S: X=500 Y=500 LEFT=1 SYN", "S: X=511 Y=500 LEFT=1 SYN", "S: X=500 Y=500 LEFT=1 SYN",
             "S: X=500 Y=500 LEFT=0 SYN"}},
        // Unchanged contacts that follow in rising id order wait for the next frame's batch.
        Timeline{"TwoContactsPerFrame",
                 kReportTouch,
                 {T(0, 0, 100, 100), T(0, 1, 300, 300), T(10, 0, 110, 110), T(10, 1, 310, 310), T(20, 0, 120, 120),
                  T(20, 1, 320, 320), R(30, 0, 120, 120), R(30, 1, 320, 320)},
                 {Batch(Down(0, 100, 100)), Batch(Down(0, 100, 100) + Down(1, 300, 300)),
                  Batch(Down(0, 110, 110) + Down(1, 300, 300)), Batch(Down(0, 120, 120) + Down(1, 310, 310)),
                  Batch(Up(0) + Down(1, 320, 320)), Batch(Up(1))}}),
    [](const ::testing::TestParamInfo<Timeline>& info) { return std::string(info.param.name); });

}  // namespace
