#include "PidFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "TempLog.h"

namespace {

// A sleeping child process under a given name, ended when the object goes.
class NamedChild {
public:
    // Returns only after the child has reported over the pipe that it carries its name. If the
    // pipe or the fork fails, Pid() is -1, so callers assert on it first.
    explicit NamedChild(const char* name) {
        int ready[2];
        if (pipe(ready) != 0) return;
        m_Pid = fork();
        if (m_Pid == 0) {
            // The name must be set before the byte goes out, or the parent could look at the child
            // while it still has the test program's name.
            prctl(PR_SET_NAME, name);
            char byte = 1;
            if (write(ready[1], &byte, 1) != 1) _exit(1);
            // pause() returns after a handled signal, so the loop keeps the child from ever
            // running on into the test code.
            for (;;) pause();
        }
        char byte;
        // The parent gives up its own write end before reading. Otherwise a child that died
        // without writing would leave the read waiting forever, since the pipe would still have a
        // writer.
        close(ready[1]);
        if (m_Pid < 0 || read(ready[0], &byte, 1) != 1) m_Pid = -1;
        close(ready[0]);
    }
    // WasKilled() sets the pid to -1 once the child is reaped, so no signal goes to a number the
    // system may have reused.
    ~NamedChild() {
        if (m_Pid <= 0) return;
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, nullptr, 0);
    }
    pid_t Pid() const { return m_Pid; }
    // With WNOHANG, waitpid gives 0 only for a child that has not ended. A killed but unreaped
    // child therefore counts as dead here.
    bool Alive() const { return m_Pid > 0 && waitpid(m_Pid, nullptr, WNOHANG) == 0; }
    // Waits for the child's end; true when SIGKILL ended it.
    bool WasKilled() {
        int status = 0;
        // Waits without a time limit, so call it only where a kill is expected: a surviving child
        // would hang the test.
        if (waitpid(m_Pid, &status, 0) != m_Pid) return false;
        m_Pid = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t m_Pid = -1;
};

class PidFileTest : public TempLogTest {
protected:
    void SetUp() override {
        TempLogTest::SetUp();
        m_Lock = Path("Tovinix.lock");
        m_Pid = Path("TouchPID");
        // These are raw pointers into m_Lock and m_Pid, so neither string may change after this
        // line.
        m_Paths = {m_Lock.c_str(), m_Pid.c_str()};
    }
    std::string m_Lock, m_Pid;
    tagPidPaths m_Paths{};
};

// Runs a second daemon's lock step in a child; its exit status is the step's result.
int CheckinInChild(const tagPidPaths& paths, int waitMs) {
    pid_t child = fork();
    if (child == 0) {
        int fd = open("/dev/null", O_WRONLY);
        dup2(fd, STDOUT_FILENO);
        // An exit status holds only a small number, so the result travels as 0 or 1 and is turned
        // back into 0 or kGoOn by the parent. _exit keeps the child from running the test
        // program's own exit steps.
        _exit(CheckinPIDtoFileAt(paths, waitMs) == 0 ? 0 : 1);
    }
    int status = 0;
    // -1 marks a failure of the helper itself, distinct from both results of the lock step.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 0 ? 0 : kGoOn;
}

// Builds the expected file content: pid 4242 gives "4242 " followed by NUL bytes up to
// kPidFileSize.
std::string PidRecord(pid_t pid) {
    std::string record = std::to_string(pid) + " ";
    record.resize(kPidFileSize, '\0');
    return record;
}

TEST(CheckPIDNameTest, OnlyTheExactNameCounts) {
    struct Case {
        const char* name;
        int want;
    };
    const Case cases[] = {{"Tovinix", 1}, {"TovinixU", 0}, {"Tovinix2", 0}, {"xTovinix", 0}, {"Tovini", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NamedChild child(c.name);
        ASSERT_GT(child.Pid(), 0);
        EXPECT_EQ(CheckPIDName(child.Pid()), c.want);
    }
    NamedChild gone("Tovinix");
    // Copied now because WasKilled() clears the object's pid. It also reaps the child; until then
    // the dead process would still occupy its pid.
    pid_t pid = gone.Pid();
    kill(pid, SIGKILL);
    ASSERT_TRUE(gone.WasKilled());
    EXPECT_EQ(CheckPIDName(pid), 0);
    EXPECT_FALSE(IsProcessAlive(pid));
    // To kill(), 0 means the caller's process group and -1 every process it may signal, so neither
    // may pass for a daemon's pid.
    EXPECT_FALSE(IsProcessAlive(0));
    EXPECT_FALSE(IsProcessAlive(-1));
    EXPECT_TRUE(IsProcessAlive(getpid()));
}

// Each row runs a live child, even where the file does not lead to it, so a wrong kill shows up.
// With -k the status is 0 whether or not something was killed; with -f it is kGoOn; with neither,
// only a running daemon gives 0.
TEST_F(PidFileTest, RunningDaemonAndTheOptions) {
    enum Content { kNoFile, kChildPid, kOwnPid, kNoNumber, kSymlinkToChildPid, kChildPidOfAnotherUser };
    struct Case {
        const char* what;
        Content content;
        const char* childName;
        uint8_t force, killRunning;
        int status;
        bool childKilled;
        bool underProcessing;
    };
    const Case cases[] = {
        {"no file", kNoFile, "Tovinix", 0, 0, kGoOn, false, false},
        {"no file, -k", kNoFile, "Tovinix", 0, 1, 0, false, false},
        {"daemon runs", kChildPid, "Tovinix", 0, 0, 0, false, true},
        {"daemon runs, -f", kChildPid, "Tovinix", 1, 0, kGoOn, true, false},
        {"daemon runs, -k", kChildPid, "Tovinix", 0, 1, 0, true, false},
        {"other program", kChildPid, "TovinixU", 0, 0, kGoOn, false, false},
        {"other program, -f", kChildPid, "TovinixU", 1, 0, kGoOn, false, false},
        {"other program, -k", kChildPid, "TovinixU", 0, 1, 0, false, false},
        {"own pid", kOwnPid, "Tovinix", 0, 0, kGoOn, false, false},
        {"no number", kNoNumber, "Tovinix", 0, 1, 0, false, false},
        {"symlink", kSymlinkToChildPid, "Tovinix", 0, 1, 0, false, false},
        {"another user's file", kChildPidOfAnotherUser, "Tovinix", 0, 1, 0, false, false},
    };
    const std::string path = m_Pid;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.content == kChildPidOfAnotherUser && geteuid() != 0) continue;  // needs root to chown
        NamedChild child(c.childName);
        ASSERT_GT(child.Pid(), 0);
        // Clears the last row's entry: writing through a leftover symlink would change its target,
        // and symlink() fails on an existing path.
        unlink(path.c_str());
        switch (c.content) {
            case kNoFile: break;
            case kChildPid: WriteFile(path, PidRecord(child.Pid())); break;
            case kOwnPid: WriteFile(path, PidRecord(getpid())); break;
            case kNoNumber: WriteFile(path, "none"); break;
            case kSymlinkToChildPid:
                WriteFile(Path("elsewhere"), PidRecord(child.Pid()));
                ASSERT_EQ(symlink(Path("elsewhere").c_str(), path.c_str()), 0);
                break;
            case kChildPidOfAnotherUser:
                WriteFile(path, PidRecord(child.Pid()));
                // The content equals that of the kChildPid rows, so only the file's owner can make
                // the difference.
                ASSERT_EQ(chown(path.c_str(), 4321, 4321), 0);
                break;
        }
        tagDaemonParam param{};
        param.ForceRestart = c.force;
        param.KillRunning = c.killRunning;
        testing::internal::CaptureStdout();
        int status = IsDriverRunningAt(&param, m_Paths);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(out, c.underProcessing ? "\n\t Tovinix is under processing. \n\n" : "");
        if (c.childKilled) {
            EXPECT_TRUE(child.WasKilled());
        } else {
            EXPECT_TRUE(child.Alive());
        }
    }
}

