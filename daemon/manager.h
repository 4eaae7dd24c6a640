// The device manager: owns one device object per controller, runs the scan loop in the main
// thread and keeps the manager table in shared memory.
#ifndef TOVINIX_DAEMON_MANAGER_H
#define TOVINIX_DAEMON_MANAGER_H

#include <cstdint>
#include <mutex>

#include "DaemonParam.h"
#include "ShareMem.h"

class CDeviceObject;

class CManager {
public:
    explicit CManager(tagDaemonParam* param);
    ~CManager();
    CManager(const CManager&) = delete;
    CManager& operator=(const CManager&) = delete;

    // Manager table.
    int CreateManagerShareMem();
    int AddDeviceInfoIntoShareMem(CDeviceObject* device);
    void RemoveDeviceInfoFromShm(CDeviceObject* device);

    // Scan loop; never returns.
    [[noreturn]] void EndlessScanLoop();

    CDeviceObject* m_pDeviceHead = nullptr;
    tagDaemonParam* m_pParam;
    int16_t m_DeviceCount = 0;
    ManagerShareMemoryTable* m_pShareTable = nullptr;
    int32_t m_ShmID = -1;

private:
    std::mutex m_ShmMutex;  // entering and freeing entries never overlap
};

#endif
