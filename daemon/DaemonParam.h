// The daemon's parameter block and its process-wide globals.
#ifndef TOVINIX_DAEMON_DAEMONPARAM_H
#define TOVINIX_DAEMON_DAEMONPARAM_H

#include <atomic>
#include <cstdint>

class CManager;

constexpr char kDaemonName[] = "Tovinix";
constexpr char kDaemonVersion[] = "2.2.1506";
constexpr char kDaemonVersionSuffix[] = "";
constexpr int kParamPathSize = 64;
// A start-up step's result when the start goes on (any other value is the exit status).
constexpr int kGoOn = -1;

// Written during start-up and afterwards only by the scan loop's probes in the main thread.
struct tagDaemonParam {
    uint8_t KillRunning;              // -k
    uint8_t ShowVersion;              // -v
    uint8_t ShowVersionLong;          // -V
    uint8_t ForceRestart;             // -f
    char UinputPath[kParamPathSize];  // "/dev/input/uinput"
    char SerialPath[kParamPathSize];  // "/dev/ttyS0"
    uint8_t CustomPathFlags;          // bit 0 SerialPath given, bit 1 UinputPath given
    int32_t BaudRate;                 // fixed probe rate; 0: probe its own rates
    int32_t DeviceBaudRate;           // rate at which the last serial controller answered
    int64_t EngineParam;              // accepted and kept
    uint8_t GenericDeviceName;        // last USB test saw an unknown product name
    int8_t DeviceNums;                // most controllers at once
    uint8_t ProbeIapType;             // 1 firmware, 2 boot firmware, 3 none
    CManager* Manager;
    int32_t ResolX;  // output resolution; -1 none
    int32_t ResolY;
};

enum CustomPathBits : uint8_t { kCustomSerialPath = 0x01, kCustomUinputPath = 0x02 };

extern int32_t Kernel_Major;
extern int32_t Kernel_Minor;
extern int32_t Kernel_Release;
extern int32_t bytesShift;  // zero bytes in front of every USB controller command
extern std::atomic<bool> bDeviceRemoved;
extern CManager* g_pCManager;

#endif
