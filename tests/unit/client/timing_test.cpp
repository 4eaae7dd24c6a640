// Requests whose replies never come, come late or come from a daemon that went away. These
// wait out the calls' own waits (1 s each); every suite is a ctest entry of its own.
#include <chrono>
#include <cstring>
#include <string>

#include "DoubleFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A port on the double as it starts; each suite below is the same, under its own name.
class StartedDouble : public WithDouble {
protected:
    void SetUp() override { Start(); }
};
using Unanswered = StartedDouble;
using LateReply = StartedDouble;
using ShortReply = StartedDouble;
using DaemonGone = StartedDouble;

TEST_F(Unanswered, ThreeAttemptsOneSecondApartThenTimedOut) {
    ASSERT_TRUE(Send("silent 3"));
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(m_port->SyncModuleData(), 110);
    const Clock::duration took = Clock::now() - start;
    EXPECT_GE(Seconds(took), 3.0);
    const auto passes = m_double->DrainRx();
    ASSERT_EQ(passes.size(), 3u);
    for (const auto& pass : passes) EXPECT_EQ(pass, (Bytes{0x03, 0x02, 0x00, 'C'}));
    double at[3];
    for (double& t : at) {
        const std::string line = m_double->WaitFor("rxtime ", std::chrono::seconds(1));
        ASSERT_FALSE(line.empty());
        t = std::stod(line.substr(7));
    }
    EXPECT_GE(at[1] - at[0], 0.99);  // each attempt waits its full second
    EXPECT_GE(at[2] - at[1], 0.99);
    EXPECT_EQ(m_port->SyncModuleData(), 0);  // nothing left over
}

TEST_F(LateReply, ReplyAfterTheTimeOutIsTakenByTheNextAttempt) {
    ASSERT_TRUE(Send("late 1400"));
    tagCalInfo cal = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(m_port->SetCalInfo(&cal), 0);
    EXPECT_EQ(m_double->DrainRx().size(), 2u);  // taken in the second attempt's wait
    tagCalInfo back = {};
    EXPECT_EQ(m_port->GetCalInfo(&back), 0);  // the second copy's reply does not get in the way
    EXPECT_EQ(back.URY, 8);
}

TEST_F(ShortReply, ReplyTooShortForTheRecordIsNotTaken) {
    tagRightClick click = {};
    click.RightClickEnable = 1;
    click.RightClickDuration = 900;
    ASSERT_EQ(m_port->SetClickInfo(&click), 0);
    ASSERT_TRUE(Send("script 03 02 00 34"));
    tagRightClick back;
    std::memset(&back, 0x77, sizeof back);
    EXPECT_EQ(m_port->GetClickInfo(&back), 0);  // from the second attempt, whole
    EXPECT_EQ(back.RightClickDuration, 900u);
    EXPECT_EQ(back.RightClickEnable, 1);
}

TEST_F(DaemonGone, RequestsTimeOutAndNothingPilesUp) {
    m_double->Kill();
    const tagPortFIFO* ring = m_port->m_pUser2DaemonFifo;
    EXPECT_EQ(m_port->GetScreenNo(), 110);
    EXPECT_EQ((ring->WriteIndex - ring->ReadIndex + kFifoDataSize) % kFifoDataSize, 4);  // one copy only
}

TEST_F(DaemonGone, FailedTextCallLeavesAnEmptyText) {
    m_double->Kill();
    char text[16];
    std::memset(text, 'z', sizeof text);
    EXPECT_EQ(m_port->GetDaemonFWVersion(text, sizeof text), 110);
    EXPECT_STREQ(text, "");
}

}  // namespace
