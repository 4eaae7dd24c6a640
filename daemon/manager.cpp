// The device list and the scan loop of the main thread.
#include "manager.h"

#include <linux/hidraw.h>
#include <sys/select.h>

#include <cstdio>
#include <cstring>

#include "DebugPrint.h"
#include "device.h"
#include "hidMultitouch.h"

namespace {

constexpr size_t kHidNameRoom = 256;  // longer than any name the kernel keeps for a HID device

const char* const kKnownProductNames[] = {
    "Vexilo Inc. USB TouchController",
    "Vexilo_Ormet Technology Inc. PCAP MultiTouch Controller",
    "VexiloTouch TKR3150",
    "VexiloTouch TKR3650",
    "VexiloTouch TKR3850",
};

// A substring is enough, so text before or after a known name does not prevent a match.
bool KnownProductName(const char* name) {
    for (const char* known : kKnownProductNames) {
        if (std::strstr(name, known) != nullptr) return true;
    }
    return false;
}

CSystemPortList g_SystemPorts;

// True for 2.6.0 to 2.6.28; 2.6.29 already has its product name read.
bool SkipsProductName() { return Kernel_Major == 2 && Kernel_Minor == 6 && Kernel_Release <= 28; }

// True from 3.2 to the last 3.x; 4.0 and later are left out because the major number must be 3.
bool RegistersWithMultitouch() { return Kernel_Major == 3 && Kernel_Minor > 1; }

}  // namespace

// Sleeps in select without descriptors. Milliseconds are split because the microsecond field must
// stay below one million: 2500 gives 2 s and 500000 us. A caught signal ends the wait early, and
// the rest is not made up.
void BusyWait(long seconds, long millis) {
    timeval wait{seconds + millis / 1000, (millis % 1000) * 1000};
    select(0, nullptr, nullptr, nullptr, &wait);
}

// The exchange reads and clears the flag in one step, so a request set at that moment is not lost.
// Several requests before one call count as one.
bool TakeDeviceRemovedRequest() {
    if (!bDeviceRemoved.exchange(false)) return false;
    DBGPRINT(LOG_MAIN, "Receive signal SIGUSR2. Set bDeviceRemoved true.");
    return true;
}

CManager::CManager(tagDaemonParam* param) : m_pParam(param), m_pPorts(&g_SystemPorts) {
    m_pParam->Manager = this;
    DBGPRINT(LOG_INIT, "New CManager is called.");
}

// RemoveDevice moves the head on to the next device, which is what ends this loop.
CManager::~CManager() {
    DBGPRINT(LOG_INIT, "Desconstructor ~CManager() was called");
    while (m_pDeviceHead != nullptr) RemoveDevice(&m_pDeviceHead);
}

void CManager::EndlessScanLoop() {
    for (;;) {
        ScanCycle();
        BusyWait(kScanPauseSeconds, 0);
    }
}

// A request is taken before the checks that it asks for, so one that arrives meanwhile waits
// for the next cycle instead of being cleared unseen.
void CManager::ScanCycle() {
    RepublishShareMem();
    bool removal = TakeDeviceRemovedRequest();
    // A pending removal skips both scans, so dead entries leave the list before new devices are
    // looked for.
    if (!removal && BelowDeviceLimit()) {
        if (RegistersWithMultitouch()) {
            ProbeMultiModule();
            CheckUSBListToModule();
        }
        ScanUSBDevice();
    }
    // Asked again because a request may have arrived during the USB scan; it then goes straight to
    // the check without the serial scan.
    if (!removal) removal = TakeDeviceRemovedRequest();
    if (!removal && BelowDeviceLimit()) {
        ScanRS232Device();
        removal = TakeDeviceRemovedRequest();
    }
    if (removal) DevicePnPCheck();
}

void CManager::AddandInitDevice(const char* path, CDeviceObject** link) {
    while (*link != nullptr) link = &(*link)->m_pNext;
    m_DeviceCount = static_cast<int16_t>(m_DeviceCount + 1);
    DBGPRINT(LOG_INIT, "Add device [%s], current device amount = %d", path, m_DeviceCount);
    const tagDeviceStart start{m_pParam->ProbeIapType, m_pParam->DeviceBaudRate, m_pParam->GenericDeviceName};
    *link = m_pPorts->NewDevice(path, m_pParam, start);
}

// link is the pointer that holds the device, either the head or the m_pNext of the one before it,
// so unlinking needs no special case for the first entry. The thread is stopped before the shared
// information and the object go.
void CManager::RemoveDevice(CDeviceObject** link) {
    CDeviceObject* device = *link;
    // The path is copied because the last log line is written after the device is deleted.
    char path[kDevicePathSize];
    std::snprintf(path, sizeof(path), "%s", device->DevicePath());
    device->StopReadThread();
    RemoveDeviceInfoFromShm(device);
    *link = device->m_pNext;
    delete device;
    m_DeviceCount = static_cast<int16_t>(m_DeviceCount - 1);
    DBGPRINT(LOG_INIT, "Device [%s] was removed, existed device amount = %d", path, m_DeviceCount);
}

