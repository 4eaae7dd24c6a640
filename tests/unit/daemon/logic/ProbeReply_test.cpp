// The serial probe's challenge and reply parser over their own records: the challenge and answer
// from clock values, both derivations, and the judgement of each frame a port sends.
#include "ProbeReply.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DebugPrint.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the four bytes into a vector, which compares by content and prints its bytes when a check
// fails.
Bytes Of(const uint8_t (&bytes)[4]) { return Bytes(bytes, bytes + 4); }

// ---- the challenge ----

struct ChallengeCase {
    uint64_t clock;
    Bytes challenge;
    char command;
    Bytes answer;
};

// Worked out by hand from the derivations: challenge byte i = clock bits 7i..7i+6; '1' for an
// even first byte (key 1, the mask table), '2' for an odd one (key 2).
TEST(SerialChallenge, ClockGivesChallengeCommandAndAnswer) {
    // The rows cover each command with zero, single-bit and full challenges, and the last two
    // differ only in the high clock bits, so they must give identical results.
    const ChallengeCase cases[] = {
        {0x0000000, {0x00, 0x00, 0x00, 0x00}, '1', {0x35, 0x6B, 0x1E, 0x72}},
        {0x0000001, {0x01, 0x00, 0x00, 0x00}, '2', {0x14, 0x22, 0x33, 0x45}},
        {0x000007F, {0x7F, 0x00, 0x00, 0x00}, '2', {0x0E, 0x22, 0x33, 0x43}},
        {0x0000080, {0x00, 0x01, 0x00, 0x00}, '1', {0x6B, 0x6A, 0x1E, 0x72}},
        {0x75BCD15, {0x15, 0x1A, 0x6F, 0x3A}, '2', {0x0A, 0x5F, 0x1A, 0x07}},
        {0xFFFFFFF, {0x7F, 0x7F, 0x7F, 0x7F}, '2', {0x0D, 0x1E, 0x2F, 0x40}},
        {0x3FF3A6B, {0x6B, 0x74, 0x7C, 0x1F}, '2', {0x71, 0x7A, 0x1B, 0x0C}},
        // Clock bits above the 28 taken play no part.
        {0x19B69684600ull, {0x00, 0x0C, 0x21, 0x4B}, '1', {0x49, 0x12, 0x06, 0x39}},
        {0x19B69684600ull & 0xFFFFFFF, {0x00, 0x0C, 0x21, 0x4B}, '1', {0x49, 0x12, 0x06, 0x39}},
    };
    for (const ChallengeCase& c : cases) {
        // 0xEE has its top bit set and can't be a valid challenge or answer byte, so a byte that
        // MakeChallenge failed to write would show up.
        tagTK_Encription record{{0xEE, 0xEE, 0xEE, 0xEE}, {0xEE, 0xEE, 0xEE, 0xEE}};
        EXPECT_EQ(c.command, MakeChallenge(&record, c.clock)) << std::hex << c.clock;
        EXPECT_EQ(Of(record.Challenge), c.challenge) << std::hex << c.clock;
        EXPECT_EQ(Of(record.Answer), c.answer) << std::hex << c.clock;
    }
}

// The second member of the record is the challenge. Both derivations overwrite Answer and leave
// Challenge as it was, so they can run one after the other on the same record. The command '3'
// names neither of them and is refused.
TEST(SerialChallenge, BothKeysOfOneChallenge) {
    tagTK_Encription record{{}, {0x10, 0x20, 0x30, 0x40}};
    GenerateKey1(&record);
    EXPECT_EQ(Of(record.Answer), (Bytes{0x25, 0x4B, 0x2E, 0x32}));
    GenerateKey2(&record);
    EXPECT_EQ(Of(record.Answer), (Bytes{0x01, 0x32, 0x63, 0x14}));
    EXPECT_FALSE(AnswerChallenge('3', &record));
}

TEST(SerialChallenge, EveryChallengeAndAnswerIsSevenBit) {
    // 16384 clocks, spread by an odd multiplier. As it is odd, no two steps share the same low 28
    // bits, so each one makes a different challenge.
    for (uint64_t step = 0; step < (1u << 14); ++step) {
        tagTK_Encription record{};
        const char command = MakeChallenge(&record, step * 0x9E3779B1u);
        ASSERT_TRUE(command == '1' || command == '2');
        for (int i = 0; i < 4; ++i) {
            ASSERT_LT(record.Challenge[i], 0x80);
            ASSERT_LT(record.Answer[i], 0x80);
        }
    }
}

// ---- the reply parser ----

Bytes AnswerFrame(const uint8_t* answer, uint8_t length = 5) {
    return Bytes{0x0A, length, '1', answer[0], answer[1], answer[2], answer[3]};
}

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// m_State is kept between calls to Parse, so one frame can be fed in several reads. Tests that run
// a table call SetUp themselves to drop what the previous row left behind.
class ProbeParser : public ::testing::Test {
protected:
    void SetUp() override {
        DebugLevel = 0;
        m_State = tagProbeParsing{};
        // The first member is the expected answer, the second the challenge. They differ, so a
        // reply that matched the challenge instead would not pass.
        m_Record = tagTK_Encription{{0x11, 0x22, 0x33, 0x44}, {0x01, 0x02, 0x03, 0x04}};
    }
    int Parse(Bytes bytes) { return ParseProbeReply(m_State, m_Record, bytes.data(), static_cast<int>(bytes.size())); }

