// The multi-touch slot writer and the event batch alone: contacts in, the exact reports out.
#include "SlotWriter.h"

#include <gtest/gtest.h>

#include "DaemonTestKit.h"

namespace {

// Passes contacts to WriteMultiSlots and single events to BatchEvent, and compares the text of the
// reports reaching a recording sink. Writer keeps the contact records, the records last sent and
// the batch from one contact to the next, so each expected report depends on all the contacts
// before it. The two handles are plain numbers by which the sink tells the devices apart; nothing
// is opened.
constexpr int kMulti = 7;
constexpr int kOther = 8;

struct Writer {
    Writer() {
        for (tagPointInfo& r : records) r = tagPointInfo{0, -1, 0, 0, 0};
    }
    void Write(int id, int state, int x, int y, int slots = 5) {
        writers::WriteMultiSlots(tagSlotState{records, sent, &lastUpdate}, slots, tagPointInfo{id, state, x, y, 0},
                                 kMulti, batch, sink);
    }
    tagPointInfo records[kMaxContacts];
    tagPointInfo sent[kMaxContacts] = {};
    uint8_t lastUpdate = 0;
    tagEventBatch batch{};
    RecordingEventSink sink{-1, kMulti};
};

struct Contact {
    int id, state, x, y;
};

struct SlotCase {
    const char* name;
    std::vector<Contact> contacts;
    Lines reports;
    int slots = 5;
};

class SlotWriterTest : public ::testing::TestWithParam<SlotCase> {};

TEST_P(SlotWriterTest, WritesTheExactReports) {
    Writer w;
    for (const Contact& c : GetParam().contacts) w.Write(c.id, c.state, c.x, c.y, GetParam().slots);
    EXPECT_EQ(w.sink.lines, GetParam().reports);
}

const SlotCase kCases[] = {
    {"DownMoveUp",
     {{0, 1, 10, 20}, {0, 1, 11, 21}, {0, 0, 11, 21}},
     {Batch(Down(0, 10, 20)), Batch(Down(0, 11, 21)), Batch(Up(0))}},
    {"ReleasedSlotWrittenOnce",
     {{0, 1, 10, 20}, {0, 0, 10, 20}, {0, 0, 10, 20}, {0, 1, 30, 40}},
     {Batch(Down(0, 10, 20)), Batch(Up(0)), "M: SYN", Batch(Down(0, 30, 40))}},
    // Unchanged contacts that follow in rising id order wait for the next frame's report.
    {"TwoContactsPerFrame",
     {{0, 1, 10, 20}, {1, 1, 30, 40}, {0, 1, 11, 21}, {1, 1, 31, 41}, {0, 1, 12, 22}},
     {Batch(Down(0, 10, 20)), Batch(Down(0, 10, 20) + Down(1, 30, 40)), Batch(Down(0, 11, 21) + Down(1, 30, 40)),
      Batch(Down(0, 12, 22) + Down(1, 31, 41))}},
    {"SecondContactLiftsAlone",
     {{0, 1, 10, 20}, {1, 1, 30, 40}, {1, 0, 30, 40}, {0, 1, 10, 20}},
     {Batch(Down(0, 10, 20)), Batch(Down(0, 10, 20) + Down(1, 30, 40)), Batch(Down(0, 10, 20) + Up(1)),
      Batch(Down(0, 10, 20))}},
    {"OnlySlotsBelowTheLimitWritten", {{0, 1, 1, 1}, {3, 1, 5, 5}}, {Batch(Down(0, 1, 1)), Batch(Down(0, 1, 1))}, 2},
    {"LimitAboveTwentyCountsAsTwenty", {{19, 1, 9, 9}}, {Batch(Down(19, 9, 9))}, 255},
    {"IdsOutsideTheRecordsIgnored", {{-1, 1, 1, 1}, {20, 1, 1, 1}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Contacts, SlotWriterTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SlotWriterRecordsTest, SentRecordsFollowTheWrittenSlots) {
    Writer w;
    w.Write(0, 1, 10, 20);
    w.Write(1, 1, 30, 40);
    w.Write(0, 0, 10, 20);
    // The sent record keeps the release as 0 while the contact record is already back at -1, so
    // the two arrays differ here on purpose.
    EXPECT_EQ(w.sent[0].state, 0);
    EXPECT_EQ(w.sent[1].state, 1);
    EXPECT_EQ(w.sent[1].x, 30);
    EXPECT_EQ(w.records[0].state, -1);  // free again once its release is written
    EXPECT_EQ(w.lastUpdate, 0);
}

TEST(EventBatchTest, FlushesAtTheReportAtAnotherHandleAndWhenFull) {
    tagEventBatch batch{};
    RecordingEventSink sink{kOther, kMulti};
    writers::BatchEvent(batch, sink, kMulti, EV_ABS, ABS_X, 1);
    writers::BatchEvent(batch, sink, -1, EV_ABS, ABS_Y, 2);  // a device not made takes nothing
    writers::BatchEvent(batch, sink, kOther, EV_KEY, BTN_LEFT, 1);
    writers::BatchEvent(batch, sink, kOther, EV_SYN, SYN_REPORT, 0);
    EXPECT_EQ(sink.lines, (Lines{"M: X=1", "S: LEFT=1 SYN"}));
    sink.lines.clear();
    for (size_t i = 0; i < batch.Events.size() + 1; ++i) writers::BatchEvent(batch, sink, kMulti, EV_ABS, ABS_X, 3);
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(batch.Count, 1u);
}

}  // namespace