TEST_F(PidFileTest, KillsAreLogged) {
    NamedChild child("Tovinix");
    WriteFile(m_Pid, PidRecord(child.Pid()));
    tagDaemonParam param{};
    param.ForceRestart = 1;
    ASSERT_EQ(IsDriverRunningAt(&param, m_Paths), kGoOn);
    const std::string pids = std::to_string(child.Pid());
    const std::string own = std::to_string(getpid());
    const std::string log = Log();
    size_t current = log.find("<Main> Current PID = " + own + "\n");
    size_t another = log.find("<Main> Another daemon pid(" + pids + ") is running\n");
    size_t killed =
        log.find("<Main> Daemon pid(" + pids + ") was killed, keep executing new driver with pid(" + own + ")\n");
    EXPECT_NE(current, std::string::npos) << log;
    EXPECT_LT(current, another);
    EXPECT_LT(another, killed);
    EXPECT_NE(killed, std::string::npos);
}

TEST_F(PidFileTest, RecordIsTenBytesAndReplacesWhatWasThere) {
    enum Before { kNothing, kLongerFile, kSymlink, kAnotherUsersFile, kHardLink, kEmptyDirectory };
    const Before befores[] = {kNothing, kLongerFile, kSymlink, kAnotherUsersFile, kHardLink, kEmptyDirectory};
    const std::string path = m_Pid;
    const std::string target = Path("target");
    for (Before before : befores) {
        SCOPED_TRACE(before);
        if (before == kAnotherUsersFile && geteuid() != 0) continue;
        // unlink() cannot remove a directory, so the directory row stands last, where no later row
        // has to clear it.
        unlink(path.c_str());
        unlink(m_Lock.c_str());  // a new lock file: this process still holds the last one's lock
        WriteFile(target, "keep");
        // A link to a file of our own (another user links root's /etc/shadow where the kernel
        // lets them): writing the PID file would overwrite the target.
        if (before == kHardLink) {
            ASSERT_EQ(link(target.c_str(), path.c_str()), 0);
        }
        if (before == kEmptyDirectory) {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        }
        // Thirty bytes, so a tail left over from the old content would show in the comparison.
        if (before == kLongerFile) WriteFile(path, "123456789012345678901234567890");
        if (before == kSymlink) {
            ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
        }
        if (before == kAnotherUsersFile) {
            WriteFile(path, "4242");
            ASSERT_EQ(chown(path.c_str(), 4321, 4321), 0);
        }
        // Each run takes the lock anew: an earlier run's descriptor is closed then.
        ASSERT_EQ(CheckinPIDtoFileAt(m_Paths, 0), kGoOn);
        EXPECT_EQ(ReadFile(path), PidRecord(getpid()));
        EXPECT_EQ(ReadFile(m_Lock), PidRecord(getpid()));
        EXPECT_EQ(ReadFile(target), "keep");
        struct stat info;
        // lstat looks at the entry itself; stat would follow a surviving symlink and report the
        // regular file behind it. The link count of 1 likewise shows that the hard link was
        // replaced, not reused.
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_uid, geteuid());
        EXPECT_EQ(info.st_nlink, 1u);
    }
}

