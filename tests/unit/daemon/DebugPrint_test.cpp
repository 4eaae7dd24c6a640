#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "DebugLogPath.h"
#include "TempLog.h"

namespace {

using DebugPrintTest = TempLogTest;

constexpr char kStampForm[] = "[00:00:00:000]-: ";  // 0: any digit
// Without the terminating zero: 17 characters, the blank after the colon included.
constexpr size_t kStampSize = sizeof kStampForm - 1;

bool HasStamp(const std::string& line) {
    if (line.size() < kStampSize) return false;
    for (size_t i = 0; i < kStampSize; ++i) {
        // The cast matters because isdigit is undefined for a negative char.
        bool fits = kStampForm[i] == '0' ? isdigit(static_cast<unsigned char>(line[i])) != 0 : line[i] == kStampForm[i];
        if (!fits) return false;
    }
    return true;
}

// The text with each line's time stamp checked for its form and removed.
std::string WithoutStamps(const std::string& text) {
    // A line without a stamp is marked rather than dropped, so the caller's comparison fails and
    // shows it. A last line without a line end is taken up to the end of the text.
    std::string rest;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        rest += HasStamp(line) ? line.substr(kStampSize) : "<no stamp>" + line;
        at = end;
    }
    return rest;
}

// The size is compared first, because the unsigned subtraction would wrap for a text shorter than
// the end.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(DebugPrintTest, LinesOfEachFormToEachOutput) {
    struct Case {
        uint8_t output;
        bool error;
        int level;
        std::string stdoutLine;  // after the stamp; empty: nothing
        std::string fileLine;
    };
    const Case cases[] = {
        {0, false, LOG_MAIN, "", "<Main> text 7\n"},
        {1, false, LOG_INIT, "<Init> text 7 \n", ""},
        {2, false, LOG_SCAN, "<Scan> text 7 \n", "<Scan> text 7\n"},
        {0, true, LOG_SHM, "", "<Shm> [E] text 7: No such file or directory\n"},
        {1, true, LOG_PORT, "<Port> [E] text 7 : No such file or directory\n", ""},
        {2, false, LOG_CMD, " text 7 \n", " text 7\n"},  // untagged: the stamp's blank and one more
        {0, false, 0x3, "", " text 7\n"},                // not a single bit: no tag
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
        EXPECT_EQ(WithoutStamps(testing::internal::GetCapturedStdout()), c.stdoutLine);
        EXPECT_EQ(WithoutStamps(Log()), c.fileLine);
    }
}

TEST_F(DebugPrintTest, FileLinesAreAppended) {
    DebugPrint(LOG_MAIN, "one");
    DebugPrint(LOG_MAIN, "two");
    EXPECT_EQ(WithoutStamps(Log()), "<Main> one\n<Main> two\n");
    struct stat info;
    ASSERT_EQ(stat(LogPath, &info), 0);
    // umask tells the old mask only by setting a new one. The value returned is the mask under
    // which the log was created: 022 gives 0644, 077 would give 0600.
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
        // The limit covers the whole line, stamp and line end included. What is cut is the run of
        // x, so the error text and the single line end still fit behind it.
        EXPECT_EQ(line.size(), kLogLineSize - 1);
        EXPECT_EQ(line.find('\n'), line.size() - 1);
        EXPECT_TRUE(EndsWith(line, "x: Permission denied\n") || EndsWith(line, "x : Permission denied\n")) << line;
    }
}

// Whatever else sits at the log path (planted in /tmp by another user) is replaced by a file of
// the daemon's own; nothing is written through it.
TEST_F(DebugPrintTest, FileThatIsNotOursIsReplaced) {
    const std::string target = Path("target");
    WriteFile(target, "keep");
    ASSERT_EQ(symlink(target.c_str(), LogPath), 0);
    DebugPrint(LOG_MAIN, "through a symlink");
    EXPECT_EQ(ReadFile(target), "keep");
    EXPECT_NE(Log().find("through a symlink\n"), std::string::npos);

    // symlink, link and mkfifo fail if the name exists, so the file left by the step before is
    // removed first.
    unlink(LogPath);
    ASSERT_EQ(link(target.c_str(), LogPath), 0);
    DebugPrint(LOG_MAIN, "through a hard link");
    EXPECT_EQ(ReadFile(target), "keep");
    EXPECT_NE(Log().find("through a hard link\n"), std::string::npos);

    unlink(LogPath);
    // Opening a FIFO for writing alone normally waits for a reader, which would hang the test
    // here.
    ASSERT_EQ(mkfifo(LogPath, 0644), 0);
    DebugPrint(LOG_MAIN, "instead of a FIFO nobody reads");  // must not block
    EXPECT_NE(Log().find("instead of a FIFO nobody reads\n"), std::string::npos);

    // Kept last, so that the checks above also run without root.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
    unlink(LogPath);
    WriteFile(LogPath, "theirs");
    ASSERT_EQ(chown(LogPath, 4321, 4321), 0);
    DebugPrint(LOG_MAIN, "instead of another user's file");
    EXPECT_EQ(Log().find("theirs"), std::string::npos);
    EXPECT_NE(Log().find("instead of another user's file\n"), std::string::npos);
}

TEST(DebugLogPathTest, NamesAndStampsHaveNoSurplusZeros) {
    struct tm local {};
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
    // The first blank follows the storage tag; the second is all that LOG_HOOK prints, as it has
    // no tag.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "<Storage>  ");
}

}  // namespace
