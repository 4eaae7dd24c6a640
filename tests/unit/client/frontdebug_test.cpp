// The front ends' log lines, byte for byte but for the clock, and the kernel-version rule.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "FrontDebug.h"

namespace {

// Matches a stamp such as "[09:05:07:042]-: " by its digits alone, so the time of the run does not
// matter.
const char kStamp[] = R"(\[\d\d:\d\d:\d\d:\d\d\d\]-: )";

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FrontLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/frontlogXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        // LogPath is a global of the logging code; pointing it into a fresh directory gives each
        // test a log that does not exist yet.
        snprintf(LogPath, sizeof LogPath, "%s/front.log", dir);
        m_saved = ShowDebugPosition;
    }
    void TearDown() override {
        ShowDebugPosition = m_saved;
        unlink(LogPath);
        // rmdir removes only an empty directory, so the files go first. unlink on a name that was
        // never created just fails, which is fine here.
        unlink((m_dir + "/elsewhere").c_str());
        rmdir(m_dir.c_str());
    }
    // Runs fn with standard output going to a file; returns what it wrote there.
    template <class Fn>
    std::string Stdout(Fn fn) {
        const std::string path = m_dir + "/stdout";
        // Text buffered earlier must leave before the descriptor changes, or it would end up in
        // the capture.
        fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        FILE* capture = fopen(path.c_str(), "w");
        dup2(fileno(capture), STDOUT_FILENO);
        fn();
        // Flushed before standard output is put back; otherwise what fn printed could still sit in
        // the buffer and go to the real output.
        fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
        fclose(capture);
        const std::string text = ReadFile(path);
        unlink(path.c_str());
        return text;
    }
    std::string m_dir;
    uint8_t m_saved = 1;
};

// The whole text has to fit the pattern, so an extra blank, line or message fails the test.
bool Matches(const std::string& text, const std::string& pattern) {
    return std::regex_match(text, std::regex(pattern));
}

TEST_F(FrontLogTest, DebugLineOnStandardOutputEndsWithBlankAndNewline) {
    ShowDebugPosition = 1;
    const std::string out = Stdout([] { DebugPrint(DBG_COMMAND, "<CPort> %s", "Open"); });
    EXPECT_TRUE(Matches(out, std::string(kStamp) + "<Command> <CPort> Open \n")) << out;
    // No log file exists: with position 1 the line goes to standard output alone.
    EXPECT_EQ(access(LogPath, F_OK), -1);
}

TEST_F(FrontLogTest, DebugLineInLogFileEndsWithNewlineOnly) {
    ShowDebugPosition = 0;
    const std::string out = Stdout([] {
        DebugPrint(DBG_COMMAND, "<CPort> Open");
        DebugPrint(DBG_THREAD, "<Rx> n=%d", 5);
    });
    EXPECT_EQ(out, "");
    EXPECT_TRUE(
        Matches(ReadFile(LogPath), std::string(kStamp) + "<Command> <CPort> Open\n" + kStamp + "<Thread> <Rx> n=5\n"))
        << ReadFile(LogPath);
}

TEST_F(FrontLogTest, ErrorLineInBothPlacesCarriesTheSystemError) {
    ShowDebugPosition = 2;
    const std::string out = Stdout([] {
        errno = ENOENT;
        ErrorPrint(DBG_UTILITY, "<CCalib> Failed to allocate the class of CCal.");
    });
    const std::string error = strerror(ENOENT);
    EXPECT_TRUE(Matches(
        out,
        std::string(kStamp) + "<Utility> \\[E\\] <CCalib> Failed to allocate the class of CCal\\. : " + error + "\n"))
        << out;
    EXPECT_TRUE(Matches(
        ReadFile(LogPath),
        std::string(kStamp) + "<Utility> \\[E\\] <CCalib> Failed to allocate the class of CCal\\.: " + error + "\n"))
        << ReadFile(LogPath);
}

// A failure that set no errno: whatever errno holds from earlier calls is not its reason.
TEST_F(FrontLogTest, FailLineCarriesNoSystemError) {
    ShowDebugPosition = 2;
    const std::string out = Stdout([] {
        errno = EAGAIN;
        FailPrint(DBG_CALIB, "<CalMap> Cannot open the display \"%s\"", ":9");
    });
    EXPECT_TRUE(Matches(out, std::string(kStamp) + "<Calib> \\[E\\] <CalMap> Cannot open the display \":9\" \n"))
        << out;
    EXPECT_TRUE(
        Matches(ReadFile(LogPath), std::string(kStamp) + "<Calib> \\[E\\] <CalMap> Cannot open the display \":9\"\n"))
        << ReadFile(LogPath);
}

