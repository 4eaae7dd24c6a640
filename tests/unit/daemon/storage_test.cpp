// The device's parameter file written and read back, the EEPROM image's meaning and the choice
// of the calibration source. The file's format alone: logic/ParamFile_test.cpp.
#include <sys/stat.h>

#include <cstring>

#include "StorageFixture.h"

namespace {

// The file's layout follows the width of long: the header takes 32 or 20 bytes and the whole file
// 574 or 458.
constexpr bool k64 = sizeof(long) == 8;
constexpr size_t kHeader = k64 ? 32 : 20;

// Works out the checksum from the file's bytes, apart from CalcCheckSum, so that the two can be
// compared. The sum starts at 170. The cast matters where char is signed: 0xA0 has to add 160, not
// take away 96. Without a 64-bit long the sum wraps at 32 bits.
uint64_t SumAfterHeader(const std::string& bytes) {
    uint64_t sum = 170;
    for (size_t i = kHeader; i < bytes.size(); ++i) sum += uint8_t(bytes[i]);
    return k64 ? sum : sum & 0xFFFFFFFFu;
}

// Compares records byte by byte, so they need no operator==. Taking the argument by reference
// keeps an array's full size instead of reducing it to a pointer.
template <typename T>
std::string BytesOf(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

class ParamFileTest : public StorageTest {
protected:
    // A controller whose every stored record differs from the defaults.
    CDeviceObject* Calibrated() {
        CDeviceObject* device = Device("usb-1");
        device->m_ParamFile.DeviceFigure = 0;
        snprintf(device->m_ParamFile.ParamFilePath, sizeof device->m_ParamFile.ParamFilePath, "%s",
                 ParamPath(0).c_str());
        device->m_CalInfo = tagCalInfo{111, 112, 1901, 113, 114, 1902, 1903, 1904};
        device->m_LinzInfo.Corner = tagCalInfo{121, 122, 1911, 123, 124, 1912, 1913, 1914};
        for (int i = 0; i < kLinzPoints; ++i)
            device->m_LinzInfo.Delta[i] = tagLinzDelta{int16_t(i - 12), int16_t(3 * i)};
        device->m_EdgeInfo = tagEdgeInfo{90, 91, 92, 93, 1, {}};
        device->m_RightClick = tagRightClick{0, {}, 25, 900};
        device->m_HoldInfo = tagHoldInfo{0, {}, 33};
        device->m_RectInfo = tagrectinfo{kSplitCustom, 2, {}, 10, 1000, 20, 2000};
        for (int i = 0; i < kEEPROMWords; ++i) device->m_EEPROM.Word[i] = uint16_t(0x0101 * i + 7);
        for (int i = 0; i < 12; ++i) device->m_ParamFile.SpareBlock[i] = uint8_t(0xA0 + i);
        device->m_ParamFile.RotationRecord = 0x1234;
        return device;
    }
    CDeviceObject* Fresh() {
        CDeviceObject* device = Device("usb-1");
        snprintf(device->m_ParamFile.ParamFilePath, sizeof device->m_ParamFile.ParamFilePath, "%s",
                 ParamPath(0).c_str());
        return device;
    }
    std::string Saved() {
        EXPECT_EQ(SaveAllCtrlParam(Calibrated()), 1);
        return ReadFile(ParamPath(0));
    }
};

TEST_F(ParamFileTest, ReadingBackRestoresEveryKeptBlock) {
    const std::string file = Saved();
    // Has to be taken before Fresh() asks for another device, since back() is the one made last.
    CDeviceObject* saved = m_Devices.back().get();
    ASSERT_EQ(file.size(), k64 ? 574u : 458u);
    EXPECT_EQ(CalcCheckSum(saved), SumAfterHeader(file));
    EXPECT_FALSE(std::ifstream(ParamPath(0) + ".tmp").good());
    CDeviceObject* device = Fresh();
    EXPECT_EQ(ValidateCtrlParam(device), 1);
    EXPECT_EQ(BytesOf(device->m_CalInfo), BytesOf(saved->m_CalInfo));
    EXPECT_EQ(BytesOf(device->m_LinzInfo), BytesOf(saved->m_LinzInfo));
    EXPECT_EQ(BytesOf(device->m_EdgeInfo), BytesOf(saved->m_EdgeInfo));
    EXPECT_EQ(BytesOf(device->m_RightClick), BytesOf(saved->m_RightClick));
    EXPECT_EQ(BytesOf(device->m_HoldInfo), BytesOf(saved->m_HoldInfo));
    EXPECT_EQ(BytesOf(device->m_EEPROM), BytesOf(saved->m_EEPROM));
    EXPECT_EQ(BytesOf(device->m_RectInfo), BytesOf(saved->m_RectInfo));
    EXPECT_EQ(BytesOf(device->m_ParamFile.SpareBlock), BytesOf(saved->m_ParamFile.SpareBlock));
    EXPECT_EQ(device->m_ParamFile.RotationRecord, 0x1234);
    EXPECT_EQ(device->m_LinzEnable, 1);  // the loaded grid has deltas
}

// The format's checks (damaged, short and wrongly summed files) are the logic's tests; here the
// device's file is found and its checksum trusted as the format says.
TEST_F(ParamFileTest, AChangedByteAfterTheHeaderLeavesTheDeviceAsItWas) {
    std::string bad = Saved();
    // Flipping one bit of the last byte moves the sum by 16 up or down, so it cannot match the
    // stored one. The default LLX and the zero RotationRecord below then show that no block was
    // taken over.
    bad[bad.size() - 1] = char(bad[bad.size() - 1] ^ 0x10);
    WriteFile(ParamPath(0), bad);
    CDeviceObject* device = Fresh();
    EXPECT_EQ(ValidateCtrlParam(device), 0);
    EXPECT_EQ(device->m_CalInfo.LLX, kCalibLow);
    EXPECT_EQ(device->m_ParamFile.RotationRecord, 0);
    EXPECT_NE(Log().find("File checksum is invalid."), std::string::npos);
}

// Two separate refusals: first the path is set but no file exists, then the path is empty and
// saving has to return 0 without creating a file.
TEST_F(ParamFileTest, NoFileNoLoadAndNoPathNoWrite) {
    CDeviceObject* device = Fresh();
    EXPECT_EQ(ValidateCtrlParam(device), 0);
    EXPECT_NE(Log().find("The Calibration file pointer is NULL."), std::string::npos);
    device->m_ParamFile.ParamFilePath[0] = '\0';
    EXPECT_EQ(SaveAllCtrlParam(device), 0);
    EXPECT_FALSE(std::ifstream(ParamPath(0)).good());
}

TEST_F(ParamFileTest, FailedWriteKeepsTheOldFile) {
    const std::string good = Saved();
    // A directory under the temporary name cannot be opened for writing, so the save fails before
    // the real file is touched. Had anything been written, the LLX of 999 would make the contents
    // differ.
    ASSERT_EQ(mkdir((ParamPath(0) + ".tmp").c_str(), 0755), 0);
    CDeviceObject* device = Calibrated();
    device->m_CalInfo.LLX = 999;
    EXPECT_EQ(SaveAllCtrlParam(device), 0);
    EXPECT_EQ(ReadFile(ParamPath(0)), good);
    EXPECT_NE(Log().find("Failed to open file: " + ParamPath(0)), std::string::npos);
}

using EEPROMTest = StorageTest;

struct HoldsCase {
    int word;
    uint16_t value;
    int holds;
};

// Words 0 to 40 hold the two corner sets and, between them in 8 to 32, the deltas; a change there
// counts as a calibration, even one in the high byte alone (0x100 in word 32). Changes in words
// 41, 58 and 63 do not count, and word -1 leaves the default image as it is.
TEST_F(EEPROMTest, HoldsACalibration) {
    const HoldsCase cases[] = {{-1, 0, 0},   {0, 103, 1},   {7, 1944, 1}, {8, 1, 1},  {32, 0x100, 1},
                               {33, 101, 1}, {40, 1946, 1}, {41, 5, 0},   {58, 1, 0}, {63, 0, 0}};
    CDeviceObject* device = Device("usb-1");
    for (const HoldsCase& c : cases) {
        UseDefaultEEPROM(device);
        EXPECT_EQ(device->m_EEPROM.Word[63], 0x404D);
        if (c.word >= 0) device->m_EEPROM.Word[c.word] = c.value;
        EXPECT_EQ(CheckEEPROMCalib(device), c.holds) << "word " << c.word;
    }
}

// The image stores the 5 x 5 grid row by row, the device column by column, so entry = (k % 5) * 5
// + k / 5: k = 7 gives 2 * 5 + 1 = 11. Each byte of the word is signed: 0xFF01 is DX 1 and DY -1.
struct ConvertCase {
    const char* name;
    int k;
    uint16_t word;
    int entry;
    int16_t dx, dy;
};

TEST_F(EEPROMTest, ConvertsDeltasIntoTheColumnMajorGrid) {
    const ConvertCase cases[] = {{"LowIsXHighIsY", 0, 0xFF01, 0, 1, -1},
                                 {"Extremes", 7, 0x7F80, 11, -128, 127},
                                 {"GridPointOne", 1, 0x0203, 5, 3, 2},
                                 {"LastPoint", 24, 0x8001, 24, 1, -128}};
    CDeviceObject* device = Device("usb-1");
    for (const ConvertCase& c : cases) {
        UseDefaultCalib(device);
        // Cleared so that the 1 expected below has to come from the conversion. The delta word of
        // the case before must be gone as well, or the check for zeros in the other entries fails.
        device->m_LinzEnable = 0;
        device->m_EEPROM.Word[0] = 500;
        device->m_EEPROM.Word[40] = 1900;
        device->m_EEPROM.Word[8 + c.k] = c.word;
        ConvertEEPROM2CalibInfo(device);
        EXPECT_EQ(device->m_CalInfo.LLX, 500) << c.name;
        EXPECT_EQ(device->m_LinzInfo.Corner.URY, 1900) << c.name;
        EXPECT_EQ(device->m_LinzEnable, 1) << c.name;
        for (int e = 0; e < kLinzPoints; ++e) {
            const tagLinzDelta& d = device->m_LinzInfo.Delta[e];
            EXPECT_EQ(d.DX, e == c.entry ? c.dx : 0) << c.name << " entry " << e;
            EXPECT_EQ(d.DY, e == c.entry ? c.dy : 0) << c.name << " entry " << e;
        }
    }
    // The last case left m_LinzEnable at 1, so an image without deltas has to switch it off again.
    UseDefaultEEPROM(device);
    ConvertEEPROM2CalibInfo(device);
    EXPECT_EQ(device->m_LinzEnable, 0);
}

// What the controller's EEPROM gives the calibration choice.
struct ControllerEEPROM {
    bool readOk = true;
    bool holdsCalib = false;
    int reads = 0;
} g_Controller;

// Takes the place of the controller read and counts its calls. A failed read returns -1 after
// filling only the first 10 bytes, so the caller is left with a partial image that it must not
// use.
int ReadControllerEEPROM(CDeviceObject*, unsigned short* image) {
    ++g_Controller.reads;
    tagEEPROMImage read;
    EEPROMSetDefault(&read);
    if (g_Controller.holdsCalib) read.Word[0] = 500;
    memcpy(image, read.Word, g_Controller.readOk ? sizeof read : 10);
    return g_Controller.readOk ? 0 : -1;
}

// The values index llx[] in the test below, so both have to keep the same order.
enum Source { kDefault, kFromFile, kFromEEPROM };

struct CalibCase {
    const char* name;
    bool vendorReport, readOk, holdsCalib, serial, fileThere;
    int calibValid;
    Source source;
    int reads;
};

class CalibChoiceTest : public ParamFileTest, public ::testing::WithParamInterface<CalibCase> {};

TEST_P(CalibChoiceTest, ChoosesTheSource) {
    const CalibCase& c = GetParam();
    if (c.fileThere) Saved();  // its calibration starts with LLX 111
    g_Controller = ControllerEEPROM{c.readOk, c.holdsCalib, 0};
    CDeviceObject* device = Fresh();
    device->DevInterface = c.serial ? kDevInterfaceRS232 : kDevInterfaceUSB;
    device->m_Descriptor.bVendorReport = c.vendorReport;
    device->m_pEEPROMReader = ReadControllerEEPROM;
    // Starts at 1, so a case that expects 0 proves that DevGetCalib() cleared it.
    device->m_bCalibValid = 1;
    device->DevGetCalib();
    EXPECT_EQ(device->m_bCalibValid, c.calibValid);
    const int16_t llx[] = {kCalibLow, 111, 500};
    EXPECT_EQ(device->m_CalInfo.LLX, llx[c.source]);
    EXPECT_EQ(g_Controller.reads, c.reads);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalibChoiceTest,
    ::testing::Values(CalibCase{"NoVendorReportFile", false, true, true, false, true, 1, kFromFile, 0},
                      CalibCase{"NoVendorReportNoFile", false, true, true, false, false, 0, kDefault, 0},
                      CalibCase{"ReadFailsFileUnread", true, false, false, true, true, 0, kDefault, 1},
                      CalibCase{"SerialEEPROMCalib", true, true, true, true, true, 1, kFromEEPROM, 1},
                      CalibCase{"UsbEEPROMCalibCalibratesItself", true, true, true, false, true, 0, kDefault, 1},
                      CalibCase{"SerialNoEEPROMCalibFile", true, true, false, true, true, 1, kFromFile, 1},
                      CalibCase{"UsbNoEEPROMCalibFile", true, true, false, false, true, 1, kFromFile, 1},
                      CalibCase{"NoEEPROMCalibNoFile", true, true, false, true, false, 0, kDefault, 1}),
    [](const ::testing::TestParamInfo<CalibCase>& info) { return std::string(info.param.name); });

}  // namespace
