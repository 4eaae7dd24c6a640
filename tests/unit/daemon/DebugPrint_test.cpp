#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <regex>

#include "DebugLogPath.h"
#include "TempLog.h"

namespace {

using DebugPrintTest = TempLogTest;

const std::string kStamp = R"(\[\d\d:\d\d:\d\d:\d\d\d\]-: )";

TEST_F(DebugPrintTest, LinesOfEachFormToEachOutput) {
    struct Case {
        uint8_t output;
        bool error;
        int level;
        std::string stdoutLine;  // regex after the stamp; empty: nothing
        std::string fileLine;
    };
    const Case cases[] = {
        {0, false, LOG_MAIN, "", R"(<Main> text 7\n)"},
        {1, false, LOG_INIT, R"(<Init> text 7 \n)", ""},
        {2, false, LOG_SCAN, R"(<Scan> text 7 \n)", R"(<Scan> text 7\n)"},
        {0, true, LOG_SHM, "", R"(<Shm> \[E\] text 7: No such file or directory\n)"},
        {1, true, LOG_PORT, R"(<Port> \[E\] text 7 : No such file or directory\n)", ""},
        {2, false, LOG_CMD, R"( text 7 \n)", R"( text 7\n)"},  // untagged: the stamp's blank and one more
        {0, false, 0x3, "", R"( text 7\n)"},                     // not a single bit: no tag
        {3, false, LOG_MAIN, "", ""},
        {255, true, LOG_MAIN, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "output " << int(c.output) << " level " << c.level);
        unlink(LogPath);
        ShowDebugPosition = c.output;
        testing::internal::CaptureStdout();
        errno = ENOENT;
        if (c.error) {
            ErrorPrint(c.level, "text %d", 7);
        } else {
            DebugPrint(c.level, "text %d", 7);
        }
        EXPECT_EQ(errno, ENOENT);
        std::string out = testing::internal::GetCapturedStdout();
        auto expect = [](const std::string& pattern) { return pattern.empty() ? std::string() : kStamp + pattern; };
        if (c.stdoutLine.empty()) {
            EXPECT_EQ(out, "");
        } else {
            EXPECT_TRUE(std::regex_match(out, std::regex(expect(c.stdoutLine)))) << out;
        }
        if (c.fileLine.empty()) {
            EXPECT_EQ(Log(), "");
        } else {
            EXPECT_TRUE(std::regex_match(Log(), std::regex(expect(c.fileLine)))) << Log();
        }
    }
}

TEST_F(DebugPrintTest, FileLinesAreAppended) {
    DebugPrint(LOG_MAIN, "one");
    DebugPrint(LOG_MAIN, "two");
    EXPECT_TRUE(std::regex_match(Log(), std::regex(kStamp + "<Main> one\n" + kStamp + "<Main> two\n")));
    struct stat info;
    ASSERT_EQ(stat(LogPath, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u & ~static_cast<unsigned>(umask(022)));
}

TEST_F(DebugPrintTest, LongTextIsCutButKeepsItsLineEnd) {
    const std::string text(3 * kLogLineSize, 'x');
    ShowDebugPosition = 2;
    testing::internal::CaptureStdout();
    errno = EACCES;
    ErrorPrint(LOG_MAIN, "%s", text.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    for (const std::string& line : {out, Log()}) {
        EXPECT_EQ(line.size(), kLogLineSize - 1);
        EXPECT_EQ(line.find('\n'), line.size() - 1);
        EXPECT_TRUE(std::regex_search(line, std::regex("x ?: Permission denied\n$"))) << line;
    }
}

TEST_F(DebugPrintTest, FileThatIsNotOursIsLeftAlone) {
    const std::string target = Path("target");
    WriteFile(target, "keep");
    ASSERT_EQ(symlink(target.c_str(), LogPath), 0);
    DebugPrint(LOG_MAIN, "through a symlink");
    EXPECT_EQ(ReadFile(target), "keep");

    unlink(LogPath);
    ASSERT_EQ(mkfifo(LogPath, 0644), 0);
    DebugPrint(LOG_MAIN, "into a FIFO nobody reads");  // must not block

    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
    unlink(LogPath);
    WriteFile(LogPath, "other");
    ASSERT_EQ(chown(LogPath, 4321, 4321), 0);
    DebugPrint(LOG_MAIN, "into another user's file");
    EXPECT_EQ(Log(), "other");
}

TEST(DebugLogPathTest, NamesAndStampsHaveNoSurplusZeros) {
    struct tm local{};
    local.tm_year = 2015 - 1900;
    local.tm_mon = 5;
    local.tm_mday = 3;
    local.tm_hour = 9;
    local.tm_min = 40;
    char text[kLogPathSize];
    FormatLogPath(text, sizeof text, local);
    EXPECT_STREQ(text, "/tmp/Tovinix_2015.6.3_9.log");

    local.tm_min = 5;
    local.tm_sec = 3;
    FormatLogTimeStamp(text, sizeof text, local, 7999);
    EXPECT_STREQ(text, "[09:05:03:007]-: ");
}

TEST(DebugLevelHeadTest, TagAndBlank) {
    testing::internal::CaptureStdout();
    printDBGLevelHead(LOG_STORAGE);
    printDBGLevelHead(LOG_HOOK);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "<Storage>  ");
}

}  // namespace
