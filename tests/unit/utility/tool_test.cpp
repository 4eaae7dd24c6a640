// The Tool tab against the daemon double: the linearization view's pixels and the clearing.
// Runs without an X display: the 4-point screen that ends a clearing ends as terminated.
#include <QApplication>
#include <QImage>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include <sstream>

#include "EEPROMImage.h"
#include "FrontDebug.h"
#include "ImageStore.h"
#include "UtilityFixture.h"
#include "frame.h"
#include "progress.h"

namespace {

typedef std::vector<uint16_t> Image;

// Four x,y pairs in the order LL, LR, UL, UR. They differ from the default corners, so a test can
// tell which set ended up in an image.
const uint16_t kCorners[8] = {150, 160, 1900, 140, 130, 1910, 1920, 1890};

// Builds the double's control line with decimal words, starting at word `first`: {7, 8} at 0 gives
// "deeprom 0 7 8".
std::string Words(const Image& image, int first) {
    std::ostringstream line;
    for (size_t i = 0; i < image.size(); ++i) line << (i ? " " : "") << image[i];
    return "deeprom " + std::to_string(first) + " " + line.str();
}

// Works on a copy and has to be the last change to an image; a word altered afterwards leaves the
// stored checksum stale.
Image WithChecksum(Image image) {
    image[eeprom::ChecksumWord] = EEPROMChecksum(image.data());
    return image;
}

class ToolTab : public TabsTest {
protected:
    void SetUp() override {
        TabsTest::SetUp();
        StartDouble({"--image", "default"});
        m_tab.reset(new CToolTab);
    }
    void TearDown() override {
        // The tab goes first, while the port and the double it was given still exist.
        m_tab.reset();
        TabsTest::TearDown();
    }
    void SetImage(const Image& image) { ASSERT_TRUE(Send(Words(image, 0))); }
    // The image the 'L' writes carried, block by block.
    static Image Written(const std::vector<Request>& requests) {
        // Starts from zeros, so a block that was never written successfully shows up as zeros in
        // the comparison.
        Image image(kEEPROMWords, 0);
        for (const Request& r : requests) {
            if (r.kind != 'd' || r.ch != "L" || r.outcome != "ok") continue;
            std::vector<unsigned char> bytes = ParseHex(r.payload);
            // Byte 0 is the block number, and the words follow low byte first: "01 66 00" puts
            // 0x0066 (102) into the first word of block 1.
            const int block = bytes[0];
            for (int i = 0; i < kEEPROMBlockWords; ++i) {
                image[block * kEEPROMBlockWords + i] = static_cast<uint16_t>(bytes[1 + 2 * i] | bytes[2 + 2 * i] << 8);
            }
        }
        return image;
    }
    // Counts requests whatever their outcome, unlike Written(), which takes the successful ones.
    static int Count(const std::vector<Request>& requests, char kind, const std::string& ch) {
        int n = 0;
        for (const Request& r : requests) n += r.kind == kind && r.ch == ch;
        return n;
    }

