// Touch beep: the speaker's divisor, the timer's expiry, the sound card's samples, the settings
// that give no console tone, and the beep decision on contact 0's touches and releases.
#include "beep.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>

#include "ControllerLink.h"
#include "DaemonParam.h"
#include "TempLog.h"
#include "device.h"

namespace {

struct DivisorCase {
    int32_t freq, divisor;
};

TEST(ToneDivisor, FromTheSpeakerClockAndNeverFromZero) {
    const DivisorCase cases[] = {
        {1000, 1193}, {3000, 397}, {440, 2711},  {1, 1193180},
        {0, 0},       {-5, 0},     {1193181, 0},  // above the clock: no divisor either
    };
    for (const DivisorCase& c : cases) EXPECT_EQ(beep::ToneDivisor(c.freq), c.divisor) << c.freq << " Hz";
}

struct TimerCase {
    int32_t lengthMs;
    long seconds, micros;
};

TEST(ToneTimer, SecondsAndMicrosecondsBelowOneMillionCappedAtFiveSeconds) {
    const TimerCase cases[] = {
        {200, 0, 200000},  {1, 0, 1000}, {999, 0, 999000}, {1000, 1, 0},      {1500, 1, 500000},
        {4999, 4, 999000}, {5000, 5, 0}, {7000, 5, 0},     {INT32_MAX, 5, 0},
    };
    for (const TimerCase& c : cases) {
        itimerval timer = beep::ToneTimer(c.lengthMs);
        EXPECT_EQ(timer.it_value.tv_sec, c.seconds) << c.lengthMs << " ms";
        EXPECT_EQ(timer.it_value.tv_usec, c.micros) << c.lengthMs << " ms";
        EXPECT_EQ(timer.it_interval.tv_sec, 0);  // once, never repeated
        EXPECT_EQ(timer.it_interval.tv_usec, 0);
    }
}

TEST(ToneSample, SawtoothOfSixtyFourFramesFromMinus5000) {
    const std::pair<size_t, int16_t> cases[] = {{0, -5000},  {1, -4488},  {63, 27256},
                                                {64, -5000}, {200, -904}, {255, 27256}};
    for (const auto& c : cases) EXPECT_EQ(beep::ToneSample(c.first), c.second) << "frame " << c.first;
}

// Settings that give no tone return before the console is opened (the host's console is a
// serial port that a test must not touch).
class NoConsoleTone : public TempLogTest {};

TEST_F(NoConsoleTone, UnusableFrequencyOrLength) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 200}, {-1000, 200}, {1193181, 200}, {1000, 0}, {1000, -200}};
    for (const auto& c : cases) {
        beep::ConsoleBeep(c.first, c.second);
        EXPECT_FALSE(beep::ConsoleBeepOpen());
        EXPECT_NE(Log().find("No console tone for BeepFreq " + std::to_string(c.first) + ", BeepLength " +
                             std::to_string(c.second)),
                  std::string::npos);
    }
    EXPECT_EQ(Log().find("/dev/console"), std::string::npos);
    // With no tone sounding the handler and the closing step have nothing to do.
    StopBeepHandler(SIGALRM);
    EXPECT_FALSE(beep::FinishConsoleBeep());
    EXPECT_EQ(Log().find("Beep finish"), std::string::npos);
}

struct DecisionCase {
    const char* name;
    uint8_t beepState;
    int32_t lastSent, state;
    const char* expected;  // the decision's log line, or null
};

// A device without its thread and with no beep device, so that only the decision is seen.
class BeepDecision : public DetachedDeviceTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(BeepDecision, OnTouchAndOnRelease) {
    const DecisionCase& c = GetParam();
    device_->m_BeepInfo.BeepState = c.beepState;
    device_->m_BeepInfo.BeepDevice = 0;
    device_->m_Contacts.LastSent[0].state = c.lastSent;
    tagPointInfo point{0, c.state, 100, 200, 0};
    device_->SendBeepSound(&point);
    const std::string log = Log();
    const bool touch = log.find("Send Beep on Touch") != std::string::npos;
    const bool release = log.find("Send Beep on Release") != std::string::npos;
    const std::string seen = touch ? "Send Beep on Touch" : release ? "Send Beep on Release" : "";
    EXPECT_FALSE(touch && release);
    EXPECT_EQ(seen, c.expected ? c.expected : "");
    EXPECT_EQ(log.find("ALSA"), std::string::npos);  // BeepDevice 0: nothing sounds
}

INSTANTIATE_TEST_SUITE_P(Cases, BeepDecision,
                         ::testing::Values(DecisionCase{"TouchDown", 1, 0, 1, "Send Beep on Touch"},
                                           DecisionCase{"StillTouching", 1, 1, 1, nullptr},
                                           DecisionCase{"StateNotExactlyOne", 1, 0, 3, nullptr},
                                           DecisionCase{"TouchBitOnRelease", 1, 1, 0, nullptr},
                                           DecisionCase{"Released", 2, 1, 0, "Send Beep on Release"},
                                           DecisionCase{"EveryReleasedReport", 2, 0, 0, "Send Beep on Release"},
                                           DecisionCase{"ReleaseBitOnTouch", 2, 0, 1, nullptr},
                                           DecisionCase{"BothOnTouch", 3, 0, 1, "Send Beep on Touch"},
                                           DecisionCase{"BothOnRelease", 3, 1, 0, "Send Beep on Release"},
                                           DecisionCase{"OffOnTouch", 0, 0, 1, nullptr},
                                           DecisionCase{"OffOnRelease", 0, 1, 0, nullptr}),
                         [](const ::testing::TestParamInfo<DecisionCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