TEST_F(PidFileTest, SecondDaemonFindsTheLockHeld) {
    ASSERT_EQ(CheckinPIDtoFileAt(m_Paths, 0), kGoOn);
    // A second daemon starting at the same moment found no running daemon in the file, yet the
    // first one holds the lock.
    EXPECT_EQ(CheckinInChild(m_Paths, 50), 0);
    EXPECT_EQ(ReadFile(m_Pid), PidRecord(getpid()));
    EXPECT_EQ(ReadFile(m_Lock), PidRecord(getpid()));
}

// Something that cannot be replaced at the PID file's path (a directory with a file in it)
// neither lets a second daemon start nor hides the running one from -k.
TEST_F(PidFileTest, UnreplaceablePidFileKeepsSingleInstanceAndKill) {
    ASSERT_EQ(mkdir(m_Pid.c_str(), 0755), 0);
    // The file inside keeps the directory from being removed, unlike the empty one that the record
    // test expects to be replaced.
    WriteFile(m_Pid + "/planted", "x");
    ASSERT_EQ(CheckinPIDtoFileAt(m_Paths, 0), kGoOn);
    EXPECT_NE(Log().find("<Main> Open " + m_Pid + " failed, maybe /data/ is not writable.\n"), std::string::npos)
        << Log();
    EXPECT_EQ(CheckinInChild(m_Paths, 50), 0);

    NamedChild daemon("Tovinix");
    ASSERT_GT(daemon.Pid(), 0);
    // The PID path is still a directory, so the daemon's pid can be found only through the lock
    // file.
    WriteFile(m_Lock, PidRecord(daemon.Pid()));  // as the running daemon recorded it
    tagDaemonParam param{};
    param.KillRunning = 1;
    EXPECT_EQ(IsDriverRunningAt(&param, m_Paths), 0);
    EXPECT_TRUE(daemon.WasKilled());
}

}  // namespace