// Returns 0 when a listed device has this path and -1 when none has.
int CManager::IsPortObjExisted(const char* path) const {
    for (const CDeviceObject* device = m_pDeviceHead; device != nullptr; device = device->m_pNext) {
        if (std::strcmp(device->DevicePath(), path) == 0) return 0;
    }
    return -1;
}

void CManager::ScanUSBDevice() {
    m_pParam->ProbeIapType = kIapFirmware;
    for (int n = 0; n < kUsbScanNodes && BelowDeviceLimit(); ++n) {
        char path[kDevicePathSize];
        std::snprintf(path, sizeof(path), "/dev/hidraw%d", n);
        if (!m_pPorts->Exists(path)) continue;
        DBGPRINT(LOG_SCAN, "----  Scan USB port [%s]  ----", path);
        if (IsPortObjExisted(path) == 0) {
            DBGPRINT(LOG_SCAN, "Portpath [%s] is already created", path);
            continue;
        }
        if (CheckUSBDevice(path) == 0) AddandInitDevice(path, &m_pDeviceHead);
    }
}

int CManager::CheckUSBDevice(const char* path) {
    DBGPRINT(LOG_SCAN, "Entering %s.", "CheckUSBDevice");
    const int node = m_pPorts->OpenNode(path);
    if (node < 0) return -1;
    const int result = CheckUSBNode(node, path);
    m_pPorts->CloseNode(node);
    return result;
}

int CManager::CheckUSBNode(int node, const char* path) {
    hidraw_devinfo info{};
    if (!m_pPorts->RawInfo(node, &info)) {
        ERRPRINT(LOG_INIT, "Failed to get HIDRAW Device Info at %s!", path);
        return -1;
    }
    if (static_cast<uint16_t>(info.vendor) != TOVINIX_VENDOR_ID) {
        DBGPRINT(LOG_SCAN, "Vendor ID %04X is not compatible",
                 static_cast<unsigned>(static_cast<uint16_t>(info.vendor)));
        return -1;
    }
    m_pParam->GenericDeviceName = 0;
    if (SkipsProductName()) {
        DBGPRINT(LOG_INIT, "Kernel version is 2.6.28 downwards. Skip getting product name.");
        return 0;
    }
    char name[kHidNameRoom] = {};
    if (!m_pPorts->RawName(node, name, sizeof(name))) {
        ERRPRINT(LOG_INIT, "Failed to get HIDRAW Device name");
        return -1;
    }
    if (!KnownProductName(name)) m_pParam->GenericDeviceName = 1;
    DBGPRINT(LOG_MAIN, "Found an %s Device at port [%s]", "ZOVT", path);
    return 0;
}

// Stop and join the thread before its contacts are released, so the two never write at once.
void CManager::DevicePnPCheck() {
    DBGPRINT(LOG_MAIN, "Entering %s", "DevicePnPCheck");
    CDeviceObject** link = &m_pDeviceHead;
    while (*link != nullptr) {
        CDeviceObject* device = *link;
        // link moves on only past a device that stays. After RemoveDevice it already refers to the
        // next one, so advancing there would skip an entry.
        if (IsDeviceRemoved(device) != 1) {
            link = &device->m_pNext;
            continue;
        }
        // RemoveDevice stops the thread once more, so StopReadThread must tolerate a second call.
        device->StopReadThread();
        device->SendLastUpEvent();
        RemoveDevice(link);
    }
}

int CManager::IsDeviceRemoved(CDeviceObject* device) {
    // Until its thread has tried the port, a new device has had no chance to work.
    if (!device->OpenTried()) return 0;
    if (device->m_Port_fd <= 0) {
        DBGPRINT(LOG_MAIN, "Port_fd is unavailable");
        return 1;
    }
    if (device->DevInterface == kDevInterfaceUSB && !m_pPorts->Exists(device->DevicePath())) {
        DBGPRINT(LOG_MAIN, "USB Device [%s] is removed", device->DevicePath());
        return 1;
    }
    if (device->ThreadEnded()) {
        DBGPRINT(LOG_MAIN, "Device thread of [%s] has ended", device->DevicePath());
        return 1;
    }
    // A serial line has no unplug event: a controller that no longer answers is gone.
    if (device->DevInterface == kDevInterfaceRS232 && device->SetLoopback() != 0) {
        DBGPRINT(LOG_MAIN, "RS232 Device [%s] is removed", device->DevicePath());
        return 1;
    }
    return 0;
}
