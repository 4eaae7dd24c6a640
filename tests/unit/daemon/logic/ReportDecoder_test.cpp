// Touch reports alone: each report form against the contacts it hands on, the frame of report
// 6 over several reports, shifts, contact limits and short reports.
#include "ReportDecoder.h"

#include <gtest/gtest.h>

#include "DaemonTestKit.h"
#include "ShareMem.h"

namespace {

// Runs raw reports through DecodeTouchReport and compares the lines a recording sink collects with
// the expected ones. Each row of the table gives settings, a sequence of reports, the lines and
// the state the parallel frame is left in. One tagParallelFrame serves a whole row, so a report
// can complete or break what an earlier one began, and the order of reports matters. Two more
// tests take reads before they are decoded: one for skipping the report number, one for telling
// replies from touch reports.
constexpr tagDecoderSettings kUsb{0, 5, kDevInterfaceUSB, 0, {0, 0, 0, 0}};

tagDecoderSettings With(tagDecoderSettings s, int32_t series, uint8_t points = 5) {
    s.SeriesCode = series;
    s.SupportPoints = points;
    return s;
}
// The shifts stand in the order of reports 1, 2, 4 and 6, so a row can shift one form and leave
// the others at 0.
tagDecoderSettings Shifted(int8_t r1, int8_t r2, int8_t r4, int8_t r6) {
    return tagDecoderSettings{0, 5, kDevInterfaceUSB, 0, {r1, r2, r4, r6}};
}
tagDecoderSettings Serial(int32_t baud) { return tagDecoderSettings{0, 5, kDevInterfaceRS232, baud, {0, 0, 0, 0}}; }

struct DecoderCase {
    const char* name;
    tagDecoderSettings settings;
    std::vector<Bytes> reports;
    Lines out;
    // A row that leaves this out still makes a demand: after its last report no frame may be open.
    tagParallelFrame after = {0, 0};
};

class ReportDecoderTest : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(ReportDecoderTest, HandsOnExactly) {
    const DecoderCase& c = GetParam();
    tagParallelFrame frame{};
    Recorder sink;
    // The empty report of one row arrives with length 0 and a data pointer that may be null, so
    // the length has to be checked before a byte is read.
    for (const Bytes& r : c.reports) DecodeTouchReport(frame, c.settings, r.data(), static_cast<int>(r.size()), sink);
    EXPECT_EQ(sink.lines, c.out);
    EXPECT_EQ(frame.Announced, c.after.Announced);
    EXPECT_EQ(frame.HandedOn, c.after.HandedOn);
}

const DecoderCase kCases[] = {
    {"DigitizerShiftedByOne",
     Shifted(0, 1, 0, 0),
     {{0x02, 0x01, 0xA0, 0x0F, 0xE8, 0x03}},
     {"C 0 2000 500 1", "P 0 2000 500 1"}},
    {"ShiftWithoutMaximumCountsAsNone",
     Shifted(0, -1, 0, 0),
     {{0x02, 0x01, 0xA0, 0x0F, 0xE8, 0x03}},
     {"C 0 4000 1000 1", "P 0 4000 1000 1"}},
    {"MouseIdFromStatusNoCalibOnKnownSeries", With(kUsb, 3), {{0x01, 0x0C, 0x10, 0x00, 0x20, 0x00}}, {"P 3 16 32 0"}},
    {"MultitouchSeriesZeroCalibrates",
     kUsb,
     {Report({0x04, 0x05, 0x00, 0x04, 0x00, 0x02}, 64)},
     {"C 1 1024 512 1", "P 1 1024 512 1"}},
    {"ShorterThanLayoutDropped", kUsb, {{0x02, 0x01, 0xA0, 0x0F, 0xE8}, {0x06, 1}, {0x81, 1, 2, 3}, {}}, {}},
    {"ContactIdPastRecordsDropped", kUsb, {{0x01, 0x65, 0x10, 0x00, 0x20, 0x00}}, {}},
    {"OtherFirstBytesIgnored", kUsb, {{0x05, 1, 2, 3, 4, 5, 6}, {0x07, 1, 2, 3, 4, 5}, {0x7F, 1, 2, 3, 4, 5}}, {}},
    {"SerialFormOverUsbIdZero", kUsb, {{0x81, 0x0F, 0x7F, 0x08, 0x00, 'C'}}, {"C 0 2047 1024 1", "P 0 2047 1024 1"}},
    {"SerialAt57600IdFromLetter",
     Serial(57600),
     {{0x80, 0x01, 0x00, 0x02, 0x00, 'C'}},
     {"C 2 128 256 0", "P 2 128 256 0"}},
    {"SerialAt19200IdZero", Serial(19200), {{0x81, 0x00, 0x05, 0x00, 0x06, 'C'}}, {"C 0 5 6 1", "P 0 5 6 1"}},
    {"SerialIdPastRecordsDropped", Serial(57600), {{0x81, 0x00, 0x05, 0x00, 0x06, 'A' + 25}}, {}},
    {"SerialDigitizerReportNotCalibrated", Serial(19200), {{0x02, 0x01, 0x10, 0x00, 0x20, 0x00}}, {"P 0 16 32 1"}},
    {"Series11TwoContacts",
     With(kUsb, 11),
     {Report({0x04, 0x01, 0, 0, 0x02, 0x10, 0x00, 0x20, 0x00, 0x00, 0, 0, 0x03, 0x30, 0x00, 0x40, 0x00, 0x02}, 64)},
     {"P 2 16 32 1", "P 3 48 64 0"}},
    {"Series11OneContactUnlessCountTwo",
     With(kUsb, 11),
     {Report({0x04, 0x01, 0, 0, 0x02, 0x10, 0x00, 0x20, 0x00, 0x01, 0, 0, 0x03, 0x30, 0x00, 0x40, 0x00, 0x01}, 64)},
     {"P 2 16 32 1"}},
    {"ParallelSevenOfTenOverTwoReports",
     With(kUsb, 0, 10),
     {Parallel(7, FiveSlots(0)), Parallel(0, {Slot(1, 5, 500, 50), Slot(0, 6, 600, 50), Slot(1, 7, 1, 1)})},
     {"P 0 0 50 1", "P 1 100 50 1", "P 2 200 50 1", "P 3 300 50 1", "P 4 400 50 1", "P 5 500 50 1", "P 6 600 50 0"}},
    {"ParallelFrameOpenAfterItsFirstReport",
     With(kUsb, 0, 10),
     {Parallel(7, FiveSlots(0))},
     {"P 0 0 50 1", "P 1 100 50 1", "P 2 200 50 1", "P 3 300 50 1", "P 4 400 50 1"},
     {7, 5}},
    {"ParallelShiftedByReportSix", Shifted(0, 0, 0, 2), {Parallel(1, {Slot(1, 0, 4000, 2000)})}, {"P 0 1000 500 1"}},
    {"ParallelAnnouncingNoneOrTooManyDropped", kUsb, {Parallel(0, FiveSlots(0)), Parallel(6, FiveSlots(0))}, {}},
    {"ParallelSupportPointsAboveTwentyCountsAsTwenty", With(kUsb, 0, 30), {Parallel(21, FiveSlots(0))}, {}},
    {"ParallelNewFrameInsideFrameDropsAndCloses",
     With(kUsb, 0, 10),
     {Parallel(7, FiveSlots(0)), Parallel(2, {Slot(1, 0, 3, 3)}), Parallel(0, {Slot(1, 0, 4, 4)}),
      Parallel(1, {Slot(1, 1, 5, 5)})},
     {"P 0 0 50 1", "P 1 100 50 1", "P 2 200 50 1", "P 3 300 50 1", "P 4 400 50 1", "P 1 5 5 1"}},
    {"ParallelBadContactIdEndsFrame",
     kUsb,
     {Parallel(3, {Slot(1, 0, 1, 1), Slot(1, 5, 2, 2), Slot(1, 1, 3, 3)}), Parallel(0, {Slot(1, 1, 9, 9)})},
     {"P 0 1 1 1"}},
};

INSTANTIATE_TEST_SUITE_P(Reports, ReportDecoderTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReportNumberTest, OnlyALeadingZeroIsSkipped) {
    const struct {
        Bytes read;
        size_t skipped;
    } cases[] = {{{0x00, 0x02, 1}, 1}, {{0x02, 0x00}, 0}, {{0x00}, 1}, {{}, 0}, {{0x00, 0x00, 0x03}, 1}};
    for (const auto& c : cases) {
        const uint8_t* data = c.read.data();
        int count = static_cast<int>(c.read.size());
        SkipReportNumber(data, count);
        EXPECT_EQ(data, c.read.data() + c.skipped) << ToHex(c.read);
        EXPECT_EQ(count, static_cast<int>(c.read.size() - c.skipped)) << ToHex(c.read);
    }
}

TEST(UsbReadRouteTest, RepliesAndReportsApart) {
    FrameRecorder sink;
    for (const Bytes& read : std::vector<Bytes>{{0x03, 0x01, 'A'},
                                                {0x0A, 0x01, 'B'},
                                                {0x00, 0x03, 0x02},
                                                {0x02, 1, 2},
                                                {0x00, 0x02, 1},
                                                {0x00},
                                                {},
                                                {0x81, 0x03}}) {
        RouteUsbRead(read.data(), static_cast<int>(read.size()), sink);
    }
    EXPECT_EQ(sink.lines, (Lines{"C 030141", "C 0a0142", "C 0302", "P 020102", "P 0201", "P 8103"}));
}

}  // namespace
