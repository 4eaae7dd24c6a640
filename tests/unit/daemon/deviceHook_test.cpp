// Waiting for replies: the device thread's write-and-read loop and the timed wait of another
// thread that the device thread wakes.
#include <gtest/gtest.h>

#include <chrono>

#include "ControllerLink.h"

namespace {

using Lines = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// 'D' is 0x44, so the controller end lists this packet as "0a0144". WrRdPort gets its length, 3,
// as a separate argument.
const Bytes kQuery = {0x0A, 0x01, 'D'};

// The answer function returns no packets, so nothing arrives to end the loop. It writes the same
// query four times and then gives up with bReplyArrived still 0.
TEST(WrRdPortTest, SilentControllerGetsFourWrites) {
    ControllerLink link(kDevInterfaceRS232, 19200);
    link.Answer([](const Bytes&) { return std::vector<Bytes>{}; });
    // Registering 'D' comes before the write, because the loop looks for a reply to that command;
    // a reply to another command does not end it.
    link.device->RegisSelfHookCmd('D', -1);
    link.device->WrRdPort(kQuery.data(), 3);
    EXPECT_EQ(link.Commands(), Lines(4, "0a0144"));
    EXPECT_EQ(link.device->m_Hooks.bReplyArrived, 0);
}

TEST(WrRdPortTest, ReplyAfterOtherInputEndsAtOnce) {
    ControllerLink link(kDevInterfaceRS232, 19200);
    link.Answer([](const Bytes&) {
        return std::vector<Bytes>{{0x81, 0x00, 0x05, 0x00, 0x06, 'A'}, {0x0A, 0x02, 'E', 'x'}, {0x0A, 0x02, 'D', 'y'}};
    });
    link.device->RegisSelfHookCmd('D', -1);
    link.device->WrRdPort(kQuery.data(), 3);
    EXPECT_EQ(link.Commands(), Lines{"0a0144"});
    EXPECT_EQ(link.device->m_Hooks.bReplyArrived, 1);
    EXPECT_EQ(ToHex(link.device->m_Hooks.ReplyBuf, 4), "0a024479");
    EXPECT_EQ(link.recorder.Take(), (Lines{"C 0 5 6 1", "P 0 5 6 1", "A 0a024578"}));
}

// Touch input that never stops keeps the loop from writing again, but not for ever.
TEST(WrRdPortTest, EndsWhenInputKeepsComingWithoutReply) {
    ControllerLink link(kDevInterfaceRS232, 19200);
    std::atomic<bool> run{true};
    std::thread touches([&] {
        const Bytes point = {0x81, 0x00, 0x05, 0x00, 0x06, 'A'};
        while (run) {
            // A failed write ends this thread early, so the join below cannot hang on it.
            if (write(link.controller, point.data(), point.size()) < 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    link.device->RegisSelfHookCmd('D', -1);
    link.device->WrRdPort(kQuery.data(), 3);
    // The flag must be cleared before the join, or the thread would go on sending and the join
    // would not return.
    run = false;
    touches.join();
    EXPECT_EQ(link.device->m_Hooks.bReplyArrived, 0);
    uint8_t buf[8];
    // The buffer holds 8 bytes, so a second 3-byte query would show up either as a longer read
    // here or as data in the next call.
    EXPECT_EQ(read(link.controller, buf, sizeof buf), 3);  // the one write
    // MSG_DONTWAIT makes an empty socket return -1 at once instead of blocking the test.
    EXPECT_EQ(recv(link.controller, buf, sizeof buf, MSG_DONTWAIT), -1);
}

TEST(TimedWaitTest, TimesOutAfterSecondsAndOneMillisecond) {
    ControllerLink link(kDevInterfaceRS232, 19200);
    const auto start = Clock::now();
    EXPECT_EQ(link.device->pthread_timedwait(3, 0), ETIMEDOUT);
    // The steady clock does not jump when the system time is set, so the lower bound of 3001 ms is
    // reliable.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(3001));
    EXPECT_EQ(link.device->m_Hooks.Waiters, 0);
}

TEST(TimedWaitTest, PendingWakeUpAnswersAtOnceAndStays) {
    ControllerLink link(kDevInterfaceRS232, 19200);
    link.device->m_Hooks.PendingWakeups = 1;
    // The result -1 tells a wake-up that was already pending from a real one (0) and from a
    // time-out (ETIMEDOUT). The wait leaves the counter at 1, so a caller that wants a real wait
    // has to clear it first.
    EXPECT_EQ(link.device->pthread_timedwait(3, 0), -1);
    EXPECT_EQ(link.device->m_Hooks.PendingWakeups, 1);
}

TEST(TimedWaitTest, WakeUpWithNobodyWaitingIsDropped) {
    ControllerLink link(kDevInterfaceRS232, 19200);
    link.device->pthread_signal();
    EXPECT_EQ(link.device->m_Hooks.PendingWakeups, 0);
}

TEST(TimedWaitTest, WokenByAnotherThread) {
    ControllerLink link(kDevInterfaceRS232, 19200);
    // A signal sent before the main thread waits would be dropped and the wait would time out. The
    // waker therefore polls Waiters under the mutex first; the break leaves the inner block, so
    // the mutex is free again when pthread_signal is called.
    std::thread waker([&] {
        for (;;) {
            {
                std::lock_guard<std::mutex> hold(link.device->m_DeviceMutex);
                if (link.device->m_Hooks.Waiters) break;
            }
            std::this_thread::yield();
        }
        link.device->pthread_signal();
    });
    EXPECT_EQ(link.device->pthread_timedwait(3, 0), 0);
    waker.join();
    EXPECT_EQ(link.device->m_Hooks.PendingWakeups, 0);
}

// The loopback test from another thread while "the device thread" receives.
class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The link must exist before the receiver thread starts, because that thread uses link_
        // without a check.
        link_.reset(new ControllerLink(kDevInterfaceRS232, 19200));
        receiver_ = std::thread([this] {
            while (run_) {
                pollfd p{link_->device->m_Port_fd, POLLIN, 0};
                // The 4 ms limit on poll lets the loop see run_ turn false even when no input
                // arrives.
                if (poll(&p, 1, 4) > 0) link_->device->ReceivePortData();
            }
        });
    }
    void TearDown() override {
        run_ = false;
        // The join comes before link_ is destroyed, so the receiver cannot touch a device that is
        // gone.
        receiver_.join();
    }
    std::unique_ptr<ControllerLink> link_;
    std::atomic<bool> run_{true};
    std::thread receiver_;
};

TEST_F(LoopbackTest, AnsweredOnce) {
    link_->Answer([](const Bytes&) { return std::vector<Bytes>{{0x0A, 0x01, 'A'}}; });
    EXPECT_EQ(link_->device->SetLoopback(), 0);
    EXPECT_EQ(link_->Commands(), Lines{"0a0141"});
    EXPECT_TRUE(link_->recorder.Take().empty());  // the reply woke the waiter, nothing else
}

// A wake-up left over from a reply that came just after an earlier time-out.
TEST_F(LoopbackTest, LeftOverWakeUpDoesNotAnswerLaterWaits) {
    // A wait that met this counter would return -1 at once, as PendingWakeUpAnswersAtOnceAndStays
    // shows. SetLoopback must still succeed with a single command and leave the counter at 0.
    link_->device->m_Hooks.PendingWakeups = 1;
    link_->Answer([](const Bytes&) { return std::vector<Bytes>{{0x0A, 0x01, 'A'}}; });
    EXPECT_EQ(link_->device->SetLoopback(), 0);
    EXPECT_EQ(link_->Commands(), Lines{"0a0141"});
    EXPECT_EQ(link_->device->m_Hooks.PendingWakeups, 0);
}

TEST_F(LoopbackTest, WrongReplyFailsEachAttempt) {
    // The command letter matches, but the second byte is 2 instead of 1 and an extra 0x00 follows.
    // Such a reply counts as a failed attempt, and after three attempts the result is -1.
    link_->Answer([](const Bytes&) { return std::vector<Bytes>{{0x0A, 0x02, 'A', 0x00}}; });
    EXPECT_EQ(link_->device->SetLoopback(), -1);
    EXPECT_EQ(link_->Commands(), Lines(3, "0a0141"));
}

}  // namespace
