// The manager table on a real segment. The key is fixed, so the program first moves itself into
// an IPC namespace of its own: the host's segments are never seen or touched.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DaemonParam.h"
#include "ShareMem.h"
#include "manager.h"

namespace {

// Evaluated during static initialisation, because CLONE_NEWUSER is refused to a process that
// already runs several threads. The plain CLONE_NEWIPC needs privilege; an ordinary user gets it
// together with a new user namespace, where the process holds the needed capability. If both calls
// fail the flag stays false and SetUp skips the test.
bool g_PrivateIpc = unshare(CLONE_NEWIPC) == 0 || unshare(CLONE_NEWUSER | CLONE_NEWIPC) == 0;

// The two keys lie 8 apart: key 1000 gives 1000 for D2A and 1008 for A2D. Bytes after the path
// stay zero, so a test can compare a whole entry.
DeviceInfoInShareMem OwnEntry(const char* path, int32_t key) {
    DeviceInfoInShareMem entry{};
    std::snprintf(entry.DevicePath, sizeof(entry.DevicePath), "%s", path);
    entry.DevInterface = kDevInterfaceUSB;
    entry.DeviceD2AKey = key;
    entry.DeviceD2ASize = 524;
    entry.DeviceA2DKey = key + 8;
    entry.DeviceA2DSize = 524;
    return entry;
}

// A device without rings: its own entry is still free.
DeviceInfoInShareMem NoRings() {
    // With zero keys and sizes and the free marker as path, this passes EntryIsFree; only
    // DevInterface differs from the 0xFF of a fresh entry.
    DeviceInfoInShareMem entry{};
    std::memcpy(entry.DevicePath, kFreeDevicePath, sizeof(kFreeDevicePath));
    entry.DevInterface = kDevInterfaceUSB;
    return entry;
}

// The string comparison stops at the first NUL, so remains of an older path behind the marker
// don't count. DevInterface is left out because a freed entry keeps it.
bool EntryIsFree(const DeviceInfoInShareMem& e) {
    return std::string(e.DevicePath) == "NULL" && e.DeviceD2AKey == 0 && e.DeviceD2ASize == 0 && e.DeviceA2DKey == 0 &&
           e.DeviceA2DSize == 0;
}

void DropSegment() {
    // Size 0 without IPC_CREAT only looks the key up, so a missing segment yields -1 instead of a
    // new one.
    int id = shmget(kManagerShmKey, 0, 0);
    if (id >= 0) shmctl(id, IPC_RMID, nullptr);
}

shmid_ds SegmentInfo() {
    // Looked up by key, not through the manager's m_ShmID, so the result describes whichever
    // segment the key names now. If there is none, the structure stays zeroed.
    shmid_ds info{};
    shmctl(shmget(kManagerShmKey, 0, 0), IPC_STAT, &info);
    return info;
}

class ManagerTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!g_PrivateIpc) GTEST_SKIP() << "no IPC namespace of our own";
        DropSegment();
    }
    void TearDown() override {
        // Detach first: a segment marked with IPC_RMID is destroyed only after its last detach.
        // The pointer is cleared because manager_ outlives TearDown and would otherwise hold a
        // stale address.
        if (manager_.m_pShareTable) shmdt(manager_.m_pShareTable);
        manager_.m_pShareTable = nullptr;
        DropSegment();
    }
    ManagerShareMemoryTable* Create() {
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value;
        // callers may therefore receive null.
        EXPECT_EQ(manager_.CreateManagerShareMem(), 0);
        return manager_.m_pShareTable;
    }

    // Must be declared before manager_, whose initialiser takes its address.
    tagDaemonParam param_{};
    CManager manager_{&param_};
};

