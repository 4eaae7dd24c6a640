// Accepting the daemon and reading its controllers from the manager table.
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

#include "DoubleFixture.h"

namespace {

class Table : public WithDouble {
protected:
    void SetUp() override { Start(); }
    // Reads both fields from the table on each call, because the double changes them between the
    // checks.
    int Running() { return IsDaemonRunning(m_table->DaemonPID, m_table->CheckWord); }
};

TEST_F(Table, DaemonIsAcceptedOnlyWithItsCheckWordAndALiveProcess) {
    EXPECT_EQ(Running(), 1);
    char version[32];
    CopyDaemonVersion(m_table, version, sizeof version);
    EXPECT_STREQ(version, "2.2.1506");
    ASSERT_TRUE(Send("checkword bad"));
    EXPECT_EQ(Running(), 0);
    ASSERT_TRUE(Send("pid 0"));
    EXPECT_EQ(Running(), 0);
    ASSERT_TRUE(Send("pid -5"));
    EXPECT_EQ(Running(), 0);
    // The check word fits here, so process 0 has to be refused for its own sake.
    EXPECT_EQ(IsDaemonRunning(0, ManagerCheckWord(0)), 0);
}

TEST_F(Table, RootDaemonIsAcceptedByAnotherUser) {
    const pid_t daemon = m_double->pid();
    // A child process gives up root, since the test process could not get it back after setuid.
    // Exit code 2 means the user could not be changed, 1 that the daemon was refused. _exit keeps
    // the child from running the parent's exit handlers.
    const pid_t child = fork();
    if (child == 0) {
        if (setuid(65534) != 0) _exit(2);
        _exit(IsDaemonRunning(daemon, ManagerCheckWord(daemon)) == 1 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(Table, KilledDaemonIsNotAccepted) {
    // Copied before the kill, so the pair still matches and only the missing process can cause the
    // refusal.
    const int32_t pid = m_table->DaemonPID, check = m_table->CheckWord;
    m_double->Kill();
    EXPECT_EQ(IsDaemonRunning(pid, check), 0);
}

TEST_F(Table, EntriesAReaderMustSkipAreSkippedAndPathsAreBounded) {
    ASSERT_TRUE(Send("hostile-entries 0"));
    DeviceInfoInShareMem entries[kMaxManagedDevices];
    int indices[kMaxManagedDevices];
    ASSERT_EQ(CopyUsedDeviceEntries(m_table, entries, indices, kMaxManagedDevices), 2);
    EXPECT_EQ(indices[0], 0);
    EXPECT_STREQ(entries[0].DevicePath, "/dev/hidraw0");
    EXPECT_EQ(indices[1], 1);
    // 63 characters and a terminator: the longer path is cut, not run on into the next field.
    EXPECT_EQ(std::strlen(entries[1].DevicePath), 63u);
    // With room for one entry the copy stops there, although two could be used.
    EXPECT_EQ(CopyUsedDeviceEntries(m_table, entries, indices, 1), 1);
}

TEST(TableEntry, FreeOrMalformedEntriesAreNotUsed) {
    // A good entry as the base; each copy below spoils one thing, so a refusal has one possible
    // cause.
    DeviceInfoInShareMem good = {};
    std::strcpy(good.DevicePath, "/dev/ttyS1");
    good.DeviceD2AKey = 12;
    good.DeviceA2DKey = 20;
    good.DeviceD2ASize = good.DeviceA2DSize = 524;
    EXPECT_EQ(IsUsedDeviceEntry(good), 1);
    DeviceInfoInShareMem freed = good;
    // Five bytes, terminator included, replace "/dev/" and leave "ttyS1" behind it.
    std::memcpy(freed.DevicePath, "NULL", 5);  // the old path stays behind the terminator
    EXPECT_EQ(IsUsedDeviceEntry(freed), 0);
    DeviceInfoInShareMem wrongSize = good;
    wrongSize.DeviceD2ASize = 4096;
    EXPECT_EQ(IsUsedDeviceEntry(wrongSize), 0);
    DeviceInfoInShareMem noKey = good;
    noKey.DeviceA2DKey = 0;
    EXPECT_EQ(IsUsedDeviceEntry(noKey), 0);
}

}  // namespace
