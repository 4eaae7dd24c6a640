// The descriptor scan, the series table, and the command set against a scripted controller:
// the exact frames written and what each reply makes of the device's fields.
#include <gtest/gtest.h>
#include <linux/hidraw.h>

#include <cstring>
#include <map>

#include "ControllerLink.h"
#include "EEPROMImage.h"

namespace {

using Lines = std::vector<std::string>;

// ---- Descriptor scan ----

// Report ID item, the Generic Desktop page and a two-byte logical maximum.
Bytes Pointer(uint8_t id, int maximum) {
    return {0x85,
            id,
            0x05,
            0x01,
            0x09,
            0x30,
            0x15,
            0x00,
            0x26,
            static_cast<uint8_t>(maximum),
            static_cast<uint8_t>(maximum >> 8),
            0x75,
            0x10,
            0x95,
            0x01,
            0x81,
            0x02};
}
const Bytes kVendor = {0x06, 0x00, 0xff, 0x09, 0x01, 0x85, 0x03, 0x75, 0x08, 0x95, 0x3f, 0x81, 0x02};
const Bytes kFeature = {0x85, 0x05, 0x09, 0x02, 0x75, 0x08, 0x95, 0x02, 0xb1, 0x02};

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct DescriptorCase {
    const char* name;
    Bytes descriptor;
    int vendor, feature;
    // The shift is the number of halvings that bring the logical maximum down to 2047 or less:
    // 8191 needs 2, and 3071 needs 1, since 3071 >> 1 is 1535. -1 stands for a report ID that was
    // seen without a usable maximum, 0 also for a report that does not occur.
    std::array<int, 4> shift;  // reports 1, 2, 4, 6
};

class DescriptorTest : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(DescriptorTest, FlagsAndShifts) {
    const DescriptorCase& c = GetParam();
    ControllerLink link(kDevInterfaceUSB);
    hidraw_report_descriptor d{};
    // The scan's end comes from size, not from the zeroed rest of the buffer; the rows that stop
    // in the middle of an item depend on it.
    d.size = static_cast<uint32_t>(c.descriptor.size());
    std::memcpy(d.value, c.descriptor.data(), c.descriptor.size());
    link.device->ScanDescriptor(d);
    EXPECT_EQ(link.device->m_Descriptor.bVendorReport, c.vendor);
    EXPECT_EQ(link.device->m_Descriptor.bSetFeature, c.feature);
    const int8_t* s = link.device->m_Descriptor.ResolutionShift;
    // Widened from int8_t to int, so a failure prints numbers instead of characters.
    EXPECT_EQ((std::array<int, 4>{s[0], s[1], s[2], s[3]}), c.shift);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, DescriptorTest,
    ::testing::Values(
        DescriptorCase{"Reports2_3_5", Join({Pointer(2, 4095), kVendor, kFeature}), 1, 1, {0, 1, 0, 0}},
        DescriptorCase{"Max2047", Pointer(1, 2047), 0, 0, {0, 0, 0, 0}},
        DescriptorCase{"Max3071RoundsUp", Pointer(4, 3071), 0, 0, {0, 0, 1, 0}},
        DescriptorCase{"Max8191", Pointer(6, 8191), 0, 0, {0, 0, 0, 2}},
        DescriptorCase{"Max32767", Pointer(2, 32767), 0, 0, {0, 4, 0, 0}},
        DescriptorCase{"Max65535", Pointer(2, 65535), 0, 0, {0, 5, 0, 0}},
        // The maximum may come from a later collection, past other report IDs.
        DescriptorCase{"MaximumOfLaterReport", Join({{0x85, 0x01, 0xc0}, Pointer(2, 8191)}), 0, 0, {2, 2, 0, 0}},
        DescriptorCase{"NoDesktopPage", {0x85, 0x02, 0x26, 0xff, 0x0f, 0xc0}, 0, 0, {0, -1, 0, 0}},
        DescriptorCase{"MaximumCutByEnd", {0x85, 0x02, 0x05, 0x01, 0x26, 0xff}, 0, 0, {0, -1, 0, 0}},
        DescriptorCase{"NoReportIds", {0x05, 0x01, 0x09, 0x02, 0xa1, 0x01, 0xc0}, 0, 0, {0, 0, 0, 0}},
        DescriptorCase{"ReportIdAsLastByte", {0x05, 0x01, 0x85}, 0, 0, {0, 0, 0, 0}},
        DescriptorCase{"LastOccurrenceWins", Join({Pointer(2, 4095), Pointer(2, 65535)}), 0, 0, {0, 5, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Series ----

struct SeriesCase {
    const char* type;
    const char* model;
    // 0 is the result when no row of the table matches.
    int code;
};

class SeriesTest : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(SeriesTest, FirstMatchingRow) {
    // The function takes the model first, while the cases list the type first.
    EXPECT_EQ(CDeviceObject::AllocateSeries(GetParam().model, GetParam().type), GetParam().code)
        << GetParam().type << " / " << GetParam().model;
}

INSTANTIATE_TEST_SUITE_P(Table, SeriesTest,
                         ::testing::Values(SeriesCase{"xKELx", "aK4173b", 2}, SeriesCase{"W", "NDV6130", 3},
                                           SeriesCase{"TQL1", "TQLLENO2", 4}, SeriesCase{"R", "TKR-3650R", 4},
                                           SeriesCase{"WSQKL5140", "WSQKL5140", 5},
                                           SeriesCase{"WSQ3650", "xWSQ3650", 6}, SeriesCase{"Dunma", "Dunma", 7},
                                           SeriesCase{"QOR", "QOR", 8}, SeriesCase{"NWP", "NWP590F", 11},
                                           SeriesCase{"NWP", "NWP590D", 11}, SeriesCase{"NWP", "NWP580", 10},
                                           SeriesCase{"PCAP3150", "PCAP", 12}, SeriesCase{"IAP_BFW_31", "anything", 12},
                                           SeriesCase{"sedra3650", "sedraX", 13}, SeriesCase{"SEDRA3650", "PCAP", 13},
                                           SeriesCase{"SEDRA36500", "SEDRA", 0}, SeriesCase{"SEDRA3650", "XSEDRA", 0},
                                           SeriesCase{"PCAP3850", "P3850", 14},
                                           // Case matters everywhere but in the equality row.
                                           SeriesCase{"kel", "K4173", 0}, SeriesCase{"QOR", "qor", 0},
                                           // The earlier row wins: "W" and "NDV6130" hold for the WSQ row too.
                                           SeriesCase{"WSQ3650", "WSQ3650NDV6130", 3},
                                           SeriesCase{"UNKNOWN", "UNKNOWN", 0}, SeriesCase{"", "", 0}));

// ---- Commands ----

// A controller that knows its texts, EEPROM and right-click format, like the guest simulator.
struct FakeController {
    // Replies are worked out from the command alone, so the object can serve any order of queries
    // and retries. Tests change its fields before handing it to Start.
    std::string version = "FW1.2.3", model = "NWP590F", type = "NWP";
    uint16_t eeprom[64] = {};
    bool silentText = false, silentRCLK = false;
    uint8_t header = kCmdHeaderUSB;
    size_t reportSize = 64;

    FakeController() {
        // The last word is a 16-bit sum over the other 63, starting at 0x55. With words of i * 7
        // that is 85 + 13671 = 13756.
        uint16_t sum = 0x55;
        for (int i = 0; i < 63; ++i) sum = static_cast<uint16_t>(sum + (eeprom[i] = static_cast<uint16_t>(i * 7)));
        eeprom[63] = sum;
    }
    Bytes Out(Bytes b) const { return header == kCmdHeaderUSB ? Report(b, reportSize) : b; }
    std::vector<Bytes> Text(uint8_t c, const std::string& t) const {
        // No frame at all, which the device sees as an unanswered query.
        if (silentText) return {};
        if (header != kCmdHeaderUSB) {
            // A serial text fits one frame, whose length byte counts the command letter and the
            // text: 8 for "FW1.2.3".
            Bytes r = {header, static_cast<uint8_t>(t.size() + 1), c};
            r.insert(r.end(), t.begin(), t.end());
            return {r};
        }
        std::vector<Bytes> out;
        // Over USB the text is split. The first frame carries the full text length and up to two
        // characters; each later one has 0 in place of the command letter and up to three.
        // "FW1.2.3" thus arrives as "FW", "1.2" and ".3".
        Bytes first = {header, static_cast<uint8_t>(2 + std::min<size_t>(t.size(), 2)), c,
                       static_cast<uint8_t>(t.size())};
        first.insert(first.end(), t.begin(), t.begin() + std::min<size_t>(t.size(), 2));
        out.push_back(Out(first));
        // Texts of two characters or fewer, the empty one included, never enter this loop.
        for (size_t at = 2; at < t.size(); at += 3) {
            Bytes more = {header, static_cast<uint8_t>(1 + std::min<size_t>(t.size() - at, 3)), 0};
            more.insert(more.end(), t.begin() + at, t.begin() + std::min(t.size(), at + 3));
            out.push_back(Out(more));
        }
        return out;
    }
    std::vector<Bytes> operator()(Bytes cmd) const {
        // Drops the extra leading zero sent when bytesShift is 1, so one switch serves both forms.
        // A USB header is never 0, so no real header is lost.
        if (header == kCmdHeaderUSB && !cmd.empty() && cmd[0] == 0) cmd.erase(cmd.begin());
        if (cmd.size() < 3 || cmd[0] != header) return {};
        switch (cmd[2]) {
            case 'D': return Text('D', version);
            case 'E': return Text('E', model);
            case 'F': return Text('F', type);
            case 'C': {
                // The mask keeps any index within the 64 words. The word goes out low byte first:
                // word 5 is 35, sent as 23 00.
                const uint16_t w = eeprom[cmd[3] & 63];
                return {Out({header, 4, 'C', cmd[3], static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)})};
            }
            case '9': return {Out({header, 4, '9', 4, 0, 0})};
            case '5':
                if (silentRCLK) return {};
                // The format query is answered under the letter '3'. In 0x82 the high bit is the
                // control flag and the rest the id 2; 0x09 is the count, as the serial test reads
                // them back.
                return {Out({header, 4, '3', 7, 0x82, 0x09})};
            case '4': return {Out({header, 4, '3', 7, 0, 0})};
            case 'A': return {Out({header, 1, 'A'})};
            default: return {};
        }
    }
};

class CommandTest : public ::testing::Test {
protected:
    // Builds a new link and device each time, so settings on Dev() must come after this call.
    void Start(const FakeController& fake, uint8_t interface = kDevInterfaceUSB) {
        link_.reset(new ControllerLink(interface, interface == kDevInterfaceUSB ? 0 : 19200));
        link_->Answer(fake);
    }
    CDeviceObject& Dev() { return *link_->device; }
    std::unique_ptr<ControllerLink> link_;
};

TEST_F(CommandTest, ControllerInfoFromLongTexts) {
    Start(FakeController{});
    Dev().DevGetControllerInfo();
    EXPECT_STREQ(Dev().m_Controller.FWVersion, "FW1.2.3");
    EXPECT_STREQ(Dev().m_Controller.ModelName, "NWP590F");
    EXPECT_STREQ(Dev().m_Controller.TypeName, "NWP");
    EXPECT_EQ(Dev().m_Controller.SeriesCode, 11);
    // The three queries go out in the order version, model, type: 44, 45 and 46 are the letters D,
    // E and F.
    EXPECT_EQ(link_->Commands(), (Lines{"030144000000", "030145000000", "030146000000"}));
}

TEST_F(CommandTest, OldKernelZeroByteInFrontOfEveryCommand) {
    // Every frame gains a 00 in front, so 030144000000 becomes 00030144000000. The feature report
    // from SetFeature is shifted the same way.
    bytesShift = 1;
    Start(FakeController{});
    Dev().DevGetControllerInfo();
    Dev().SetFeature();
    EXPECT_STREQ(Dev().m_Controller.TypeName, "NWP");
    EXPECT_EQ(link_->Commands(4), (Lines{"00030144000000", "00030145000000", "00030146000000", "00050200000000"}));
}

TEST_F(CommandTest, SerialFramesExactLength) {
    FakeController fake;
    fake.header = kCmdHeaderRS232;
    Start(fake, kDevInterfaceRS232);
    unsigned short word = 0;
    unsigned char id = 0, control = 0, count = 0;
    EXPECT_EQ(Dev().GetFWVersion(Dev().m_Controller.FWVersion), 0);
    EXPECT_EQ(Dev().GetEEPROMData(5, &word), 0);
    EXPECT_EQ(Dev().GetRCLKFormat(&id, &control, &count), 0);
    // Writes back the id and count just read with the control flag at 0, which is why the last
    // frame holds 02 where the reply had 82.
    EXPECT_EQ(Dev().SetRCLKFormat(id, 0, count), 0);
    EXPECT_STREQ(Dev().m_Controller.FWVersion, "FW1.2.3");
    EXPECT_EQ(word, 35);
    EXPECT_EQ((std::array<int, 3>{id, control, count}), (std::array<int, 3>{2, 1, 9}));
    // Serial frames end after their last byte, while the USB form of the same version query is
    // padded with zeros.
    EXPECT_EQ(link_->Commands(), (Lines{"0a0144", "0a024305", "0a043507ff00", "0a0434070209"}));
}

TEST_F(CommandTest, TextsCutAndTerminated) {
    FakeController fake;
    fake.version = std::string(100, 'v');  // 103 bytes assembled: fits the reply buffer
    fake.model = "";
    Start(fake);
    char text[kDeviceTextSize];
    // Filled with a visible character, so a text that is not terminated would run on and fail the
    // comparison.
    std::memset(text, 'z', sizeof text);
    EXPECT_EQ(Dev().GetFWVersion(text), 0);
    EXPECT_EQ(std::string(text), std::string(63, 'v'));
    EXPECT_EQ(Dev().GetModelName(text), 0);  // length byte 1: an empty text
    EXPECT_STREQ(text, "");
}

TEST_F(CommandTest, UnansweredFirmwareQueryGivesUnknown) {
    FakeController fake;
    fake.silentText = true;
    Start(fake);
    Dev().DevGetControllerInfo();
    EXPECT_STREQ(Dev().m_Controller.FWVersion, "UNKNOWN");
    EXPECT_STREQ(Dev().m_Controller.ModelName, "UNKNOWN");
    EXPECT_STREQ(Dev().m_Controller.TypeName, "UNKNOWN");
    EXPECT_EQ(Dev().m_Controller.SeriesCode, 0);
    // The same query is tried four times, then the whole lookup ends with all three texts set to
    // UNKNOWN.
    EXPECT_EQ(link_->Commands(), Lines(4, "030144000000"));  // no model or type query
}

TEST_F(CommandTest, EEPROMImageWithSumWord) {
    Start(FakeController{});
    unsigned short image[64] = {};
    EXPECT_EQ(Dev().GetEEPROM(image), 0);
    FakeController fake;
    EXPECT_EQ(std::memcmp(image, fake.eeprom, sizeof image), 0);
    Lines want;
    for (int i = 0; i < 64; ++i) want.push_back("030243" + ToHex({static_cast<uint8_t>(i)}) + "0000");
    EXPECT_EQ(link_->Commands(), want);
}

TEST_F(CommandTest, EEPROMSumOneOffFailsButKeepsWords) {
    FakeController fake;
    // The words themselves arrive correctly, so only the sum comparison can cause the failure. The
    // caller's image is filled all the same, and the return value alone tells that it does not add
    // up.
    ++fake.eeprom[63];
    Start(fake);
    unsigned short image[64] = {};
    EXPECT_EQ(Dev().GetEEPROM(image), -1);
    EXPECT_EQ(std::memcmp(image, fake.eeprom, sizeof image), 0);
}

TEST_F(CommandTest, RightClickSwitchedOffWithControllerFormat) {
    Start(FakeController{});
    EXPECT_EQ(Dev().DisableRCLKFunction(), 0);
    // The format is queried first because the setting has to repeat the controller's own id 2 and
    // count 9; only the control bit of 82 is cleared, giving 02.
    EXPECT_EQ(link_->Commands(), (Lines{"03043507ff00", "030434070209"}));
}

TEST_F(CommandTest, RightClickOfSeries2FromEEPROMWord57) {
    FakeController fake;
    // Changing this word leaves the sum word out of date, which does not matter here because a
    // single word is read and no sum is formed.
    fake.eeprom[57] = 0x1234;
    Start(fake);
    Dev().m_Controller.SeriesCode = 2;
    EXPECT_EQ(Dev().DisableRCLKFunction(), 0);
    // Series 2 sends no format query (35). It reads word 57, hex 39, and the setting then carries
    // id 4 and count 0.
    EXPECT_EQ(link_->Commands(), (Lines{"030243390000", "030434070400"}));
}

TEST_F(CommandTest, NoRightClickFormatNoSetting) {
    FakeController fake;
    fake.silentRCLK = true;
    Start(fake);
    EXPECT_EQ(Dev().DisableRCLKFunction(), -1);
    // Four tries of the query and no 34 frame: without the controller's format nothing is written.
    EXPECT_EQ(link_->Commands(), Lines(4, "03043507ff00"));
}

TEST_F(CommandTest, InvalidPortWritesNothing) {
    Start(FakeController{});
    const int fd = Dev().m_Port_fd;
    // Descriptor 0 counts as no port, so each call must fail before it writes. The real descriptor
    // is put back before the link is asked what it received.
    Dev().m_Port_fd = 0;
    unsigned short word = 0;
    EXPECT_EQ(Dev().GetEEPROMData(1, &word), -1);
    EXPECT_EQ(Dev().SetFeature(), -1);
    EXPECT_EQ(Dev().SetLoopback(), -1);
    Dev().m_Port_fd = fd;
    EXPECT_TRUE(link_->Commands().empty());
}

// ---- IAP query ----

struct IapCase {
    const char* name;
    std::vector<Bytes> reply;
    int ret;
    uint8_t iap;
    // Only the boot firmware reply sets a series, 20; the other rows leave it at 0.
    int32_t series;
};

class IapTest : public ::testing::TestWithParam<IapCase> {};

TEST_P(IapTest, JudgesReply) {
    const IapCase& c = GetParam();
    ControllerLink link(kDevInterfaceUSB);
    // Preset to a value that no row expects, so kIapFirmware must come from the query itself, even
    // when the controller stays silent.
    link.device->m_Controller.IAPType = kIapNone;
    link.Answer([&c](const Bytes&) { return c.reply; });
    EXPECT_EQ(link.device->DevGetIAPType(), c.ret);
    EXPECT_EQ(link.device->m_Controller.IAPType, c.iap);
    EXPECT_EQ(link.device->m_Controller.SeriesCode, c.series);
    // Only the first frame is compared, so repeated queries after a silent or unsuitable reply do
    // not matter.
    EXPECT_EQ(link.Commands().front(), "030239020000");
}

INSTANTIATE_TEST_SUITE_P(
    Replies, IapTest,
    ::testing::Values(IapCase{"Silent", {}, 0, kIapFirmware, 0},
                      IapCase{"Firmware", {Report({0x03, 4, '9', 4, 0, 0}, 64)}, 0, kIapFirmware, 0},
                      IapCase{"BootFirmware", {Report({0x03, 4, '9', 4, 0, 1}, 64)}, 0, kIapBootFirmware, 20},
                      // Matches the hook, then fails the judgement.
                      IapCase{"Incompatible", {Report({0x03, 4, '9', 4}, 64)}, 0, kIapFirmware, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