TEST_F(ManagerTableTest, FreshTableHasVersionPidCheckWordAndTenFreeEntries) {
    // Left-over bytes of an earlier daemon must not survive.
    int id = shmget(kManagerShmKey, sizeof(ManagerShareMemoryTable), IPC_CREAT | 0666);
    void* old = shmat(id, nullptr, 0);
    // A nonzero pattern makes any byte the manager fails to initialise show up in the checks
    // below.
    std::memset(old, 0xAB, sizeof(ManagerShareMemoryTable));
    shmdt(old);

    ManagerShareMemoryTable* table = Create();
    // A segment of the right size and owner is taken over, not replaced: the id is unchanged.
    EXPECT_EQ(manager_.m_ShmID, id);
    // The array's tail is zero-filled, so the comparison also covers the bytes behind the version
    // text.
    const char expectedVersion[kDaemonVersionField] = "2.2.1506";
    EXPECT_EQ(std::memcmp(table->Daemon_Version, expectedVersion, sizeof(expectedVersion)), 0);
    EXPECT_EQ(table->DaemonPID, getpid());
    EXPECT_EQ(table->CheckWord, getpid() + 0x13572468);
    EXPECT_EQ(table->NumsofDevices, 0);
    for (const auto& entry : table->DeviceInfo) {
        EXPECT_TRUE(EntryIsFree(entry));
        EXPECT_EQ(entry.DevInterface, 0xFF);
        // The explicit length of 5 includes the terminator; the loop below then requires zeros up
        // to the end, which is stricter than EntryIsFree.
        EXPECT_EQ(std::string(entry.DevicePath, 5), std::string("NULL\0", 5));
        for (size_t i = 5; i < sizeof(entry.DevicePath); ++i) EXPECT_EQ(entry.DevicePath[i], 0);
    }
    EXPECT_EQ(SegmentInfo().shm_perm.mode & 0777, 0666u);
}

struct ForeignSegment {
    const char* name;
    size_t size;
    // 0 stands for the effective user running the test, not for root.
    uid_t owner;
    unsigned mode;
};

class ForeignSegmentTest : public ManagerTableTest, public ::testing::WithParamInterface<ForeignSegment> {};

// Whoever left a segment under the key, the daemon starts with a table of its own, 0666.
TEST_P(ForeignSegmentTest, IsReplacedOrMended) {
    const ForeignSegment& c = GetParam();
    int id = shmget(kManagerShmKey, c.size, IPC_CREAT | 0600);
    ASSERT_GE(id, 0);
    shmid_ds info{};
    // IPC_SET writes uid, gid and mode together, so the current values are read first to leave the
    // gid as it was.
    shmctl(id, IPC_STAT, &info);
    info.shm_perm.uid = c.owner == 0 ? geteuid() : c.owner;
    info.shm_perm.mode = static_cast<unsigned short>(c.mode);
    if (shmctl(id, IPC_SET, &info) != 0 && c.owner != 0) GTEST_SKIP() << "cannot hand a segment to another user";

    ManagerShareMemoryTable* table = Create();
    ASSERT_NE(table, nullptr);
    shmid_ds now = SegmentInfo();
    // shm_segsz is the size requested at creation, not rounded up to pages, so even a small
    // difference from the table's size shows.
    EXPECT_EQ(now.shm_segsz, sizeof(ManagerShareMemoryTable));
    EXPECT_EQ(now.shm_perm.uid, geteuid());
    EXPECT_EQ(now.shm_perm.mode & 0777, 0666u);
    EXPECT_EQ(table->DaemonPID, getpid());
}

// Each case spoils one property only: the size in two of them, then the owner, then the mode.
INSTANTIATE_TEST_SUITE_P(Segments, ForeignSegmentTest,
                         ::testing::Values(ForeignSegment{"Smaller", 100, 0, 0666},
                                           ForeignSegment{"Larger", 4096, 0, 0666},
                                           ForeignSegment{"OtherOwner", sizeof(ManagerShareMemoryTable), 12345, 0666},
                                           ForeignSegment{"OwnButClosed", sizeof(ManagerShareMemoryTable), 0, 0600}),
                         [](const ::testing::TestParamInfo<ForeignSegment>& info) { return info.param.name; });

