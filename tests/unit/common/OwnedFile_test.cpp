#include "OwnedFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A missing file reads as empty text, so a deleted target fails the comparison with "keep" too.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class OwnedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tovinix-owned.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Dir = pattern;
        m_Path = m_Dir + "/file.log";
        m_Target = m_Dir + "/target";
        std::ofstream(m_Target) << "keep";
    }
    void TearDown() override { std::system(("rm -rf '" + m_Dir + "'").c_str()); }

    // SetUp creates only m_Target; nothing exists at m_Path until a test puts something there.
    std::string m_Dir, m_Path, m_Target;
};

// What sits at the path before the program appends a line, and whether the line lands in a
// file of its own there. Nothing planted is ever written through.
TEST_F(OwnedFileTest, AppendsOnlyToAFileOfItsOwn) {
    enum Before { kNothing, kOwnFile, kSymlink, kHardLink, kEmptyDirectory, kFullDirectory, kFifo, kOtherUsersFile };
    struct Case {
        const char* what;
        Before before;
        // False only for the directory that still holds a file; all the other things are replaced,
        // or appended to if already the user's own.
        bool written;
        const char* content;  // of the path afterwards, when written
    };
    const Case cases[] = {
        {"nothing", kNothing, true, "line\n"},
        {"own file", kOwnFile, true, "old\nline\n"},
        {"symlink", kSymlink, true, "line\n"},
        {"hard link", kHardLink, true, "line\n"},
        {"empty directory", kEmptyDirectory, true, "line\n"},
        {"directory with a file", kFullDirectory, false, nullptr},
        {"fifo", kFifo, true, "line\n"},
        {"another user's file", kOtherUsersFile, true, "line\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before == kOtherUsersFile && geteuid() != 0) continue;  // needs root to chown
        // All cases share one directory, so the path is cleared first. For a link, rm takes away
        // the link and not its target.
        std::system(("rm -rf '" + m_Path + "'").c_str());
        switch (c.before) {
            case kNothing: break;
            case kOwnFile: std::ofstream(m_Path) << "old\n"; break;
            case kSymlink: ASSERT_EQ(symlink(m_Target.c_str(), m_Path.c_str()), 0); break;
            case kHardLink: ASSERT_EQ(link(m_Target.c_str(), m_Path.c_str()), 0); break;
            case kEmptyDirectory: ASSERT_EQ(mkdir(m_Path.c_str(), 0755), 0); break;
            case kFullDirectory:
                ASSERT_EQ(mkdir(m_Path.c_str(), 0755), 0);
                std::ofstream(m_Path + "/inside") << "x";
                break;
            // Opening a fifo for writing normally blocks until a reader comes, and there is none
            // here, so a plain open would hang the test.
            case kFifo: ASSERT_EQ(mkfifo(m_Path.c_str(), 0644), 0); break;
            case kOtherUsersFile:
                std::ofstream(m_Path) << "theirs\n";
                ASSERT_EQ(chown(m_Path.c_str(), 4321, 4321), 0);
                break;
        }
        int fd = OpenOrReplaceOwnedFile(m_Path.c_str(), O_WRONLY | O_APPEND);
        EXPECT_EQ(fd >= 0, c.written);
        if (fd >= 0) {
            ASSERT_EQ(write(fd, "line\n", 5), 5);
            close(fd);
            EXPECT_EQ(ReadFile(m_Path), c.content);
            // lstat and not stat, because stat would follow a symlink left at the path and
            // describe the target instead.
            struct stat info;
            ASSERT_EQ(lstat(m_Path.c_str(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode));
            // One link means the file shares nothing with the target, even after the hard link
            // case.
            EXPECT_EQ(info.st_nlink, 1u);
            EXPECT_EQ(info.st_uid, geteuid());
            EXPECT_EQ(info.st_mode & 0777, static_cast<mode_t>(kOwnedFileMode));
        }
        // Checked after refused opens as well.
        EXPECT_EQ(ReadFile(m_Target), "keep");
    }
}

// Reading never replaces anything and never reads through a second link.
TEST_F(OwnedFileTest, OpenTellsForeignFromMissing) {
    // Starts as true, so the call itself must clear it when the file is merely missing.
    bool foreign = true;
    EXPECT_LT(OpenOwnedFile(m_Path.c_str(), O_RDONLY, &foreign), 0);
    EXPECT_FALSE(foreign);
    ASSERT_EQ(link(m_Target.c_str(), m_Path.c_str()), 0);
    EXPECT_LT(OpenOwnedFile(m_Path.c_str(), O_RDONLY, &foreign), 0);
    EXPECT_TRUE(foreign);
    EXPECT_EQ(ReadFile(m_Target), "keep");
    struct stat info;
    // Still two links: the refused open has not replaced or removed the path.
    ASSERT_EQ(stat(m_Path.c_str(), &info), 0);
    EXPECT_EQ(info.st_nlink, 2u);
}

}  // namespace
