#include "Tovinix.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "TempLog.h"

namespace {

using StartupTest = TempLogTest;

struct Outcome {
    int status;
    std::string out;
};

// Calls GetOpt as main would, with the program name first and a null pointer after the last word.
// Words are taken by value because argv points into their writable characters.
Outcome RunGetOpt(std::vector<std::string> words, tagDaemonParam* param) {
    words.insert(words.begin(), "Tovinix");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    int status = GetOpt(static_cast<int>(words.size()), argv.data(), param);
    // Members of a braced list are evaluated in order, and status is already set, so the captured
    // text covers exactly the GetOpt call.
    return {status, testing::internal::GetCapturedStdout()};
}

TEST_F(StartupTest, OptionsOverTheBlock) {
    struct Case {
        std::vector<std::string> words;
        uint32_t debugLevel;
        uint8_t output;
        const char* serialPath;
        const char* uinputPath;
        uint8_t flags;
        uint8_t force, kill;
    };
    const std::string longPath = "/dev/" + std::string(80, 'q');
    const std::string cutPath = longPath.substr(0, 63);
    const Case cases[] = {
        {{}, 1, 0, "/dev/ttyS0", "/dev/input/uinput", 0, 0, 0},
        {{"-d", "4095", "-p", "2"}, 4095, 2, "/dev/ttyS0", "/dev/input/uinput", 0, 0, 0},
        {{"-d", "0x10"}, 0, 0, "/dev/ttyS0", "/dev/input/uinput", 0, 0, 0},
        {{"-d", "verbose"}, 0, 0, "/dev/ttyS0", "/dev/input/uinput", 0, 0, 0},
        {{"-d", "99999999999999999999999"}, 0xFFFFFFFF, 0, "/dev/ttyS0", "/dev/input/uinput", 0, 0, 0},
        {{"-p", "257"}, 1, 1, "/dev/ttyS0", "/dev/input/uinput", 0, 0, 0},
        {{"-r", "/dev/ttyUSB0", "-u", "/dev/uinput"}, 1, 0, "/dev/ttyUSB0", "/dev/uinput", 3, 0, 0},
        {{"-u", "/dev/uinput"}, 1, 0, "/dev/ttyS0", "/dev/uinput", kCustomUinputPath, 0, 0},
        {{"-r", longPath}, 1, 0, cutPath.c_str(), "/dev/input/uinput", 1, 0, 0},
        {{"-z", "-d", "-x", "word", "-f"}, 1, 0, "/dev/ttyS0", "/dev/input/uinput", 0, 1, 0},  // -z takes "-d"
        {{"-k", "-p"}, 1, 0, "/dev/ttyS0", "/dev/input/uinput", 0, 0, 1},                      // -p lacks its number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        tagDaemonParam param;
        InitDefaultParam(&param);
        DebugLevel = 1;
        ShowDebugPosition = 0;
        Outcome got = RunGetOpt(c.words, &param);
        uint32_t level = DebugLevel;
        uint8_t output = ShowDebugPosition;
        ShowDebugPosition = 0;
        EXPECT_EQ(got.status, kGoOn);
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(level, c.debugLevel);
        EXPECT_EQ(output, c.output);
        EXPECT_STREQ(param.SerialPath, c.serialPath);
        EXPECT_STREQ(param.UinputPath, c.uinputPath);
        EXPECT_EQ(param.CustomPathFlags, c.flags);
        EXPECT_EQ(param.ForceRestart, c.force);
        EXPECT_EQ(param.KillRunning, c.kill);
    }
}

TEST_F(StartupTest, VersionsAndTheRefusedPair) {
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string out;
        bool refusedLine;
    };
    const Case cases[] = {
        {{"-v"}, 0, "\n\t\tTovinix version: [2.2.1506]\n\n", false},
        {{"-V"}, 0, "\n\t\tTovinix version: [2.2.1506]\n\n", false},
        {{"-V", "-v"}, 0, "\n\t\tTovinix version: [2.2.1506]\n\n", false},
        {{"-f", "-k"}, 1, "", true},
        {{"-v", "-k", "-f"}, 1, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        unlink(LogPath);
        tagDaemonParam param;
        InitDefaultParam(&param);
        DebugLevel = 1;
        Outcome got = RunGetOpt(c.words, &param);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.out, c.out);
        bool refused = Log().find("<Main> Error: The paramerers 'f' & 'k' can not be set at the same time!\n") !=
                       std::string::npos;
        EXPECT_EQ(refused, c.refusedLine) << Log();
    }
}

TEST_F(StartupTest, ParameterDumpInOrder) {
    tagDaemonParam param;
    InitDefaultParam(&param);
    param.ResolX = 800;
    DebugLevel = LOG_MAIN | LOG_PARAM | 0x100000;
    ShowDebugPosition = 0;
    PrintParamToLog(&param);
    const char* lines[] = {
        "<Main> Daemon Version: [2.2.1506]\n",
        "<Param> DebugMode[100005], ShowDebugPosition[0]\n",
        "<Param> DeviceBaudRate[0]\n",
        "<Param> SerialPath = /dev/ttyS0\n",
        "<Param> UinputPath = /dev/input/uinput\n",
        "<Param> ResolX[800], ResolY[-1]\n",
    };
    const std::string log = Log();
    size_t at = 0;
    for (const char* line : lines) {
        size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " in\n" << log;
        if (found != std::string::npos) at = found;
    }

    unlink(LogPath);
    DebugLevel = LOG_MAIN;
    PrintParamToLog(&param);
    EXPECT_EQ(Log().find("<Param>"), std::string::npos);
}

TEST(StandardDescriptorsTest, ClosedOnesLeadToDevNull) {
    // Runs in a child because closing descriptors 0 and 1 would cut off the test program's own
    // input and output.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(STDIN_FILENO);
        close(STDOUT_FILENO);
        OpenStandardDescriptors();
        char target[64] = "";
        bool ok = readlink("/proc/self/fd/0", target, sizeof target - 1) > 0 && strcmp(target, "/dev/null") == 0;
        // readlink adds no terminator, so the buffer is zeroed again and its last byte is never
        // offered; otherwise the first result could complete a shorter second one.
        memset(target, 0, sizeof target);
        ok = ok && readlink("/proc/self/fd/1", target, sizeof target - 1) > 0 && strcmp(target, "/dev/null") == 0;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
