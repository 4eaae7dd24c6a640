// Controller reads in, contacts and front-end replies out: every touch-report form, the serial
// byte framing, long text replies and the hooks that keep a reply from the front end.
#include <gtest/gtest.h>

#include "ControllerLink.h"

namespace {

using Lines = std::vector<std::string>;

// ---- USB reads ----

struct UsbCase {
    const char* name;
    std::vector<Bytes> reads;
    Lines out;
    // In the digitizer, multitouch and serial-form cases, series 0 gives a "C" line ahead of each
    // "P" line; series 3 and 11 give "P" alone. The parallel cases have no "C" line even with
    // series 0.
    int32_t series = 0;
    // Right shifts for the coordinates, chosen by report form: index 1 serves reports that begin
    // with 0x02, index 3 the parallel ones. A shift of 2 turns 4000 into 1000, and -1 counts as no
    // shift.
    std::array<int8_t, 4> shift = {0, 0, 0, 0};
    // The most contacts a parallel frame may announce: with 5, a frame announcing 6 is dropped.
    // Values above 20 count as 20, so 21 is refused even with 30 here.
    uint8_t supportPoints = 5;
};

class UsbReadTest : public ::testing::TestWithParam<UsbCase> {};

TEST_P(UsbReadTest, HandsOnExactly) {
    const UsbCase& c = GetParam();
    ControllerLink link(kDevInterfaceUSB);
    // Series, shifts and contact limit are set before the first read, since decoding depends on
    // them.
    link.device->m_Controller.SeriesCode = c.series;
    for (int i = 0; i < 4; ++i) link.device->m_Descriptor.ResolutionShift[i] = c.shift[i];
    link.device->SupportPoints = c.supportPoints;
    // All reads of a case go through one device, so a frame or long reply begun in one read can be
    // continued or broken by the next.
    link.FeedAll(c.reads);
    EXPECT_EQ(link.recorder.Take(), c.out);
}

// Coordinates come low byte first: A0 0F is 4000, shifted by one 2000. In the mouse form the
// status byte holds the id above its two low bits, so 0x0C is id 3 released and 0x65 is id 25,
// which is dropped. A parallel frame of seven takes five contacts from its first report and two
// from the next, which announces 0; the third slot there is left over and ignored.
const UsbCase kUsbCases[] = {
    {"Digitizer_ShiftedByOne",
     {{0x02, 0x01, 0xA0, 0x0F, 0xE8, 0x03}},
     {"C 0 2000 500 1", "P 0 2000 500 1"},
     0,
     {0, 1, 0, 0}},
    {"Mouse_IdFromStatus_NoCalibOnKnownSeries", {{0x01, 0x0C, 0x10, 0x00, 0x20, 0x00}}, {"P 3 16 32 0"}, 3},
    {"Multitouch_SeriesZeroCalibrates",
     {Report({0x04, 0x05, 0x00, 0x04, 0x00, 0x02}, 64)},
     {"C 1 1024 512 1", "P 1 1024 512 1"}},
    {"LeadingZeroDropped", {{0x00, 0x02, 0x01, 0x10, 0x00, 0x20, 0x00}}, {"C 0 16 32 1", "P 0 16 32 1"}},
    {"ShiftWithoutMaximumCountsAsNone",
     {{0x02, 0x01, 0xA0, 0x0F, 0xE8, 0x03}},
     {"C 0 4000 1000 1", "P 0 4000 1000 1"},
     0,
     {0, -1, 0, 0}},
    {"ShorterThanLayoutDropped", {{0x02, 0x01, 0xA0, 0x0F, 0xE8}}, {}},
    {"ContactIdPastRecordsDropped", {{0x01, 0x65, 0x10, 0x00, 0x20, 0x00}}, {}},  // id 25
    {"OtherFirstBytesIgnored",
     {{0x05, 1, 2, 3, 4, 5, 6}, {0x07, 1, 2, 3, 4, 5}, {0x0B, 1, 2, 3, 4, 5}, {0x7F, 1, 2, 3, 4, 5}},
     {}},
    {"SerialFormOverUsb_IdZero", {{0x81, 0x0F, 0x7F, 0x08, 0x00, 'C'}}, {"C 0 2047 1024 1", "P 0 2047 1024 1"}},
    {"Series11_TwoContacts",
     {Report({0x04, 0x01, 0, 0, 0x02, 0x10, 0x00, 0x20, 0x00, 0x00, 0, 0, 0x03, 0x30, 0x00, 0x40, 0x00, 0x02}, 64)},
     {"P 2 16 32 1", "P 3 48 64 0"},
     11},
    {"Series11_OneContactUnlessCountTwo",
     {Report({0x04, 0x01, 0, 0, 0x02, 0x10, 0x00, 0x20, 0x00, 0x01, 0, 0, 0x03, 0x30, 0x00, 0x40, 0x00, 0x01}, 64)},
     {"P 2 16 32 1"},
     11},
    {"Parallel_SevenOfTenOverTwoReports",
     {Parallel(7, FiveSlots(0)), Parallel(0, {Slot(1, 5, 500, 50), Slot(0, 6, 600, 50), Slot(1, 7, 1, 1)})},
     {"P 0 0 50 1", "P 1 100 50 1", "P 2 200 50 1", "P 3 300 50 1", "P 4 400 50 1", "P 5 500 50 1", "P 6 600 50 0"},
     0,
     {0, 0, 0, 0},
     10},
    {"Parallel_ShiftedByReportSix", {Parallel(1, {Slot(1, 0, 4000, 2000)})}, {"P 0 1000 500 1"}, 0, {0, 0, 0, 2}},
    {"Parallel_AnnouncingNoneOrTooManyDropped", {Parallel(0, FiveSlots(0)), Parallel(6, FiveSlots(0))}, {}},
    {"Parallel_SupportPointsAboveTwentyCountsAsTwenty", {Parallel(21, FiveSlots(0))}, {}, 0, {0, 0, 0, 0}, 30},
    {"Parallel_NewFrameInsideFrameDropsAndCloses",
     {Parallel(7, FiveSlots(0)), Parallel(2, {Slot(1, 0, 3, 3)}), Parallel(0, {Slot(1, 0, 4, 4)}),
      Parallel(1, {Slot(1, 1, 5, 5)})},
     {"P 0 0 50 1", "P 1 100 50 1", "P 2 200 50 1", "P 3 300 50 1", "P 4 400 50 1", "P 1 5 5 1"},
     0,
     {0, 0, 0, 0},
     10},
    {"Parallel_BadContactIdEndsFrame",
     {Parallel(3, {Slot(1, 0, 1, 1), Slot(1, 5, 2, 2), Slot(1, 1, 3, 3)}), Parallel(0, {Slot(1, 1, 9, 9)})},
     {"P 0 1 1 1"}},
    {"ShortReplyGoesToFrontEndAsWholeRead",
     {Report({0x03, 0x05, 'X', 0x01, 0x02, 0x03, 0x04}, 64)},
     {"A " + ToHex(Report({0x03, 0x05, 'X', 0x01, 0x02, 0x03, 0x04}, 64))}},
    {"LongTextReplyAssembledOnce",
     {Report({0x03, 0x04, 'D', 0x07, 0xc1, 0xc2}, 64), Report({0x03, 0x04, 0x00, 0xc3, 0xc4, 0xc5}, 64),
      Report({0x03, 0x03, 0x00, 0xc6, 0xc7}, 64)},
     {"A 030844c1c2c3c4c5c6c7"}},
    {"LongReplyBrokenByOtherReportDropped",
     {Report({0x03, 0x04, 'E', 0x07, 'a', 'b'}, 64), Report({0x03, 0x04, 'X', 1, 2, 3}, 64),
      Report({0x03, 0x02, 'F', 0x00}, 64)},
     {"A 030146"}},
};

INSTANTIATE_TEST_SUITE_P(Reports, UsbReadTest, ::testing::ValuesIn(kUsbCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Lengths a long reply cannot have, then a good reply: nothing is written past the reply
// buffer (the sanitizer build checks) and the good one is taken whole.
TEST(LongReplyTest, HostileLengthsThenGoodFrame) {
    ControllerLink link(kDevInterfaceUSB);
    for (int total : {125, 126, 127, 200, 255, 0}) {
        link.Feed(Report({0x03, 0x04, 'D', static_cast<uint8_t>(total), 'x', 'y'}, 64));
        // Forty continuations of three bytes add 120 bytes to the two already sent. The link is
        // shared by all lengths, so what one leaves behind would meet the next.
        for (int i = 0; i < 40; ++i) link.Feed(Report({0x03, 0x04, 0x00, 'p', 'q', 'r'}, 64));
        // A continuation without bytes ends a long reply still under way, so the next length
        // starts fresh.
        link.Feed(Report({0x03, 0x00, 0x00}, 64));
    }
    // Whatever the refused lengths handed on is thrown away; only the good reply is compared.
    link.recorder.Take();
    // Three bytes are announced, two come here and one in the continuation. The assembled reply
    // has length 4, the command letter plus the three.
    link.Feed(Report({0x03, 0x04, 'D', 0x03, '1', '2'}, 64));
    link.Feed(Report({0x03, 0x02, 0x00, '3'}, 64));
    EXPECT_EQ(link.recorder.Take(), Lines{"A 0304443132" + ToHex({'3'})});
}

TEST(LongReplyTest, ContinuationWithoutBytesRefused) {
    ControllerLink link(kDevInterfaceUSB);
    // Five bytes are announced and two arrive, so the reply is still open when the empty
    // continuation comes. The later continuation then counts as an ordinary short reply and is
    // handed on as the whole read.
    link.Feed(Report({0x03, 0x04, 'D', 0x05, 'a', 'b'}, 64));
    link.Feed(Report({0x03, 0x00, 0x00}, 64));
    link.Feed(Report({0x03, 0x04, 0x00, 'c', 'd', 'e'}, 64));  // no long reply under way now
    EXPECT_EQ(link.recorder.Take(), Lines{"A " + ToHex(Report({0x03, 0x04, 0x00, 'c', 'd', 'e'}, 64))});
}

// ---- Hooks ----

struct HookCase {
    const char* name;
    // A hook is a command and a sub-command, where -1 accepts any sub-command and an empty hook is
    // unregistered.
    tagReplyHook signal, self;
    Bytes reply;
    // The two results are separate: a reply caught by SignalHook is kept from the front end
    // without being marked as arrived, while one caught by SelfHook is marked.
    bool toApp, arrived;
};

class HookTest : public ::testing::TestWithParam<HookCase> {};

TEST_P(HookTest, RoutesReply) {
    const HookCase& c = GetParam();
    ControllerLink link(kDevInterfaceRS232, 19200);
    link.device->m_Hooks.SignalHook = c.signal;
    link.device->m_Hooks.SelfHook = c.self;
    link.Feed(c.reply);
    // Only whether something reached the front end is checked here, not its bytes.
    EXPECT_EQ(!link.recorder.Take().empty(), c.toApp);
    EXPECT_EQ(link.device->m_Hooks.bReplyArrived, c.arrived ? 1 : 0);
}

// With 'A' in both hooks SignalHook wins, so bReplyArrived stays 0. A reply whose command is 0
// still reaches the front end although the empty hooks hold zeros.
INSTANTIATE_TEST_SUITE_P(
    Hooks, HookTest,
    ::testing::Values(HookCase{"SelfAnySubCommand", {}, {'D', -1}, {0x0A, 0x02, 'D', 'x'}, false, true},
                      HookCase{"SelfSubCommandMatches", {}, {'C', 7}, {0x0A, 0x04, 'C', 7, 1, 2}, false, true},
                      HookCase{"SelfSubCommandDiffers", {}, {'C', 7}, {0x0A, 0x04, 'C', 8, 1, 2}, true, false},
                      HookCase{"SignalFirst_SelfNotMarked", {'A', -1}, {'A', -1}, {0x0A, 0x01, 'A'}, false, false},
                      HookCase{"UnregisteredMatchesNothing", {}, {}, {0x0A, 0x02, 0x00, 0x00}, true, false},
                      HookCase{"UsbHeaderOnSerialLineDropped", {}, {'D', -1}, {0x03, 0x02, 'D', 'x'}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Serial bytes ----

struct SerialCase {
    const char* name;
    // The speed selects the point frame: five bytes at 9600, six at 19200 and 57600. Only 57600
    // takes the id from the sixth byte, so 'C' gives contact 2 there and contact 0 at 19200.
    int32_t baud;
    std::vector<Bytes> reads;
    Lines out;
};

class SerialReadTest : public ::testing::TestWithParam<SerialCase> {};

TEST_P(SerialReadTest, FramesAndDecodes) {
    const SerialCase& c = GetParam();
    ControllerLink link(kDevInterfaceRS232, c.baud);
    link.FeedAll(c.reads);
    EXPECT_EQ(link.recorder.Take(), c.out);
}

// The length byte and the real size are separate, so a frame can claim more than it holds. Filler
// bytes equal their own index, which makes a lost or shifted byte visible.
Bytes CommandFrame(int lengthByte, size_t total) {
    Bytes f = {0x0A, static_cast<uint8_t>(lengthByte), 'Z'};
    for (size_t i = f.size(); i < total; ++i) f.push_back(static_cast<uint8_t>(i));
    return f;
}

// A coordinate is two bytes of seven bits, high part first: 0F 7F is 15 * 128 + 127 = 2047. Header
// values inside a frame are plain data, so 0A 0A in a point frame is 1290. A command frame is its
// length byte plus two, at most 64 bytes: 61 gives 63, while 62 and 255 both give 64. The short
// command sent after the longest frames shows that framing picks up again right behind them.
const SerialCase kSerialCases[] = {
    {"FiveBytesAt9600_IdZero",
     9600,
     {{0x81, 0x0F, 0x7F, 0x00, 0x01, 0x81, 0x00, 0x01, 0x00, 0x02}},
     {"C 0 2047 1 1", "P 0 2047 1 1", "C 0 1 2 1", "P 0 1 2 1"}},
    {"SixBytesAt57600_IdFromLetter", 57600, {{0x80, 0x01, 0x00, 0x02, 0x00, 'C'}}, {"C 2 128 256 0", "P 2 128 256 0"}},
    {"SixBytesAt19200_IdZero", 19200, {{0x81, 0x00, 0x05, 0x00, 0x06, 'C'}}, {"C 0 5 6 1", "P 0 5 6 1"}},
    {"IdPastRecordsDropped", 57600, {{0x81, 0x00, 0x05, 0x00, 0x06, 'A' + 25}}, {}},
    {"FramesSplitOverReads",
     57600,
     {{0x55, 0x81, 0x00}, {0x05, 0x00}, {0x06, 'B', 0x0A, 0x02}, {'D', 'q'}},
     {"C 1 5 6 1", "P 1 5 6 1", "A 0a0244" + ToHex({'q'})}},
    {"PointFlagBytesInsideCommandFrame", 19200, {{0x0A, 0x03, 'D', 0x81, 0x0A}}, {"A 0a034481" + ToHex({0x0A})}},
    {"CommandBytesInsidePointFrame", 19200, {{0x81, 0x0A, 0x0A, 0x00, 0x00, 0x00}}, {"C 0 1290 0 1", "P 0 1290 0 1"}},
    {"LengthSixtyOneIs63Bytes", 19200, {CommandFrame(61, 63)}, {"A " + ToHex(CommandFrame(61, 63))}},
    {"LengthSixtyTwoIs64Bytes",
     19200,
     {CommandFrame(62, 64), {0x0A, 0x01, 'A'}},
     {"A " + ToHex(CommandFrame(62, 64)), "A 0a0141"}},
    {"Length255Is64Bytes",
     19200,
     {CommandFrame(255, 64), {0x0A, 0x01, 'A'}},
     {"A " + ToHex(CommandFrame(255, 64)), "A 0a0141"}},
    {"LengthZeroResynchronises", 19200, {{0x0A, 0x00, 0x0A, 0x01, 'A'}}, {"A 0a0141"}},
};

INSTANTIATE_TEST_SUITE_P(Streams, SerialReadTest, ::testing::ValuesIn(kSerialCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
