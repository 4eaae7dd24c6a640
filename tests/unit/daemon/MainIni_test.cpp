#include "MainIni.h"

#include <cstring>

#include "TempLog.h"
#include "Tovinix.h"

namespace {

using MainIniTest = TempLogTest;

// The initial values are what a read gives when the file sets nothing. They must agree with
// InitDefaultParam and with the two globals that Read presets.
struct General {
    uint32_t debugLevel = 1;
    uint8_t output = 0;
    int32_t baudRate = 0;
    int64_t engineParam = 0;
    int8_t deviceNums = 1;
    int32_t resolX = -1, resolY = -1;
    std::string serialPath = "/dev/ttyS0";
    std::string uinputPath = "/dev/input/uinput";
    uint8_t customPathFlags = 0;
};

General Read(const std::string& path) {
    tagDaemonParam param;
    InitDefaultParam(&param);
    // These two settings are globals outside the parameter block, so a value from the case before
    // would otherwise pass for a default.
    DebugLevel = 1;
    ShowDebugPosition = 0;
    ReadMainIniFrom(&param, path.c_str());
    General got;
    got.debugLevel = DebugLevel;
    got.output = ShowDebugPosition;
    got.baudRate = param.BaudRate;
    got.engineParam = param.EngineParam;
    got.deviceNums = param.DeviceNums;
    got.resolX = param.ResolX;
    got.resolY = param.ResolY;
    got.serialPath = param.SerialPath;
    got.uinputPath = param.UinputPath;
    got.customPathFlags = param.CustomPathFlags;
    ShowDebugPosition = 0;  // keep the error lines in the log file
    return got;
}

// Compares field by field, so a failure names the setting. A field added to General needs a line
// here and one in Read, or it goes unchecked.
void ExpectSame(const General& got, const General& want) {
    EXPECT_EQ(got.debugLevel, want.debugLevel);
    EXPECT_EQ(got.output, want.output);
    EXPECT_EQ(got.baudRate, want.baudRate);
    EXPECT_EQ(got.engineParam, want.engineParam);
    EXPECT_EQ(got.deviceNums, want.deviceNums);
    EXPECT_EQ(got.resolX, want.resolX);
    EXPECT_EQ(got.resolY, want.resolY);
    EXPECT_EQ(got.serialPath, want.serialPath);
    EXPECT_EQ(got.uinputPath, want.uinputPath);
    EXPECT_EQ(got.customPathFlags, want.customPathFlags);
}

const std::string kHeader = "[TovinixL.ini]\n";
const std::string kBlock = "\n[Device_No.0]\nPhysical_Address\nSupportPoints\t\t\t10\n[EndOfDevice]\n\n[EndOfFile]";

TEST_F(MainIniTest, GeneralKeysOverDefaults) {
    struct Case {
        const char* name;
        std::string text;
        General want;
    };
    const std::string longPath = "/dev/" + std::string(70, 'p');
    std::vector<Case> cases;
    cases.push_back({"as the daemon writes it",
                     kHeader +
                         "DebugEnableBits\t\t1f\nShowDebugPosition\t2\nDeviceNums\t\t3\nBaudRate\t\t9600\n"
                         "[String]\nSerialPath\t\tdefault\n\n" +
                         kBlock,
                     {}});
    cases.back().want.debugLevel = 0x1f;
    cases.back().want.output = 2;
    cases.back().want.deviceNums = 3;
    cases.back().want.baudRate = 9600;

    cases.push_back({"every key",
                     kHeader +
                         "DebugEnableBits 80004 EngineParam -5 ResolX 1920 ResolY 1080 BaudRate 57600 "
                         "[String] SerialPath /dev/ttyUSB3 UinputPath /dev/uinput" +
                         kBlock,
                     {}});
    cases.back().want.debugLevel = 0x80004;
    cases.back().want.engineParam = -5;
    cases.back().want.resolX = 1920;
    cases.back().want.resolY = 1080;
    cases.back().want.baudRate = 57600;
    cases.back().want.serialPath = "/dev/ttyUSB3";
    cases.back().want.uinputPath = "/dev/uinput";
    cases.back().want.customPathFlags = kCustomSerialPath | kCustomUinputPath;

    cases.push_back({"-1 keeps the default",
                     kHeader + "DebugEnableBits 3 ShowDebugPosition -1 DeviceNums -1 ResolX -1 BaudRate -1 [String]",
                     {}});
    cases.back().want.debugLevel = 3;

    cases.push_back({"only a first DebugEnableBits sets the mask",
                     kHeader + "ShowDebugPosition 2 DeviceNums 4 DebugEnableBits 7 [String]",
                     {}});
    cases.back().want.deviceNums = 4;

    cases.push_back(
        {"values kept in 8 bits", kHeader + "DebugEnableBits 1 ShowDebugPosition 258 DeviceNums 200 [String]", {}});
    cases.back().want.output = 2;
    cases.back().want.deviceNums = -56;

    cases.push_back({"a key without a number does not swallow the next key",
                     kHeader + "DebugEnableBits zz DeviceNums abc BaudRate 19200 ResolX [String] SerialPath /dev/ttyS3",
                     {}});
    cases.back().want.baudRate = 19200;
    cases.back().want.serialPath = "/dev/ttyS3";
    cases.back().want.customPathFlags = kCustomSerialPath;

    cases.push_back(
        {"a number beyond 32 bits is none", kHeader + "DebugEnableBits 1ffffffff ResolX 4294967296 [String]", {}});

    cases.push_back({"strings end at the first device block or the end word",
                     kHeader + "DebugEnableBits 1 [String] [Device_No.0] UinputPath /dev/uinput SerialPath [EndOfFile]",
                     {}});
    cases.push_back({"a value may not be the end word",
                     kHeader + "DebugEnableBits 1 [String] SerialPath [EndOfFile] UinputPath /dev/uinput",
                     {}});

    cases.push_back({"the end of the file ends every section", kHeader + "DebugEnableBits 3\nDeviceNums 2", {}});
    cases.back().want.debugLevel = 3;
    cases.back().want.deviceNums = 2;

    cases.push_back({"a word longer than 63 characters is cut",
                     kHeader + "DebugEnableBits 1 [String] SerialPath " + longPath + " UinputPath /dev/u",
                     {}});
    cases.back().want.serialPath = longPath.substr(0, 63);
    cases.back().want.uinputPath = "/dev/u";
    cases.back().want.customPathFlags = kCustomSerialPath | kCustomUinputPath;

    cases.push_back(
        {"a wrong header keeps the defaults", "[Other.ini] DebugEnableBits ff [String] SerialPath /dev/x", {}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path("TovinixL.ini"), c.text);
        ExpectSame(Read(Path("TovinixL.ini")), c.want);
    }
}

TEST_F(MainIniTest, ErrorLinesNameTheFileOrTheWord) {
    General defaults;
    ExpectSame(Read(Path("missing.ini")), defaults);
    EXPECT_NE(Log().find("<Main> [E] Failed to open the file: " + Path("missing.ini") +
                         ", set parameter to default.: No such file or directory\n"),
              std::string::npos)
        << Log();

    // Blanks before the header are skipped, and the message shows the word without them.
    WriteFile(Path("TovinixL.ini"), "  [TovinixL]\nDebugEnableBits ff\n");
    ExpectSame(Read(Path("TovinixL.ini")), defaults);
    const std::string log = Log();
    size_t reading = log.find("<Main> File: read - " + Path("TovinixL.ini") + "\n");
    // The match stops before the error text, because errno has no set value when the file was
    // opened and only its content is wrong.
    size_t invalid = log.find("<Main> [E] Found invalid .ini file: [TovinixL], set to default.: ");
    EXPECT_NE(reading, std::string::npos) << log;
    EXPECT_NE(invalid, std::string::npos) << log;
    EXPECT_LT(reading, invalid);
}

}  // namespace