TEST_F(ManagerTableTest, EntersFreesAndReusesTheLowestEntry) {
    ManagerShareMemoryTable* table = Create();
    int8_t first = -1, second = -1, third = -1;
    DeviceInfoInShareMem a = OwnEntry("/dev/hidraw0", 1000), b = OwnEntry("/dev/hidraw1", 2000);
    // AddEntry returns the new device count and stores the entry's index through the pointer. 0
    // means the device already had its entry, -1 that there is no table.
    EXPECT_EQ(manager_.AddEntry(a, &first), 1);
    EXPECT_EQ(manager_.AddEntry(b, &second), 2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(std::memcmp(&table->DeviceInfo[1], &b, sizeof(b)), 0);

    // Entering again changes nothing.
    EXPECT_EQ(manager_.AddEntry(a, &first), 0);
    EXPECT_EQ(table->NumsofDevices, 2);

    manager_.RemoveEntry(&first);
    EXPECT_EQ(first, -1);
    EXPECT_TRUE(EntryIsFree(table->DeviceInfo[0]));
    EXPECT_EQ(table->DeviceInfo[0].DevInterface, kDevInterfaceUSB);
    // The marker "NULL" and its terminator overwrite just the five bytes of "/dev/", so the old
    // name can still be read from offset 5.
    EXPECT_EQ(std::string(table->DeviceInfo[0].DevicePath + 5), "hidraw0");  // the rest stays behind
    EXPECT_EQ(table->NumsofDevices, 1);
    EXPECT_EQ(GetDeviceIndex(table, b), 1);

    // The count returns to 2 while the index is 0: entry 1 has not moved and the gap before it is
    // filled.
    EXPECT_EQ(manager_.AddEntry(OwnEntry("/dev/hidraw2", 3000), &third), 2);
    EXPECT_EQ(third, 0);

    // Freeing twice, or a device that never had an entry, changes nothing.
    manager_.RemoveEntry(&first);
    int8_t never = -1;
    manager_.RemoveEntry(&never);
    EXPECT_EQ(table->NumsofDevices, 2);
}

TEST_F(ManagerTableTest, DevicesWithoutRingsStillTakeEntriesOfTheirOwn) {
    ManagerShareMemoryTable* table = Create();
    int8_t first = -1, second = -1;
    EXPECT_EQ(manager_.AddEntry(NoRings(), &first), 1);
    // Both entries are byte for byte the same and look free, so neither their contents nor a match
    // with an existing entry may decide whether a place is taken.
    EXPECT_EQ(manager_.AddEntry(NoRings(), &second), 2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(table->DeviceInfo[1].DevInterface, kDevInterfaceUSB);
    manager_.RemoveEntry(&second);
    EXPECT_EQ(table->NumsofDevices, 1);
    EXPECT_EQ(table->DeviceInfo[0].DevInterface, kDevInterfaceUSB);
}

TEST_F(ManagerTableTest, EleventhDeviceGetsNoEntry) {
    ManagerShareMemoryTable* table = Create();
    std::vector<int8_t> index(11, -1);
    for (int i = 0; i < 11; ++i) {
        manager_.AddEntry(OwnEntry(("/dev/hidraw" + std::to_string(i)).c_str(), 1000 * (i + 1)), &index[i]);
    }
    EXPECT_EQ(index[9], 9);
    EXPECT_EQ(index[10], -1);
    EXPECT_EQ(table->NumsofDevices, 10);
    // An index of -1 must leave the count alone, or a refused device would lower it when it goes.
    manager_.RemoveEntry(&index[10]);
    EXPECT_EQ(table->NumsofDevices, 10);
}

// The count follows the entries even after somebody else has written the table.
TEST_F(ManagerTableTest, FreesByIndexWhateverTheTableSays) {
    ManagerShareMemoryTable* table = Create();
    int8_t index = -1;
    manager_.AddEntry(OwnEntry("/dev/hidraw0", 1000), &index);
    // With the count already at 0, a mere decrement on freeing would end at -1. The changed key
    // below likewise defeats finding the entry by its contents.
    table->NumsofDevices = 0;
    table->DeviceInfo[0].DeviceD2AKey = 77;
    std::memset(table->Daemon_Version, 'x', sizeof(table->Daemon_Version));
    manager_.RemoveEntry(&index);
    EXPECT_TRUE(EntryIsFree(table->DeviceInfo[0]));
    EXPECT_EQ(table->NumsofDevices, 0);
    EXPECT_STREQ(table->Daemon_Version, "2.2.1506");
}

// Scribbles another user may make on the table, and what the next scan cycle puts back: the
// header, the count, the daemon's own entries as it entered them and free entries as free.
TEST_F(ManagerTableTest, RepublishPutsBackWhatOthersScribbled) {
    struct Case {
        const char* what;
        // Lambdas without captures convert to this plain function pointer.
        void (*scribble)(ManagerShareMemoryTable*);
    };
    const Case cases[] = {
        {"own entry zeroed",
         [](ManagerShareMemoryTable* t) { std::memset(&t->DeviceInfo[1], 0, sizeof t->DeviceInfo[1]); }},
        {"own keys changed", [](ManagerShareMemoryTable* t) { t->DeviceInfo[1].DeviceA2DKey = 4242; }},
        {"own path changed", [](ManagerShareMemoryTable* t) { std::strcpy(t->DeviceInfo[1].DevicePath, "/tmp/x"); }},
        {"own path made NULL", [](ManagerShareMemoryTable* t) { std::strcpy(t->DeviceInfo[1].DevicePath, "NULL"); }},
        {"count zeroed", [](ManagerShareMemoryTable* t) { t->NumsofDevices = 0; }},
        {"count too high", [](ManagerShareMemoryTable* t) { t->NumsofDevices = 1000; }},
        {"pid and check word",
         [](ManagerShareMemoryTable* t) {
             t->DaemonPID = 1;
             t->CheckWord = 0;
         }},
        {"version", [](ManagerShareMemoryTable* t) { std::memset(t->Daemon_Version, 'x', sizeof t->Daemon_Version); }},
        {"keys in a free entry",
         [](ManagerShareMemoryTable* t) {
             // Filled in like a real device, with keys 8 apart, in an entry the daemon never
             // handed out.
             t->DeviceInfo[4].DeviceD2AKey = 5000;
             t->DeviceInfo[4].DeviceD2ASize = 524;
             t->DeviceInfo[4].DeviceA2DKey = 5008;
             t->DeviceInfo[4].DeviceA2DSize = 524;
         }},
        {"path in a free entry", [](ManagerShareMemoryTable* t) { std::strcpy(t->DeviceInfo[0].DevicePath, "/x"); }},
    };
    ManagerShareMemoryTable* table = Create();
    int8_t first = -1, second = -1;
    ASSERT_EQ(manager_.AddEntry(OwnEntry("/dev/hidraw0", 1000), &first), 1);
    ASSERT_EQ(manager_.AddEntry(OwnEntry("/dev/hidraw1", 2000), &second), 2);
    manager_.RemoveEntry(&first);  // entry 0 freed, keeps its interface and the rest of its path
    ManagerShareMemoryTable healthy;
    // A raw copy, so the later memcmp also demands the "hidraw0" left behind in freed entry 0, not
    // just a free marker.
    std::memcpy(&healthy, table, sizeof healthy);
    EXPECT_EQ(manager_.RepublishShareMem(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.scribble(table);
        EXPECT_GT(manager_.RepublishShareMem(), 0);
        EXPECT_EQ(std::memcmp(table, &healthy, sizeof healthy), 0);
        // A second pass finding nothing to mend shows the repair was complete, and the next case
        // starts from a healthy table.
        EXPECT_EQ(manager_.RepublishShareMem(), 0);
    }
}

TEST_F(ManagerTableTest, WithoutTableNothingIsEntered) {
    int8_t index = -1;
    EXPECT_EQ(manager_.AddEntry(OwnEntry("/dev/hidraw0", 1000), &index), -1);
    EXPECT_EQ(index, -1);
    manager_.RemoveEntry(&index);
}

// Device threads enter at the same moment while the main thread frees: no entry is taken twice.
TEST_F(ManagerTableTest, ConcurrentEnteringTakesDistinctEntries) {
    ManagerShareMemoryTable* table = Create();
    int8_t resident = -1;
    // The resident and eight threads need at most nine of the ten entries, so no thread is
    // refused, whether the resident is freed early or late.
    manager_.AddEntry(OwnEntry("/dev/hidraw9", 9000), &resident);
    // Sized before the threads start: each writes its own element and the vector never reallocates
    // beneath them.
    std::vector<int8_t> index(8, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back(
            [&, i] { manager_.AddEntry(i % 2 ? NoRings() : OwnEntry("/dev/x", 100 * (i + 1)), &index[i]); });
    }
    manager_.RemoveEntry(&resident);
    for (auto& t : threads) t.join();
    // The set merges duplicates, so eight members mean eight different values. A single -1 would
    // still pass that test, hence the separate check for it.
    std::set<int> taken(index.begin(), index.end());
    EXPECT_EQ(taken.size(), 8u);
    EXPECT_EQ(taken.count(-1), 0u);
    EXPECT_EQ(table->NumsofDevices, 8);
}

}  // namespace