    std::unique_ptr<CToolTab> m_tab;
};

Image DefaultImage() {
    tagEEPROMImage image;
    EEPROMSetDefault(&image);
    return Image(image.Word, image.Word + kEEPROMWords);
}

// One starting image and what the clearing should make of it. The two pointers name the eight
// words expected as calibration corners and as linearization corners.
struct ClearCase {
    const char* name;
    bool linearized;
    bool cornersZero;
    int family;
    // Words 0-7 and 33-40 afterwards.
    const uint16_t* calibration;
    const uint16_t* linzCorners;
};

class Clearing : public ToolTab, public ::testing::WithParamInterface<ClearCase> {};

// The image the worker writes, its controller copy for families other than 0, then 'C';
// the run ends with the 4-point screen (terminated here: no display).
TEST_P(Clearing, ImageWritesAndSync) {
    const ClearCase& c = GetParam();
    Image image = DefaultImage();
    for (int i = 0; i < 8; ++i) image[i] = static_cast<uint16_t>(300 + i);
    for (int i = 0; i < 8; ++i) image[eeprom::LinzCornerFirst + i] = c.cornersZero ? 0 : kCorners[i];
    if (c.linearized) image[eeprom::LinzFirst + 7] = 0x05FB;
    image[eeprom::LinzFlagWord] = 0x0003;
    image[50] = 0x1234;
    SetImage(WithChecksum(image));
    Port()->m_FamilyCode = static_cast<uint8_t>(c.family);
    m_tab->GetPort(Port());
    m_tab->show();
    Requests();

    QSignalSpy clearing(m_tab.get(), &CToolTab::clearingChanged);
    QTest::mouseClick(m_tab->m_pClearButton, Qt::LeftButton);
    EXPECT_FALSE(m_tab->m_pClearButton->isEnabled());
    EXPECT_FALSE(m_tab->m_p4PtsButton->isEnabled());
    EXPECT_EQ(m_tab->clearParam(), 0);  // one clearing at a time
    ASSERT_TRUE(m_boxes->WaitForBoxes(1, 60000));
    EXPECT_EQ(m_boxes->Seen()[0].title, "4Pts Calibration");
    EXPECT_EQ(m_boxes->Seen()[0].text, "4Pts Calibration is termated.");
    EXPECT_EQ(m_tab->m_pProgressBar, nullptr);
    EXPECT_TRUE(m_tab->findChildren<QProgressBar*>().isEmpty());
    EXPECT_TRUE(m_tab->m_pClearButton->isEnabled());
    ASSERT_EQ(clearing.count(), 2);
    EXPECT_TRUE(clearing[0][0].toBool());
    EXPECT_FALSE(clearing[1][0].toBool());

    Image expected = image;
    for (int i = 0; i < 8; ++i) {
        expected[i] = c.calibration[i];
        expected[eeprom::LinzCornerFirst + i] = c.linzCorners[i];
    }
    for (int i = 0; i < eeprom::LinzWords; ++i) expected[eeprom::LinzFirst + i] = 0;
    expected = WithChecksum(expected);
    const std::vector<Request> sent = Requests();
    EXPECT_EQ(Written(sent), expected);
    EXPECT_EQ(Count(sent, 'd', "L"), 4);
    EXPECT_EQ(Count(sent, 'c', "B"), c.family ? kEEPROMWords : 0);
    EXPECT_EQ(Count(sent, 'd', "C"), 1);
    // 'C' follows every image write.
    size_t lastWrite = 0, sync = 0;
    for (size_t i = 0; i < sent.size(); ++i) {
        if ((sent[i].kind == 'd' && sent[i].ch == "L") || (sent[i].kind == 'c' && sent[i].ch == "B")) lastWrite = i;
        if (sent[i].kind == 'd' && sent[i].ch == "C" && !sync) sync = i;
    }
    EXPECT_GT(sync, lastWrite);
}

INSTANTIATE_TEST_SUITE_P(
    Images, Clearing,
    ::testing::Values(ClearCase{"NoLinearization", false, false, 0, eeprom::DefaultCorners, kCorners},
                      ClearCase{"Linearized", true, false, 2, kCorners, eeprom::DefaultCorners},
                      ClearCase{"LinearizedCornersZero", true, true, 2, eeprom::DefaultCorners, eeprom::DefaultCorners},
                      ClearCase{"LinearizedFamily0", true, false, 0, kCorners, eeprom::DefaultCorners}),
    [](const ::testing::TestParamInfo<ClearCase>& info) { return std::string(info.param.name); });

struct StepFailure {
    const char* name;
    const char* fail;   // the double's switch
    const char* steps;  // the store requests that reach the double ('M', 'L', 'B', 'C'), as runs
    const char* line;   // the log line that names the failed step
};

// "M4 L7": four 'M', seven 'L'.
std::string Expand(const char* runs) {
    std::istringstream in(runs);
    std::string run, out;
    while (in >> run) out += std::string(std::stoul(run.substr(1)), run[0]);
    return out;
}

std::string StoreSteps(const std::vector<Request>& requests) {
    std::string steps;
    for (const Request& r : requests) {
        if ((r.kind == 'd' && (r.ch == "M" || r.ch == "L" || r.ch == "C")) || (r.kind == 'c' && r.ch == "B"))
            steps += r.ch;
    }
    return steps;
}

class ClearingFailure : public ToolTab, public ::testing::WithParamInterface<StepFailure> {
protected:
    // The daemon's image, the controller's EEPROM and the parameter file, as the double holds them.
    std::string Stored() {
        std::string state;
        for (const char* what : {"deeprom", "ceeprom", "param"}) {
            EXPECT_TRUE(Send(std::string("dump ") + what));
            state += m_double->WaitFor(std::string("state 0 ") + what, std::chrono::seconds(10)) + "\n";
        }
        return state;
    }
};

// A step that fails removes the bar and shows the box; the image read at the start goes back
// wherever a write had begun, so the daemon's image, its parameter file and the controller's
// EEPROM are as they were.
TEST_P(ClearingFailure, BarGoesBoxShowsImageGoesBack) {
    const StepFailure& c = GetParam();
    Image image = DefaultImage();
    image[eeprom::LinzFirst] = 0x0101;
    for (int i = 0; i < 8; ++i) image[eeprom::LinzCornerFirst + i] = kCorners[i];
    image = WithChecksum(image);
    SetImage(image);
    ASSERT_TRUE(Send("ceeprom 0 " + Words(image, 0).substr(std::string("deeprom 0 ").size())));
    ASSERT_TRUE(Send("sync"));  // the parameter file holds the image
    const std::string before = Stored();
    Port()->m_FamilyCode = 3;
    m_tab->GetPort(Port());
    m_tab->show();
    Requests();
    ClientLog log(DBG_UTILITY);
    ASSERT_TRUE(Send(std::string(c.fail)));
    ASSERT_EQ(m_tab->clearParam(), 1);
    ASSERT_TRUE(m_boxes->WaitForBoxes(1, 90000));
    EXPECT_EQ(m_boxes->Seen()[0].title, "Warning!");
    EXPECT_EQ(m_boxes->Seen()[0].text, "Failed to communicate with controller.");
    EXPECT_EQ(m_tab->m_pProgressBar, nullptr);
    EXPECT_FALSE(m_tab->IsClearing());
    EXPECT_TRUE(m_tab->m_pClearButton->isEnabled());
    EXPECT_EQ(StoreSteps(Requests()), Expand(c.steps));
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(m_boxes->Seen().size(), 1u);
    const QString text = log.Text();
    EXPECT_TRUE(text.contains(QString("<CProgressThread> ") + c.line)) << text.toStdString();
}

constexpr char kRead[] = "Store failed at the image read ('M')";
constexpr char kDaemon[] = "Store failed at the daemon write ('L')";
constexpr char kController[] = "Store failed at the controller write ('B')";
constexpr char kTakeOver[] = "Store failed at the take-over ('C')";

INSTANTIATE_TEST_SUITE_P(
    Steps, ClearingFailure,
    ::testing::Values(StepFailure{"ImageRead", "fail M/2", "M5", kRead},
                      StepFailure{"DaemonWriteBlock0", "fail L/0 3", "M4 L7", kDaemon},
                      StepFailure{"DaemonWriteBlock1", "fail L/1 3", "M4 L8", kDaemon},
                      StepFailure{"DaemonWriteBlock2", "fail L/2 3", "M4 L9", kDaemon},
                      StepFailure{"DaemonWriteBlock3", "fail L/3 3", "M4 L10", kDaemon},
                      StepFailure{"ControllerWriteWord0", "fail ctl:B/0 3", "M4 L4 B3 L4 B64", kController},
                      StepFailure{"ControllerWriteWord20", "fail ctl:B/20 3", "M4 L4 B23 L4 B64", kController},
                      StepFailure{"ControllerWriteWord63", "fail ctl:B/63 3", "M4 L4 B66 L4 B64", kController},
                      StepFailure{"TakeOver", "fail C 3", "M4 L4 B64 C3 L4 B64 C1", kTakeOver},
                      // Done by the daemon although its answer never came.
                      StepFailure{"TakeOverAnswerLost", "lose C 3", "M4 L4 B64 C3 L4 B64 C1", kTakeOver}),
    [](const ::testing::TestParamInfo<StepFailure>& info) { return std::string(info.param.name); });

TEST_F(ToolTab, FamilyAboveSixLeavesOnlyTheDrawTest) {
    // 6 and 7 lie on either side of the limit. The same port is handed over again each time, since
    // the tab takes up a changed family code in GetPort().
    for (int family : {0, 6, 7, 13}) {
        Port()->m_FamilyCode = static_cast<uint8_t>(family);
        m_tab->GetPort(Port());
        const bool calibrated = family <= 6;
        EXPECT_EQ(m_tab->m_p4PtsButton->isEnabled(), calibrated) << family;
        EXPECT_EQ(m_tab->m_pLinzButton->isEnabled(), calibrated) << family;
        EXPECT_EQ(m_tab->m_pClearButton->isEnabled(), calibrated) << family;
        EXPECT_TRUE(m_tab->m_pDrawButton->isEnabled()) << family;
    }
}

TEST_F(ToolTab, NoPortRunsNothing) {
    EXPECT_EQ(m_tab->clearParam(), 0);
    m_tab->do4pcal();
    m_tab->doDraw();
    EXPECT_TRUE(m_boxes->Seen().empty());
    m_tab->GetPort(Port());
    // A dropped port must leave the tab as if it never had one; the Requests() call after it
    // throws away what GetPort() sent.
    m_tab->DropPort(Port());
    Requests();
    EXPECT_EQ(m_tab->clearParam(), 0);
    EXPECT_TRUE(Requests().empty());
}

// "Cancel" in the choice box runs no screen.
TEST_F(ToolTab, LinearizationChoiceCancelRunsNothing) {
    m_tab->GetPort(Port());
    Requests();
    m_boxes->Press("Cancel");
    // The watcher answers from within the box's own loop, so the box is already recorded when this
    // returns and no WaitForBoxes() is needed.
    m_tab->doLinz();
    ASSERT_EQ(m_boxes->Seen().size(), 1u);
    EXPECT_EQ(m_boxes->Seen()[0].title, "Linearization");
    EXPECT_EQ(m_boxes->Seen()[0].text, "Please select the calibration which you want.");
    EXPECT_EQ(m_tab->m_pCal, nullptr);
    EXPECT_TRUE(Requests().empty());
}

// The view's grid at the mapped pixels: white where the ideal grid lies, yellow where the
// measured one does; a point without a delta has both in one place (yellow on top).
TEST_F(ToolTab, ViewDrawsTheMeasuredGridOverTheIdealOne) {
    // The ideal grid's coordinates, the same for x and y. The lambdas scale 0-2048 to the 330 by
    // 140 view, with y turned over because pixel rows count downwards: 102 maps to column 16 and
    // row 134, 1024 to column 165 and row 70.
    const int grid[5] = {102, 512, 1024, 1535, 1945};
    auto px = [](int v) { return static_cast<int>(v * 330.0 / 2048); };
    auto py = [](int v) { return 140 - static_cast<int>(v * 140.0 / 2048); };
    Image image = DefaultImage();
    // The point of x index 1 and y index 3 (image word 8 + 3 * 5 + 1) moves by (+60, -60).
    image[eeprom::LinzFirst + 3 * 5 + 1] = static_cast<uint16_t>(60 | (0xC4 << 8));
    SetImage(WithChecksum(image));
    m_tab->GetPort(Port());
    // The view stores deltas by column (x * 5 + y) and the image by row (y * 5 + x), so image
    // offset 16 lands in entry 8. The low byte is DX and the high byte a signed DY: 0xC4 is 196 -
    // 256 = -60.
    EXPECT_EQ(m_tab->m_pLinear->m_Delta[1 * 5 + 3].DX, 60);
    EXPECT_EQ(m_tab->m_pLinear->m_Delta[1 * 5 + 3].DY, -60);
    const QImage shot = m_tab->m_pLinear->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(330, 140));
    shot.save("tool_view.png");
    const QRgb white = qRgb(255, 255, 255), yellow = qRgb(255, 255, 0);
    // The moved point (572, 1475) is drawn at pixel (92, 40) and its ideal place (512, 1535) at
    // (82, 36), far enough apart to show both colours. The mask drops the alpha byte.
    EXPECT_EQ(shot.pixel(px(512 + 60), py(1535 - 60)) & 0xFFFFFF, yellow & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(px(512), py(1535)) & 0xFFFFFF, white & 0xFFFFFF);
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) {
            if (x == 1 && y == 3) continue;
            EXPECT_EQ(shot.pixel(px(grid[x]), py(grid[y])) & 0xFFFFFF, yellow & 0xFFFFFF) << x << "," << y;
        }
    }
    // The frame.
    EXPECT_EQ(shot.pixel(0, 70) & 0xFFFFFF, 0u);
    // Column 329 is the last one of the 330-pixel view.
    EXPECT_EQ(shot.pixel(329, 70) & 0xFFFFFF, 0u);
}

