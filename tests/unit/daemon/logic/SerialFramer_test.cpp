// The serial byte framing alone: reads of any size in, whole point and command frames out.
#include "SerialFramer.h"

#include <gtest/gtest.h>

#include "DaemonTestKit.h"

namespace {

// Feeds reads of raw serial bytes to FrameSerialBytes and compares the point frames (P) and
// command frames (C) that come out. The tagSerialFramer keeps an unfinished frame from one read to
// the next, so a stream needs one framer for all its reads, zeroed at the start. The table covers
// frame lengths and skipped bytes; the last test cuts one stream at every position.
struct FramerCase {
    const char* name;
    int32_t baud;
    std::vector<Bytes> reads;
    Lines frames;
};

class SerialFramerTest : public ::testing::TestWithParam<FramerCase> {};

TEST_P(SerialFramerTest, GivesWholeFrames) {
    const FramerCase& c = GetParam();
    tagSerialFramer framer{};
    FrameRecorder sink;
    for (const Bytes& read : c.reads)
        FrameSerialBytes(framer, c.baud, read.data(), static_cast<int>(read.size()), sink);
    EXPECT_EQ(sink.lines, c.frames);
}

// Length byte and real size are given apart, so that a row can pair 255 with 64 bytes. The filler
// equals its index, which puts a 0x0A at index 10 of a long command, where it must pass as
// payload.
Bytes Command(int lengthByte, size_t total) {
    Bytes f = {0x0A, static_cast<uint8_t>(lengthByte), 'Z'};
    for (size_t i = f.size(); i < total; ++i) f.push_back(static_cast<uint8_t>(i));
    return f;
}

const FramerCase kCases[] = {
    {"FiveBytePointsAt9600", 9600, {{0x81, 1, 2, 3, 4, 0x80, 5, 6, 7, 8}}, {"P 8101020304", "P 8005060708"}},
    {"SixBytePointsAt19200And57600", 57600, {{0x81, 1, 2, 3, 4, 'C'}}, {"P 8101020304" + ToHex({'C'})}},
    {"SixBytePointsAtAnUnknownRate", 0, {{0x81, 1, 2, 3, 4, 5, 0x81}}, {"P 810102030405"}},
    {"BytesBetweenFramesSkipped", 19200, {{0x00, 0x55, 0x7F, 0x0A, 0x01, 'A'}}, {"C 0a0141"}},
    {"FramesSplitOverReads",
     57600,
     {{0x55, 0x81, 0x00}, {0x05, 0x00}, {0x06, 'B', 0x0A, 0x02}, {'D', 'q'}},
     {"P 810005000642", "C 0a0244" + ToHex({'q'})}},
    {"PointFlagInsideCommandIsPayload", 19200, {{0x0A, 0x03, 'D', 0x81, 0x0A}}, {"C 0a034481" + ToHex({0x0A})}},
    {"HeaderInsidePointIsPayload", 19200, {{0x81, 0x0A, 0x0A, 0x00, 0x00, 0x00}}, {"P 810a0a000000"}},
    {"LengthSixtyOneIs63Bytes", 19200, {Command(61, 63)}, {"C " + ToHex(Command(61, 63))}},
    {"LengthAboveSixtyOneIs64Bytes",
     19200,
     {Command(62, 64), Command(255, 64), {0x0A, 0x01, 'A'}},
     {"C " + ToHex(Command(62, 64)), "C " + ToHex(Command(255, 64)), "C 0a0141"}},
    {"LengthZeroDroppedAndResynchronised", 19200, {{0x0A, 0x00, 0x0A, 0x01, 'A'}}, {"C 0a0141"}},
    {"UnfinishedFrameWaits", 19200, {{0x0A, 0x05, 1, 2}, {0x81}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Streams, SerialFramerTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every split of one stream into two reads gives the same frames as the whole stream.
TEST(SerialFramerSplitTest, AnySplitGivesTheSameFrames) {
    // Holds a stray byte, a point, a command with 81 and 0A as payload, a header of length zero
    // that is dropped, and a second point: three frames.
    const Bytes stream = {0x33, 0x81, 1, 2, 3, 4, 'A', 0x0A, 0x03, 'D', 0x81, 0x0A, 0x0A, 0x00, 0x80, 9, 9, 9, 9, 'B'};
    FrameRecorder whole;
    tagSerialFramer framer{};
    FrameSerialBytes(framer, 57600, stream.data(), static_cast<int>(stream.size()), whole);
    ASSERT_EQ(whole.lines.size(), 3u);
    // Both ends are included, so the first or the second read is empty once.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        FrameRecorder split;
        tagSerialFramer f{};
        FrameSerialBytes(f, 57600, stream.data(), static_cast<int>(cut), split);
        FrameSerialBytes(f, 57600, stream.data() + cut, static_cast<int>(stream.size() - cut), split);
        EXPECT_EQ(split.lines, whole.lines) << "cut at " << cut;
    }
}

}  // namespace
