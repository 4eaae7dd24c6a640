// The settings file's controller blocks, byte for byte: a new file, the block choice, reading a
// block, and rewriting it in place, also from two controllers at once.
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "StorageFixture.h"

namespace {

// The general section as the daemon writes it into a new file with one device number and no baud
// rate. Tests compare whole files with it and also use its length as the offset of the first
// block, so each tab and line end counts.
const std::string kGeneral =
    "[TovinixL.ini]\nDebugEnableBits\t\tffffffff\nShowDebugPosition\t0\nDeviceNums\t\t1\nBaudRate\t\t0\n"
    "[String]\nSerialPath\t\tdefault\n\n";

// The block text of a controller with the default settings.
std::string DefaultBlock(int number, const std::string& addressLine) {
    // The text begins with a line end that belongs to the block, so blocks can be joined without a
    // separator. The caller passes the whole address line including its line end.
    return "\n[Device_No." + std::to_string(number) + "]\n" + addressLine +
           "SupportPoints\t\t\t5\nDirection\t\t\t0\nOrientation\t\t\t0\nEdgeCompensate\t\t\t0\n"
           "\tEdgeLeft\t\t\t100\n\tEdgeRight\t\t\t100\n\tEdgeTop\t\t\t\t100\n\tEdgeBottom\t\t\t100\n"
           "HoldFilterEnable\t\t1\n\tHoldRange\t\t\t10\nSplitRectMode\t\t\t0\n\tCustomRectLeft\t\t\t0\n"
           "\tCustomRectRight\t\t\t2047\n\tCustomRectTop\t\t\t0\n\tCustomRectBottom\t\t2047\nReportMode\t\t\t4\n"
           "DetectRotation\t\t\t0\nRightClickEnable\t\t1\n\tRightClickDuration\t\t1500\n\tRightClickRange\t\t\t10\n"
           "BeepState\t\t\t0\n\tBeepDevice\t\t\t0\n\tBeepFreq\t\t\t1000\n\tBeepLen\t\t\t\t200\n[EndOfDevice]\n";
}
std::string Addressed(const std::string& address) { return "Physical_Address\t\t" + address + "\n"; }
// Without an address the key stands alone, with no tabs behind it.
const std::string kNoAddress = "Physical_Address\n";
// No line end follows the end word; it is the last thing in the file, and new blocks go in front
// of it.
const std::string kEnd = "\n[EndOfFile]";

// A short hand-made block: an address and one setting.
std::string Block(int number, const std::string& address, int points) {
    // An empty address gives the same bare key line as kNoAddress. The other settings are left
    // out, so reading such a block leaves them at their defaults.
    return "\n[Device_No." + std::to_string(number) + "]\nPhysical_Address" +
           (address.empty() ? "" : "\t\t" + address) + "\nSupportPoints\t\t\t" + std::to_string(points) +
           "\n[EndOfDevice]\n";
}

using NewFileTest = StorageTest;

TEST_F(NewFileTest, UsbControllerWithOneDeviceNumber) {
    CDeviceObject* device = Device("usb-0000:00:14.0-1/input0");
    device->DevIniRoutine();
    // With one device number the address line stays empty, even though the controller has an
    // address.
    EXPECT_EQ(Settings(), kGeneral + DefaultBlock(0, kNoAddress) + kEnd);
    EXPECT_EQ(device->m_ParamFile.DeviceFigure, 0);
    EXPECT_EQ(std::string(device->m_ParamFile.ParamFilePath), ParamPath(0));
    EXPECT_NE(Log().find("doesn't exist."), std::string::npos);
}

TEST_F(NewFileTest, SerialControllerKeepsItsBaudRateAndAddress) {
    m_Param.DeviceNums = 2;
    CDeviceObject* device = Device("/dev/ttyS1", true, 19200);
    device->DevIniRoutine();
    std::string general = kGeneral;
    general.replace(general.find("DeviceNums\t\t1"), 13, "DeviceNums\t\t2");
    general.replace(general.find("BaudRate\t\t0"), 11, "BaudRate\t\t19200");
    EXPECT_EQ(Settings(), general + DefaultBlock(0, Addressed("/dev/ttyS1")) + kEnd);
    EXPECT_EQ(device->m_ParamFile.DeviceFigure, 0);
    // The next controller gets its own block, in front of the end word.
    CDeviceObject* second = Device("/dev/ttyS2", true, 19200);
    second->DevIniRoutine();
    EXPECT_EQ(Settings(),
              general + DefaultBlock(0, Addressed("/dev/ttyS1")) + DefaultBlock(1, Addressed("/dev/ttyS2")) + kEnd);
    EXPECT_EQ(second->m_ParamFile.DeviceFigure, 1);
    EXPECT_EQ(std::string(second->m_ParamFile.ParamFilePath), ParamPath(1));
}

TEST_F(NewFileTest, UncreatableFileLeavesTheControllerWithoutBlock) {
    // The directory "missing" does not exist, so neither the settings file nor the temporary file
    // can be created.
    m_Settings = Path("missing/TovinixL.ini");
    m_Temp = Path("missing/TovinixL.tmp");
    // The structure holds pointers into the two strings changed above, so it has to be built again
    // after the assignments.
    m_Paths = tagStoragePaths{m_Settings.c_str(), m_Temp.c_str(), m_Prefix.c_str()};
    CDeviceObject* device = Device("usb-1");
    device->DevIniRoutine();
    EXPECT_EQ(device->m_ParamFile.DeviceFigure, -1);
    EXPECT_EQ(std::string(device->m_ParamFile.ParamFilePath), "");
    EXPECT_NE(Log().find("Failed to generate ini file"), std::string::npos);
    // Figure -1 means the controller has no block, and a rewrite is refused.
    EXPECT_EQ(device->WriteINIfile(), -1);
}

struct ChoiceCase {
    const char* name;
    int deviceNums;
    std::string blocks;  // between the general section and the end
    std::string address;
    // The expected block number, which also decides the expected ParamFilePath.
    int figure;
    std::string after;  // blocks afterwards; empty: unchanged
};

class BlockChoiceTest : public StorageTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(BlockChoiceTest, ChoosesAndFillsTheBlock) {
    const ChoiceCase& c = GetParam();
    m_Param.DeviceNums = static_cast<int8_t>(c.deviceNums);
    WriteFile(m_Settings, kGeneral + c.blocks + kEnd);
    CDeviceObject* device = Device(c.address);
    device->DevIniRoutine();
    EXPECT_EQ(device->m_ParamFile.DeviceFigure, c.figure);
    EXPECT_EQ(std::string(device->m_ParamFile.ParamFilePath), ParamPath(c.figure));
    EXPECT_EQ(Settings(), kGeneral + (c.after.empty() ? c.blocks : c.after) + kEnd);
    // The temporary file must be gone whether or not the block had to be filled in.
    EXPECT_FALSE(std::ifstream(m_Temp).good());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockChoiceTest,
    ::testing::Values(
        ChoiceCase{"OneNumberAlwaysBlockZero", 1, Block(0, "A", 1) + Block(1, "B", 2), "B", 0, ""},
        ChoiceCase{"MatchingAddress", 2, Block(0, "A", 1) + Block(1, "B", 2), "B", 1, ""},
        ChoiceCase{"EmptyAddressFilledIn", 2, Block(0, "", 1) + Block(1, "B", 2), "B", 0,
                   Block(0, "B", 1) + Block(1, "B", 2)},
        ChoiceCase{"FirstOfEmptyOrMatchingWins", 2, Block(0, "A", 1) + Block(1, "", 2) + Block(2, "C", 3), "C", 1,
                   Block(0, "A", 1) + Block(1, "C", 2) + Block(2, "C", 3)},
        ChoiceCase{"NewBlockTakesHighestPlusOne", 2, Block(3, "A", 1) + Block(0, "B", 2), "C", 4,
                   Block(3, "A", 1) + Block(0, "B", 2) + DefaultBlock(4, Addressed("C"))},
        ChoiceCase{"SeveralDigits", 2, Block(0, "A", 1) + Block(12, "B", 2), "B", 12, ""},
        ChoiceCase{"NotDigitsIsNoBlock", 2, Block(0, "A", 1) + "\n[Device_No.x1]\nPhysical_Address\t\tB\n", "B", 1,
                   Block(0, "A", 1) + "\n[Device_No.x1]\nPhysical_Address\t\tB\n" + DefaultBlock(1, Addressed("B"))},
        ChoiceCase{"EmptyBlockDoesNotHideTheNext", 2, "\n[Device_No.0]\n[Device_No.1]\nPhysical_Address\t\tB\n", "B", 1,
                   ""},
        ChoiceCase{"FirstControllerWithoutBlocks", 2, "", "A", 0, DefaultBlock(0, Addressed("A"))}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

struct ReadCase {
    const char* name;
    std::string lines;  // block lines after the address line
    // Expected values in this order; the cases below list them by position, so a new field in the
    // middle would shift them.
    int supportPoints, direction, orientation, rightClickEnable, splitRect, beepLength, holdRange;
};

class BlockReadTest : public StorageTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(BlockReadTest, ReadsTheKeysOfItsOwnBlock) {
    const ReadCase& c = GetParam();
    const std::string before = "\n[Device_No.0]\nPhysical_Address\n" + c.lines;
    // The next block sets HoldRange to 77. Each case expects 10, so reading past the own block's
    // end would be noticed.
    const std::string next = "\n[Device_No.1]\nPhysical_Address\nHoldRange\t77\n[EndOfDevice]\n";
    WriteFile(m_Settings, kGeneral + before + next + kEnd);
    CDeviceObject* device = Device("usb-1");
    device->DevIniRoutine();
    EXPECT_EQ(device->SupportPoints, c.supportPoints);
    EXPECT_EQ(device->Direction, c.direction);
    EXPECT_EQ(device->Orientation, c.orientation);
    EXPECT_EQ(device->m_RightClick.RightClickEnable, c.rightClickEnable);
    EXPECT_EQ(device->m_RectInfo.SplitRectMode, c.splitRect);
    EXPECT_EQ(device->m_BeepInfo.BeepLength, c.beepLength);
    EXPECT_EQ(device->m_HoldInfo.HoldRange, c.holdRange);
    // The places cover the block from the line end in front of it up to the next block's.
    EXPECT_EQ(device->m_IniBlock.BlockStart, static_cast<int>(kGeneral.size()));
    const size_t endOfDevice = before.rfind("[EndOfDevice]");
    // "[EndOfDevice]" has 13 characters and its line end makes 14. Without that word the block
    // reaches up to the line end that starts the next block.
    const size_t stop = endOfDevice == std::string::npos ? before.size() : endOfDevice + 14;
    EXPECT_EQ(device->m_IniBlock.BlockEnd, static_cast<int>(kGeneral.size() + stop));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockReadTest,
    ::testing::Values(
        ReadCase{"Plain", "SupportPoints 10\nDirection 3\nOrientation 2\n[EndOfDevice]\n", 10, 3, 2, 1, 0, 200, 10},
        ReadCase{"MinusOneKeepsTheDefault", "SupportPoints -1\nBeepLen -1\n[EndOfDevice]\n", 5, 0, 0, 1, 0, 200, 10},
        ReadCase{"RulesOfTheTable", "RightClickEnable 5\nSplitRectMode 12\n[EndOfDevice]\n", 5, 0, 0, 1, 9, 200, 10},
        ReadCase{"SignedRules", "RightClickEnable -5\nSplitRectMode -2\n[EndOfDevice]\n", 5, 0, 0, 65531, 254, 200, 10},
        ReadCase{"BothBeepLengthKeys", "BeepLen 30\nBeepLength 40\n[EndOfDevice]\n", 5, 0, 0, 1, 0, 40, 10},
        ReadCase{"NonNumberIsTheNextKey", "Direction abc Orientation 2\nSupportPoints\n[EndOfDevice]\n", 5, 0, 2, 1, 0,
                 200, 10},
        ReadCase{"EightBitsStored", "SupportPoints 258\n[EndOfDevice]\n", 2, 0, 0, 1, 0, 200, 10},
        ReadCase{"WithoutEndOfDeviceEndsAtTheNextBlock", "SupportPoints 7\n", 7, 0, 0, 1, 0, 200, 10}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

using RewriteTest = StorageTest;

// Changed settings of block 1, then 'N': only block 1's bytes change, even with stale places.
TEST_F(RewriteTest, ReplacesExactlyTheBlock) {
    m_Param.DeviceNums = 2;
    const std::string head = kGeneral + Block(0, "A", 1);
    // The tail holds a line the daemon does not know and another block; both must come through the
    // rewrite unchanged.
    const std::string tail = "\n# a comment the daemon never wrote\n" + Block(2, "C", 3) + kEnd;
    WriteFile(m_Settings, head + Block(1, "B", 2) + tail);
    CDeviceObject* device = Device("B");
    device->DevIniRoutine();
    ASSERT_EQ(device->m_ParamFile.DeviceFigure, 1);
    device->SupportPoints = 10;
    device->m_BeepInfo.BeepLength = 55;
    // Places 3 to 9 lie inside the file's header. If the rewrite used them as they are, it would
    // cut the header, so it has to find the block again in the current file.
    device->m_IniBlock.BlockStart = 3;
    device->m_IniBlock.BlockEnd = 9;
    EXPECT_EQ(device->WriteINIfile(), 0);
    // The block had two lines before and comes back complete, because the rewrite puts out the
    // full set of settings, here the defaults plus the two changed ones.
    std::string block = DefaultBlock(1, Addressed("B"));
    block.replace(block.find("SupportPoints\t\t\t5"), 17, "SupportPoints\t\t\t10");
    block.replace(block.find("BeepLen\t\t\t\t200"), 14, "BeepLen\t\t\t\t55");
    EXPECT_EQ(Settings(), head + block + tail);
    // The places are set anew by the rewrite, so the stale 3 is gone.
    EXPECT_EQ(device->m_IniBlock.BlockStart, static_cast<int>(head.size()));
    EXPECT_EQ(device->m_BeepInfo.BeepLength, 55);  // read back under the key it was written with
    // A second rewrite of the same values changes nothing.
    const std::string once = Settings();
    EXPECT_EQ(device->WriteINIfile(), 0);
    EXPECT_EQ(Settings(), once);
}

TEST_F(RewriteTest, MissingBlockIsAddedBehindTheHeader) {
    // The file has a block 1 but no block 0, while one device number forces figure 0. BlockStart 0
    // marks that the block was not found.
    const std::string text = kGeneral + Block(1, "", 4) + kEnd;
    WriteFile(m_Settings, text);
    CDeviceObject* device = Device("usb-1");
    device->DevIniRoutine();
    EXPECT_EQ(device->m_IniBlock.BlockStart, 0);
    EXPECT_EQ(device->WriteINIfile(), 0);
    // The added block 0 goes behind the existing block 1, directly in front of the end word;
    // blocks are not sorted by number.
    EXPECT_EQ(Settings(), kGeneral + Block(1, "", 4) + DefaultBlock(0, kNoAddress) + kEnd);
}

TEST_F(RewriteTest, LostFileIsMadeAgainUnderTheSameNumber) {
    m_Param.DeviceNums = 2;
    CDeviceObject* device = Device("B");
    device->DevIniRoutine();
    // Number 3 is set by hand, so a file made again with the usual choice of number 0 would be
    // noticed.
    device->m_ParamFile.DeviceFigure = 3;
    // The empty text stands for a file that is gone, the other for a file with a foreign header.
    // Both are replaced by a new file.
    for (const std::string& text : {std::string(), std::string("[Other.ini]\nDeviceNums 2\n")}) {
        std::remove(m_Settings.c_str());
        if (!text.empty()) WriteFile(m_Settings, text);
        EXPECT_EQ(device->WriteINIfile(), 0);
        std::string general = kGeneral;
        // The device count comes from the running parameters; in the first round there is no file
        // it could be read from.
        general.replace(general.find("DeviceNums\t\t1"), 13, "DeviceNums\t\t2");
        EXPECT_EQ(Settings(), general + DefaultBlock(3, Addressed("B")) + kEnd);
        EXPECT_EQ(device->m_ParamFile.DeviceFigure, 3);
    }
}

TEST_F(RewriteTest, FailedRewriteKeepsTheOldFile) {
    WriteFile(m_Settings, kGeneral + Block(0, "", 4) + kEnd);
    CDeviceObject* device = Device("usb-1");
    device->DevIniRoutine();
    const std::string before = Settings();
    // A directory under the temporary file's name makes opening that name for writing fail.
    ASSERT_EQ(mkdir(m_Temp.c_str(), 0755), 0);  // the temporary file cannot be made
    device->SupportPoints = 9;
    EXPECT_EQ(device->WriteINIfile(), -1);
    EXPECT_EQ(Settings(), before);
    EXPECT_EQ(device->SupportPoints, 9);  // the old block is not read back over it
    EXPECT_NE(Log().find("Create temp param file failed, please modify param manually"), std::string::npos);
}

TEST_F(RewriteTest, NoBlockNoRewrite) {
    WriteFile(m_Settings, "[Other.ini]\n");
    CDeviceObject* device = Device("usb-1");
    // A foreign header gives the controller no block at the start. Unlike in
    // LostFileIsMadeAgainUnderTheSameNumber, the figure is -1, so the rewrite is refused and the
    // foreign file stays as it is.
    device->DevIniRoutine();
    EXPECT_EQ(device->m_ParamFile.DeviceFigure, -1);
    EXPECT_EQ(std::string(device->m_ParamFile.ParamFilePath), "");
    EXPECT_EQ(device->WriteINIfile(), -1);
    EXPECT_EQ(Settings(), "[Other.ini]\n");
}

// Two controllers rewrite their blocks 500 times each while a reader watches the file: every
// version it sees has the header, both blocks once each and the end word last.
TEST_F(RewriteTest, TwoControllersAtOnceNeverMixBlocks) {
    m_Param.DeviceNums = 2;
    DebugLevel = 0;
    CDeviceObject* first = Device("A");
    CDeviceObject* second = Device("B");
    // The order matters: "A" makes the file and takes block 0, then "B" finds no matching address
    // and adds block 1.
    first->DevIniRoutine();
    second->DevIniRoutine();
    ASSERT_EQ(second->m_ParamFile.DeviceFigure, 1);
    std::atomic<bool> done{false};
    std::atomic<int> broken{0};
    std::thread reader([&] {
        while (!done.load()) {
            const std::string text = Settings();
            auto count = [&](const std::string& word) {
                size_t n = 0;
                // The search goes on one character behind the last hit, so repeated blocks are
                // counted too.
                for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
                return n;
            };
            // rfind with position 0 tests whether the text starts with the header. The size test
            // comes before the subtraction, which would wrap around for a text shorter than the
            // end word; a half-written or empty file therefore counts as broken.
            const bool valid = text.rfind("[TovinixL.ini]\n", 0) == 0 && text.size() > kEnd.size() &&
                               text.compare(text.size() - kEnd.size(), kEnd.size(), kEnd) == 0 &&
                               count("[Device_No.0]") == 1 && count("[Device_No.1]") == 1 &&
                               count("[EndOfDevice]") == 2;
            if (!valid) broken.fetch_add(1);
        }
    });
    auto rewrite = [](CDeviceObject* device, int base) {
        for (int i = 0; i < 500; ++i) {
            // The product is taken modulo 100000 before the base is added. The largest is 499 * 37
            // = 18463, so the values have one to five digits and the later blocks in the file keep
            // moving.
            device->m_HoldInfo.HoldRange = base + i * 37 % 100000;  // blocks change length
            device->WriteINIfile();
        }
    };
    std::thread a(rewrite, first, 1);
    std::thread b(rewrite, second, 7);
    a.join();
    b.join();
    // The reader is stopped after both writers have ended, so it watches the whole run.
    done = true;
    reader.join();
    EXPECT_EQ(broken.load(), 0);
    EXPECT_EQ(first->m_HoldInfo.HoldRange, 1 + 499 * 37 % 100000);
    CDeviceObject* check = Device("B");
    check->DevIniRoutine();
    EXPECT_EQ(check->m_ParamFile.DeviceFigure, 1);
    // A new object reads the file itself: the last value of "B" is 7 + 18463 = 18470, which the
    // other controller's rewrites must not have undone.
    EXPECT_EQ(check->m_HoldInfo.HoldRange, 7 + 499 * 37 % 100000);
}

}  // namespace