// Before any image was read the deltas are 0: the yellow grid lies on the white one.
TEST(LinearView, NothingReadDrawsTheIdealGrid) {
    // Needs no port or double. The two pixels checked are the mapped grid points (102, 102) and
    // (1024, 1024).
    Linear view;
    view.setFixedSize(330, 140);
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(shot.pixel(16, 134) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(shot.pixel(165, 70) & 0xFFFFFF, 0xFFFF00u);
}

struct CornerCase {
    uint16_t words[8];
    bool usable;
};

// The corners are x,y pairs in the order LL, LR, UL, UR. Besides points that coincide or lie on
// one line, the cases cover the coordinate range: 2048 is just past its end, and 0xFFFF reads as
// -1 in 16 signed bits.
TEST(ClearImage, UsableCorners) {
    const CornerCase cases[] = {
        {{150, 160, 1900, 140, 130, 1910, 1920, 1890}, true},
        {{102, 102, 1945, 102, 102, 1945, 1945, 1945}, true},
        {{0, 0, 0, 0, 0, 0, 0, 0}, false},
        {{500, 500, 500, 500, 500, 500, 500, 500}, false},
        {{100, 100, 1000, 1000, 500, 500, 1900, 1900}, false},  // UL on the diagonal
        {{100, 100, 1900, 100, 100, 1900, 1900, 1900}, true},
        {{0xFFFF, 100, 1900, 100, 100, 1900, 1900, 1900}, false},  // negative
        {{100, 100, 2048, 100, 100, 1900, 1900, 1900}, false},
    };
    for (const CornerCase& c : cases) EXPECT_EQ(IsUsableCorners(c.words), c.usable) << c.words[0] << "," << c.words[2];
}

}  // namespace
