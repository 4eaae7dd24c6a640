// The daemon's manager table in System V shared memory: its directory of controllers, read by
// the front ends. Same layout on 32-bit and 64-bit builds.
#ifndef TOVINIX_COMMON_SHAREMEM_H
#define TOVINIX_COMMON_SHAREMEM_H

#include <cstddef>
#include <cstdint>

constexpr int kManagerShmKey = 20111005;  // 0x132DE9D
constexpr int kManagerShmMode = 0666;     // the front ends run as the desktop user
constexpr int kMaxManagedDevices = 10;
constexpr int32_t kCheckWordOffset = 0x13572468;  // CheckWord = DaemonPID + offset
constexpr char kFreeDevicePath[] = "NULL";
constexpr uint8_t kDevInterfaceUSB = 0;
constexpr uint8_t kDevInterfaceRS232 = 1;
constexpr uint8_t kDevInterfaceUnused = 0xFF;  // entry not used since the table was made

// One controller's entry.
struct DeviceInfoInShareMem {
    char DevicePath[64];   // "NULL" in a free entry
    uint8_t DevInterface;  // kDevInterfaceUSB / kDevInterfaceRS232 / kDevInterfaceUnused
    uint8_t Align[3];
    int32_t DeviceD2AKey;  // daemon-to-application ring
    int32_t DeviceD2ASize;
    int32_t DeviceA2DKey;  // application-to-daemon ring
    int32_t DeviceA2DSize;
};
static_assert(sizeof(DeviceInfoInShareMem) == 84, "DeviceInfoInShareMem is 84 bytes");
static_assert(offsetof(DeviceInfoInShareMem, DevInterface) == 64, "entry layout");
static_assert(offsetof(DeviceInfoInShareMem, DeviceD2AKey) == 68, "entry layout");
static_assert(offsetof(DeviceInfoInShareMem, DeviceD2ASize) == 72, "entry layout");
static_assert(offsetof(DeviceInfoInShareMem, DeviceA2DKey) == 76, "entry layout");
static_assert(offsetof(DeviceInfoInShareMem, DeviceA2DSize) == 80, "entry layout");

constexpr size_t kDaemonVersionField = 20;

struct ManagerShareMemoryTable {
    char Daemon_Version[kDaemonVersionField];  // zero-terminated
    int32_t DaemonPID;
    int32_t CheckWord;      // DaemonPID + kCheckWordOffset
    int32_t NumsofDevices;  // used entries (not a bound: scan all ten)
    DeviceInfoInShareMem DeviceInfo[kMaxManagedDevices];
};
static_assert(sizeof(ManagerShareMemoryTable) == 872, "the manager table is 872 bytes");
static_assert(offsetof(ManagerShareMemoryTable, DaemonPID) == 20, "table layout");
static_assert(offsetof(ManagerShareMemoryTable, CheckWord) == 24, "table layout");
static_assert(offsetof(ManagerShareMemoryTable, NumsofDevices) == 28, "table layout");
static_assert(offsetof(ManagerShareMemoryTable, DeviceInfo) == 32, "table layout");

// The check word in the width it is stored in: wraps like the 32-bit field, without overflow.
inline int32_t ManagerCheckWord(int32_t pid) {
    return static_cast<int32_t>(static_cast<uint32_t>(pid) + static_cast<uint32_t>(kCheckWordOffset));
}

#endif