TEST_F(FrontLogTest, LevelWithoutTagAndOutputsThatWriteNothing) {
    ShowDebugPosition = 1;
    // Level 3 has no tag, but the blank that follows a tag is still written, hence two blanks
    // between the stamp and the text.
    EXPECT_TRUE(Matches(Stdout([] { DebugPrint(3, "text"); }), std::string(kStamp) + " text \n"));
    // Position 0 means the file, 1 standard output and 2 both; 5 is none of these, so the line
    // goes nowhere.
    ShowDebugPosition = 5;
    EXPECT_EQ(Stdout([] { DebugPrint(DBG_MAIN, "text"); }), "");
    EXPECT_EQ(access(LogPath, F_OK), -1);
}

TEST_F(FrontLogTest, LongLineIsCutOnStandardOutputOnly) {
    ShowDebugPosition = 2;
    const std::string text(2000, 'x');
    const std::string out = Stdout([&] { DebugPrint(DBG_MAIN, "%s", text.c_str()); });
    // The 2000 characters reach standard output shortened to fewer than 600, while the log file
    // holds them all.
    EXPECT_LT(out.size(), 600u);
    EXPECT_NE(ReadFile(LogPath).find(text), std::string::npos);
}

TEST_F(FrontLogTest, LogFileIsNotFollowedThroughALink) {
    ShowDebugPosition = 0;
    const std::string target = m_dir + "/elsewhere";
    { std::ofstream(target) << "keep"; }
    // The link stands where the log should be, so a logger that followed it would change "keep" in
    // the target.
    ASSERT_EQ(symlink(target.c_str(), LogPath), 0);
    DebugPrint(DBG_MAIN, "line");
    EXPECT_EQ(ReadFile(target), "keep");
}

TEST(FrontLogPath, NameCarriesProgramWordAndStartHour) {
    SetLogPath("Pivane");
    // A "U" follows the program word. Month, day and hour have no leading zero, so "09" would not
    // match, and the hour ends at 23.
    EXPECT_TRUE(Matches(LogPath, R"(/tmp/PivaneU_20\d\d\.[1-9]\d?\.[1-9]\d?_(\d|1\d|2[0-3])\.log)")) << LogPath;
}

TEST(KernelVersion, NumbersAndZeroBytesForUSB) {
    const struct {
        const char* text;
        // The last number is the byteShift expected: 1 for 2.6.32 and 2.6.34, 0 from 2.6.35 on.
        // Text without a version gives three zeros and also shift 0, although zero is below
        // 2.6.35. "Linux version " takes 14 of the 20 bytes read, so of "3.10.104" only "3.10.1"
        // is left.
        int major, minor, release, shift;
    } cases[] = {
        {"Linux version 2.6.34 (x@y) #1", 2, 6, 34, 1},
        {"Linux version 2.6.35.4 (x@y) #1", 2, 6, 35, 0},
        {"Linux version 3.2.0-4-amd64 (debian)", 3, 2, 0, 0},
        {"Linux version 2.6.32-5-amd64 (debian)", 2, 6, 32, 1},
        {"Linux version 3.10.104 (x@y)", 3, 10, 1, 0},  // only 20 bytes are read
        {"Linux version 6", 6, 0, 0, 0},
        {"Linux", 0, 0, 0, 0},
    };
    char path[] = "/tmp/versionXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Only the unique name is needed; each case then rewrites the file from empty.
    close(fd);
    for (const auto& c : cases) {
        { std::ofstream(path) << c.text; }
        GetKernelVersionFrom(path);
        // Works from the version globals, so it has to come after they are read from the file.
        GetUSBBytesShift();
        EXPECT_EQ(Kernel_Major, c.major) << c.text;
        EXPECT_EQ(Kernel_Minor, c.minor) << c.text;
        EXPECT_EQ(Kernel_Release, c.release) << c.text;
        EXPECT_EQ(byteShift, c.shift) << c.text;
    }
    unlink(path);
    // byteShift is global; back to 0 so that later tests do not inherit a case's value.
    byteShift = 0;
}

TEST(KernelVersion, MissingFileLeavesTheNumbers) {
    // The test before this one leaves its last version in these globals, so they are cleared to
    // give the check a known start.
    Kernel_Major = 0;
    Kernel_Minor = 0;
    Kernel_Release = 0;
    GetKernelVersionFrom("/nonexistent/version");
    GetUSBBytesShift();
    EXPECT_EQ(Kernel_Major, 0);
    EXPECT_EQ(byteShift, 0);
}

}  // namespace
