// The receive wait alone: which wait a pass takes, how often the attach counts are read, and
// when a silent serial controller is due for its check, on a clock the test steps.
#include "RxWait.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct WaitCase {
    const char* name;
    bool attached;
    bool timedDuty;
    int waitMs;
};

class RxWaitMsTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(RxWaitMsTest, ShortOnlyWhileSomethingCanArriveOrIsTimed) {
    EXPECT_EQ(RxWaitMs(GetParam().attached, GetParam().timedDuty), GetParam().waitMs);
}

const WaitCase kWaitCases[] = {
    {"NothingAttachedNothingTimed", false, false, 100},
    {"FrontEndAttached", true, false, 4},
    {"TimedDutyPending", false, true, 4},
    {"Both", true, true, 4},
};
INSTANTIATE_TEST_SUITE_P(RxWait, RxWaitMsTest, ::testing::ValuesIn(kWaitCases),
                         [](const ::testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

// The attach counts are read on the first pass, then every 100 ms while a front end is
// attached and every 500 ms while none is, whatever the passes.
std::vector<uint64_t> ChecksOverPasses(bool attached) {
    tagRxWait wait;
    RxWaitStart(wait, 5000);
    std::vector<uint64_t> checks;
    for (uint64_t now = 5000; now <= 6000; now += 4) {
        if (!FrontEndCheckDue(wait, now)) continue;
        checks.push_back(now);
        FrontEndSeen(wait, attached, now);
    }
    return checks;
}

TEST(RxWaitFrontEnd, CheckedEvery100MsWhileAttached) {
    EXPECT_EQ(ChecksOverPasses(true),
              (std::vector<uint64_t>{5000, 5100, 5200, 5300, 5400, 5500, 5600, 5700, 5800, 5900, 6000}));
}

TEST(RxWaitFrontEnd, CheckedEvery500MsWithoutOne) {
    EXPECT_EQ(ChecksOverPasses(false), (std::vector<uint64_t>{5000, 5500, 6000}));
}

TEST(RxWaitFrontEnd, DetachSeenAtTheNextCheck) {
    tagRxWait wait;
    RxWaitStart(wait, 0);
    FrontEndSeen(wait, true, 0);
    EXPECT_EQ(RxWaitMs(wait.FrontEndAttached, false), kRxShortWaitMs);
    EXPECT_FALSE(FrontEndCheckDue(wait, 99));
    ASSERT_TRUE(FrontEndCheckDue(wait, 100));
    FrontEndSeen(wait, false, 100);
    EXPECT_EQ(RxWaitMs(wait.FrontEndAttached, false), kRxLongWaitMs);
}

TEST(RxWaitFrontEnd, StartForgetsAnEarlierLoop) {
    tagRxWait wait;
    FrontEndSeen(wait, true, 50);
    RxWaitStart(wait, 60);
    EXPECT_FALSE(wait.FrontEndAttached);
    EXPECT_TRUE(FrontEndCheckDue(wait, 60));
}

// The passes of one run, each passMs long, and those among them that were not idle.
struct IdleCase {
    const char* name;
    int passMs;
    std::vector<int> busyAt;
    int passes;
    std::vector<int> dueAt;  // passes at whose end the check fired
};

class SerialIdleTest : public ::testing::TestWithParam<IdleCase> {};

TEST_P(SerialIdleTest, FiresAfter3SecondsOfSilenceWhateverTheWait) {
    const IdleCase& c = GetParam();
    tagRxWait wait;
    uint64_t now = 1000;
    RxWaitStart(wait, now);
    std::vector<int> due;
    for (int pass = 1; pass <= c.passes; ++pass) {
        now += static_cast<uint64_t>(c.passMs);
        bool busy = false;
        for (int b : c.busyAt) busy = busy || b == pass;
        if (SerialIdleDue(wait, !busy, now)) due.push_back(pass);
    }
    EXPECT_EQ(due, c.dueAt);
}

const IdleCase kIdleCases[] = {
    {"ShortWaitsAsBefore", 4, {}, 1600, {750, 1500}},
    {"LongWaits", 100, {}, 65, {30, 60}},
    {"HalfLongWaits", 50, {}, 130, {60, 120}},
    {"InputStartsTheSilenceAgain", 100, {20}, 60, {50}},
    {"InputJustInTimeNeverFires", 100, {29, 58}, 87, {}},
    {"JustShortOfTheTime", 100, {}, 29, {}},
};
INSTANTIATE_TEST_SUITE_P(RxWait, SerialIdleTest, ::testing::ValuesIn(kIdleCases),
                         [](const ::testing::TestParamInfo<IdleCase>& info) { return info.param.name; });

}  // namespace