    tagProbeParsing m_State{};
    tagTK_Encription m_Record{};
};

struct ParseCase {
    const char* what;
    Bytes bytes;
    int result;
};

// A read can hold several frames, and a bad one doesn't end it: the wrong answer is followed by a
// loopback reply and the result is 1. Bytes before a 0x0A are skipped, and a length of 0 starts no
// frame, so the next 0x0A counts as a header again. The character alone can decide ('A'), or the
// bytes behind it do ('1' and '9').
TEST_F(ProbeParser, JudgesEachCompletedFrame) {
    const uint8_t right[4] = {0x11, 0x22, 0x33, 0x44};
    const uint8_t wrong[4] = {0x11, 0x22, 0x33, 0x45};
    Bytes wrongThenLoopback = AnswerFrame(wrong);
    Append(wrongThenLoopback, {0x0A, 0x01, 'A'});
    Bytes touchThenAnswer{0x81, 0x05, 0x10, 0x03, 0x20};  // the probe knows no touch reports
    Append(touchThenAnswer, AnswerFrame(right));
    const ParseCase cases[] = {
        {"right answer", AnswerFrame(right), 1},
        {"one answer byte wrong", AnswerFrame(wrong), 0},
        {"wrong answer, then a loopback reply in the same read", wrongThenLoopback, 1},
        {"length byte too short to hold the answer", AnswerFrame(right, 4), 0},
        {"right answer in a longer frame",
         [&] {
             Bytes b = AnswerFrame(right, 6);
             b.push_back(0);
             return b;
         }(),
         1},
        {"touch report bytes before the frame", touchThenAnswer, 1},
        {"loopback reply", {0x0A, 0x01, 'A'}, 1},
        {"boot firmware: byte 3 set", {0x0A, 0x04, '9', 0x04, 0x00, 0x00}, 1},
        {"boot firmware: byte 4 set", {0x0A, 0x04, '9', 0x00, 0x01, 0x00}, 1},
        {"IAP reply with bytes 3 and 4 zero", {0x0A, 0x04, '9', 0x00, 0x00, 0x07}, 0},
        {"other reply character", {0x0A, 0x01, 'D'}, 0},
        {"the challenge's own command character '2'", {0x0A, 0x05, '2', 0x11, 0x22, 0x33, 0x44}, 0},
        {"bytes without header", {0x01, 0x05, '1', 0x11, 0x22, 0x33, 0x44}, 0},
        {"length 0, then a good frame", {0x0A, 0x00, 0x0A, 0x01, 'A'}, 1},
    };
    for (const ParseCase& c : cases) {
        SetUp();
        EXPECT_EQ(c.result, Parse(c.bytes)) << c.what;
    }
}

TEST_F(ProbeParser, AnswerIsComparedWithTheRecordGiven) {
    const uint8_t right[4] = {0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(1, Parse(AnswerFrame(right)));
    m_Record.Answer[3] = 0x45;  // a new challenge expects another answer
    EXPECT_EQ(0, Parse(AnswerFrame(right)));
    // The earlier good judgement must not linger once a later frame is judged bad.
    EXPECT_EQ(0, m_State.Judgement);
}

TEST_F(ProbeParser, FrameSplitOverReadsIsContinued) {
    EXPECT_EQ(0, Parse({0x0A, 0x05}));
    EXPECT_EQ(0, Parse({'1', 0x11}));
    EXPECT_EQ(kProbeInFrame, m_State.State);
    // Header, length, '1' and 0x11 are stored, 4 of 7 bytes; the three in the next read complete
    // the frame.
    EXPECT_EQ(4, m_State.Count);
    EXPECT_EQ(1, Parse({0x22, 0x33, 0x44}));
    EXPECT_EQ(1, m_State.Judgement);
}

TEST_F(ProbeParser, GoodFrameEndsTheReadAndDropsTheRest) {
    EXPECT_EQ(1, Parse({0x0A, 0x01, 'A', 0x0A, 0x05}));
    EXPECT_EQ(kProbeWaitFrame, m_State.State);
    // Had the trailing 0x0A 0x05 been kept, these five bytes would have completed a correct answer
    // and given 1.
    EXPECT_EQ(0, Parse({'1', 0x11, 0x22, 0x33, 0x44}));  // the dropped header started nothing
}

TEST_F(ProbeParser, LongLengthBytesStopAtSixtyFourBytes) {
    // 0x3E is the largest length that fits, since 62 + 2 = 64. The longer ones are cut there too,
    // so each frame completes at byte 64, whatever it announced.
    for (int length : {0x3E, 0x3F, 0x7F, 0xFE, 0xFF}) {
        SetUp();
        Bytes stream{0x0A, static_cast<uint8_t>(length), 'A'};  // judged good once complete
        stream.resize(63, 0x55);
        EXPECT_EQ(0, Parse(stream)) << length;  // 63 bytes: one short of the cap
        ASSERT_LE(m_State.Count, kProbeFrameSize);
        EXPECT_EQ(1, Parse({0x55})) << length;
    }
    SetUp();
    Bytes flood{0x0A, 0xFF, 'D'};
    // The first 64 bytes are judged as an 'D' frame, which is not a good reply. The other 300
    // contain no 0x0A and are skipped until the loopback header.
    flood.resize(64 + 300, 0x55);
    Append(flood, {0x0A, 0x01, 'A'});
    EXPECT_EQ(1, Parse(flood));  // the next valid frame is found after the capped one
}

}  // namespace
