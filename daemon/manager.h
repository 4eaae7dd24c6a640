// The device manager: owns one device object per controller, runs the scan loop in the main
// thread and keeps the manager table in shared memory.
#ifndef TOVINIX_DAEMON_MANAGER_H
#define TOVINIX_DAEMON_MANAGER_H

#include <cstdint>
#include <mutex>

#include "DaemonParam.h"
#include "ShareMem.h"
#include "managerPorts.h"

class CDeviceObject;
struct tagTK_Encription;

constexpr int kUsbScanNodes = 10;
constexpr long kScanPauseSeconds = 3;

class CManager {
public:
    explicit CManager(tagDaemonParam* param);
    ~CManager();
    CManager(const CManager&) = delete;
    CManager& operator=(const CManager&) = delete;

    // Manager table (managerShm.cpp).
    int CreateManagerShareMem();
    int AddDeviceInfoIntoShareMem(CDeviceObject* device);
    void RemoveDeviceInfoFromShm(CDeviceObject* device);
    // The same on a device's own entry and the index it was entered at (-1 none).
    int AddEntry(const DeviceInfoInShareMem& own, int8_t* index);
    void RemoveEntry(int8_t* index);
    // Any local user may write the table: puts back the header, the count and every entry that
    // differs from what the daemon entered or freed. Returns the number of fields put back.
    int RepublishShareMem();

    // Device list and scan loop.
    [[noreturn]] void EndlessScanLoop();
    void ScanCycle();
    void AddandInitDevice(const char* path, CDeviceObject** link);
    void RemoveDevice(CDeviceObject** link);
    int IsPortObjExisted(const char* path) const;
    int CheckUSBDevice(const char* path);
    void ScanUSBDevice();
    void DevicePnPCheck();
    int IsDeviceRemoved(CDeviceObject* device);
    // The ports the scans look at: the machine's own unless a test hands in its list (which
    // must outlive the manager, as must the devices it made).
    void SetPortList(CPortList* ports) { m_pPorts = ports; }

    // Serial probe (serialProbe.cpp).
    void ScanRS232Device();
    int CheckRS232Device(const char* path);
    int VerifyProcedure(int fd);
    int SendSecurityCode(int fd, tagTK_Encription* record);
    int CheckIAPVersion(int fd);
    int ProbeSerialPort(const char* path);

    CDeviceObject* m_pDeviceHead = nullptr;
    tagDaemonParam* m_pParam;
    int16_t m_DeviceCount = 0;
    ManagerShareMemoryTable* m_pShareTable = nullptr;
    int32_t m_ShmID = -1;

private:
    int TakenEntries() const;
    int CheckUSBNode(int node, const char* path);  // the USB test's questions to an opened node
    bool BelowDeviceLimit() const { return m_DeviceCount < m_pParam->DeviceNums; }

    CPortList* m_pPorts;
    std::mutex m_ShmMutex;  // entering and freeing entries never overlap
    bool m_EntryTaken[kMaxManagedDevices] = {};
    DeviceInfoInShareMem m_Published[kMaxManagedDevices] = {};  // a taken entry as entered
};

int GetDeviceIndex(const ManagerShareMemoryTable* table, const DeviceInfoInShareMem& own);

// Takes a pending removal request (set by the SIGUSR2 handler) and logs it.
bool TakeDeviceRemovedRequest();

// Sleeps by waiting on no descriptors; a signal in the sleeping thread ends it early.
void BusyWait(long seconds, long millis);

#endif
