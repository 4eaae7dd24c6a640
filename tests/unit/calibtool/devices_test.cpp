// Which controller a device word names, in a table whose used entries lie anywhere.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Calib.h"

namespace {

// Puts a table in the fixture's own memory behind a CCalib, so a test can place entries at any
// index without a daemon.
class Devices : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&m_table, 0, sizeof m_table);
        // The text "NULL" marks a path as free, so after this loop the table has no used entry.
        for (DeviceInfoInShareMem& entry : m_table.DeviceInfo) std::strcpy(entry.DevicePath, "NULL");
        m_calib.m_pTable = &m_table;
    }
    // Leaves m_calib without a pointer to the fixture's table before both are destroyed.
    void TearDown() override { m_calib.m_pTable = nullptr; }

    void Use(int index, const char* path) {
        DeviceInfoInShareMem& entry = m_table.DeviceInfo[index];
        std::strncpy(entry.DevicePath, path, sizeof entry.DevicePath);
        // The keys differ for each entry and direction: index 3 gets 1003 and 2003.
        entry.DeviceD2AKey = 1000 + index;
        entry.DeviceA2DKey = 2000 + index;
        entry.DeviceD2ASize = entry.DeviceA2DSize = 524;
    }
    // Takes the word by value because CheckDeviceNode wants a writable char pointer; for an empty
    // word that pointer is at the terminator.
    int Named(std::string word) { return CheckDeviceNode(&m_calib, &word[0]); }

    ManagerShareMemoryTable m_table;
    CCalib m_calib;
};

// Device numbers count the used entries from 1, so index 2 is device 1 and index 9 is device 2.
TEST_F(Devices, AWholePathWinsOverALongerPathBeforeIt) {
    Use(2, "/dev/hidraw10");
    Use(9, "/dev/hidraw1");
    const std::pair<const char*, int> cases[] = {
        {"/dev/hidraw1", 2},                       // not hidraw10, listed first
        {"/dev/hidraw10", 1}, {"/dev/hidraw", 1},  // a part of a path: the first device that contains it
        {"raw1", -1},                              // no "/dev/": names nothing
        {"/dev", -1},         {"/dev/ttyS0", -1}, {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(Named(c.first), c.second) << c.first;
}

TEST_F(Devices, NumbersCountOnlyUsedEntriesWhateverTheStoredCount) {
    Use(3, "/dev/ttyS1");
    Use(7, "/dev/hidraw4");
    m_table.NumsofDevices = 9;  // lies
    // An entry whose path is free or whose rings are unusable names no device.
    std::strcpy(m_table.DeviceInfo[5].DevicePath, "/dev/hidraw9");
    // This entry has a path, but its keys and its other size are still 0. If it counted, device 2
    // would be index 5 instead of 7.
    m_table.DeviceInfo[5].DeviceD2ASize = 100;
    // Fills the whole path and leaves no terminator. The sizes match those of a used entry, but
    // "NULL" stands at offset 20. If it counted, SearchDevice(3) would give 8.
    std::memset(m_table.DeviceInfo[8].DevicePath, 'P', sizeof m_table.DeviceInfo[8].DevicePath);
    m_table.DeviceInfo[8].DeviceD2AKey = m_table.DeviceInfo[8].DeviceA2DKey = 7;
    m_table.DeviceInfo[8].DeviceD2ASize = m_table.DeviceInfo[8].DeviceA2DSize = 524;
    std::memcpy(m_table.DeviceInfo[8].DevicePath + 20, "NULL", 4);

    EXPECT_EQ(m_calib.SearchDevice(1), 3);
    EXPECT_EQ(m_calib.SearchDevice(2), 7);
    for (int number : {0, 3, 9, -1}) EXPECT_EQ(m_calib.SearchDevice(number), -1) << number;
    EXPECT_EQ(Named("/dev/hidraw4"), 2);
    EXPECT_EQ(Named("/dev/hidraw9"), -1);
}

// The only used entry is device 1, so number 2 finds nothing: the call returns -1, prints its
// message and leaves the port null.
TEST_F(Devices, AVanishedDeviceOpensNoPort) {
    Use(4, "/dev/hidraw0");
    testing::internal::CaptureStdout();
    EXPECT_EQ(m_calib.CreateDevice(2), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error Occured!\n");
    EXPECT_EQ(m_calib.m_pPort, nullptr);
}

}  // namespace
