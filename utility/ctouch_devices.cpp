// The dialog's device list: the manager table, one port per controller, the General tab's
// slots and rows. A controller is known by its whole path and its ring keys; only the GUI
// thread links, unlinks and deletes ports.
#include <QListWidget>

#include <cstring>

#include "ControllerFamily.h"
#include "FrontDebug.h"
#include "ManagerTable.h"
#include "ctouch.h"
#include "frame.h"

bool SameController(const DeviceInfoInShareMem& a, const DeviceInfoInShareMem& b) {
    return std::strncmp(a.DevicePath, b.DevicePath, sizeof a.DevicePath) == 0 && a.DeviceD2AKey == b.DeviceD2AKey &&
           a.DeviceA2DKey == b.DeviceA2DKey;
}

namespace {

void CopyText(char* to, const char* from) {
    const size_t length = strnlen(from, kDeviceTextSize - 1);
    std::memcpy(to, from, length);
    to[length] = '\0';
}

}  // namespace

int CheckDaemonPID(int pid, int checkWord) {
    if (IsDaemonRunning(pid, checkWord)) {
        FRONTLOG(DBG_DEV, "<CTouch> %s daemon (%d) is runing.", kProductWord, pid);
        return 1;
    }
    FRONTLOG(DBG_DEV, "<CTouch> %s daemon is not runing.", kProductWord);
    return 0;
}

// Failures end the program before the dialog runs: 1 when the segment cannot be had, 0 when
// no daemon answers for it (also when it cannot be attached).
int CTouch::InitGlobalTable() {
    FRONTLOG(DBG_DEV, "<CTouch> InitGlobalTable start");
    if (m_ShmID != -1) return m_pShareTable ? 1 : 0;
    ManagerShareMemoryTable* table = AttachManagerTable(&m_ShmID);
    if (!table && m_ShmID == -1) {
        FRONTLOG(DBG_DEV, "<CTouch> InitGlobalTable share memory get fail.");
        DaemonWarning();
        m_ExitStatus = 1;
        return 0;
    }
    if (!table || !CheckDaemonPID(table->DaemonPID, table->CheckWord)) {
        DaemonWarning();
        m_ExitStatus = 0;
        return 0;
    }
    m_pShareTable = table;
    char version[kDaemonVersionField + 1];
    CopyDaemonVersion(table, version, sizeof version);
    FRONTLOG(DBG_DEV, "<CTouch> share memory Map to %X, ID=%d",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(table)), m_ShmID);
    FRONTLOG(DBG_DEV, "<CTouch> Daemon_Version: %s", version);
    FRONTLOG(DBG_DEV, "<CTouch> NumsofDevices: %d", static_cast<int>(table->NumsofDevices));
    m_pAboutTab->GetVersion(version);
    tagTableScan scan;
    ScanTable(&scan);
    for (int i = 0; i < scan.count; ++i) {
        const DeviceInfoInShareMem& e = scan.entries[i];
        const int k = scan.indices[i];
        FRONTLOG(DBG_DEV, "<CCalib> DevicePath[%d]: %s", k, e.DevicePath);
        FRONTLOG(DBG_DEV, "<CCalib> DeviceD2AKey[%d]: %d", k, e.DeviceD2AKey);
        FRONTLOG(DBG_DEV, "<CCalib> DeviceD2ASize[%d]: %d", k, e.DeviceD2ASize);
        FRONTLOG(DBG_DEV, "<CCalib> DeviceA2DKey[%d]: %d", k, e.DeviceA2DKey);
        FRONTLOG(DBG_DEV, "<CCalib> DeviceA2DSize[%d]: %d", k, e.DeviceA2DSize);
    }
    return 1;
}

// One port per used entry, in table order; the table's count of entries is not trusted.
int CTouch::GetDevInfo() {
    if (!InitGlobalTable()) return 0;
    tagTableScan scan;
    ScanTable(&scan);
    for (int k = CheckFirstDevPath(scan); k >= 0 && k < scan.count; ++k) AddDevice(BuildPort(scan.entries[k]));
    m_DeviceCount = PortCount();
    return 1;
}

void CTouch::ScanTable(tagTableScan* scan) const {
    scan->count =
        m_pShareTable ? CopyUsedDeviceEntries(m_pShareTable, scan->entries, scan->indices, kMaxManagedDevices) : 0;
}

int CTouch::CheckFirstDevPath(const tagTableScan& scan) const {
    FRONTLOG(DBG_DEV, "<CTouch> CheckFirstDevPath");
    if (scan.count == 0) return -1;
    FRONTLOG(DBG_DEV, "<CTouch> CheckFirstDevPath return %d", scan.indices[0]);
    return 0;
}

int CTouch::FindNewDevPath(const tagTableScan& scan) const {
    FRONTLOG(DBG_DEV, "<CTouch> FindNewDevPath ");
    for (int k = 0; k < scan.count; ++k) {
        if (!Represented(scan.entries[k])) {
            FRONTLOG(DBG_DEV, "<CTouch> FindNewDevPath return=%d", scan.indices[k]);
            return k;
        }
    }
    FRONTLOG(DBG_DEV, "<CTouch> FindNewDevPath return -1");
    return -1;
}

bool CTouch::Represented(const DeviceInfoInShareMem& entry) const {
    if (CompareNewShareMemPath(m_pPortHead, entry)) return true;
    for (const tagNewPort& added : m_Handover.Incoming) {
        if (SameController(added.port->m_DeviceInfo, entry)) return true;
    }
    return false;
}

int CTouch::CompareNewShareMemPath(CPort* port, const DeviceInfoInShareMem& entry) const {
    if (!port) return 0;
    FRONTLOG(DBG_DEV, "<CTouch> Manager szPath=%s", entry.DevicePath);
    FRONTLOG(DBG_DEV, "<CTouch> Port DevicePath=%s", port->m_DeviceInfo.DevicePath);
    if (SameController(port->m_DeviceInfo, entry)) {
        FRONTLOG(DBG_DEV, "<CTouch> CompareNewShareMemPath return 1");
        return 1;
    }
    if (!port->m_pNext) {
        FRONTLOG(DBG_DEV, "<CTouch> CompareNewShareMemPath return 0");
        return 0;
    }
    const int ret = CompareNewShareMemPath(port->m_pNext, entry);
    FRONTLOG(DBG_DEV, "<CTouch> CompareNewShareMemPath ret=%d\n", ret);
    return ret;
}

int CTouch::CompareRemovedDevPath(CPort* port, const tagTableScan& scan) const {
    FRONTLOG(DBG_DEV, "<CTouch> CompareRemovedDevPath");
    int ret = 0;
    for (int k = 0; k < scan.count && !ret; ++k) {
        FRONTLOG(DBG_DEV, "<CTouch> Manager DeviceInfo[%d].DevicePath %s", scan.indices[k], scan.entries[k].DevicePath);
        FRONTLOG(DBG_DEV, "<CTouch> Port m_DeviceInfo.DevicePath %s", port->m_DeviceInfo.DevicePath);
        ret = SameController(port->m_DeviceInfo, scan.entries[k]) ? 1 : 0;
    }
    if (!ret) FRONTLOG(DBG_DEV, "<CTouch> Removed Device Path Not Found.");
    FRONTLOG(DBG_DEV, "<CTouch> CompareRemovedDevPath ret=%d", ret);
    return ret;
}

// The controller family code from the daemon's type and model texts.
void CTouch::CheckDeviceType(CPort* port, char* type, char* model) {
    FRONTLOG(DBG_DEV, "<CTouch> CheckDeviceType");
    type[kDeviceTextSize - 1] = '\0';
    model[kDeviceTextSize - 1] = '\0';
    const tagControllerFamily family = FindFamily(type, model);
    port->m_FamilyCode = family.code;
    FRONTLOG(DBG_DEV, "<CTouch> Type: %s", family.name);
    if (family.code == kFamilyKelvan) RewriteKelvanModel(model, kDeviceTextSize);
}

tagNewPort CTouch::BuildPort(const DeviceInfoInShareMem& entry) {
    tagNewPort added;
    std::memset(&added.slot, 0, sizeof added.slot);
    added.port = new CPort(entry);
    {
        std::lock_guard<std::mutex> hold(m_Handover.Mutex);
        ++m_Handover.PortObjects;
    }
    CopyText(added.slot.DevicePath, added.port->m_DeviceInfo.DevicePath);
    // A failed text stays empty; once the controller has left, or the dialog has ended, the
    // rest are not asked for.
    CPort* port = added.port;
    auto goOn = [&](const char* text) { return !PnPStopping() && (text[0] != '\0' || StillInTable(entry)); };
    port->GetDaemonFWVersion(added.slot.FWVersion, kDeviceTextSize);
    if (goOn(added.slot.FWVersion)) port->GetDaemonModelName(added.slot.ModelName, kDeviceTextSize);
    if (goOn(added.slot.FWVersion) && goOn(added.slot.ModelName)) {
        port->GetDaemonTypeName(added.slot.TypeName, kDeviceTextSize);
    }
    CheckDeviceType(added.port, added.slot.TypeName, added.slot.ModelName);
    return added;
}

// Links the port behind the tail and returns its position (the caller holds the list lock).
int CTouch::AddNewDevPort(CPort* head, CPort* port) {
    port->m_pNext = nullptr;
    if (!head) {
        m_pPortHead = m_pPortLast = port;
        return 0;
    }
    int position = 1;
    CPort* tail = head;
    for (; tail->m_pNext; tail = tail->m_pNext) {
        FRONTLOG(DBG_DEV, "<CTouch> AddNewDevPort");
        ++position;
    }
    FRONTLOG(DBG_DEV, "<CTouch> AddNewDevPort");
    tail->m_pNext = port;
    m_pPortLast = port;
    return position;
}

// Takes over a built port: list position, slot and row, all at the end.
void CTouch::AddDevice(const tagNewPort& added) {
    FRONTLOG(DBG_DEV, "<CTouch> AddDevice");
    int position = -1;
    {
        std::lock_guard<std::mutex> hold(m_Handover.Mutex);
        if (PortCount() < kDeviceSlots) position = AddNewDevPort(m_pPortHead, added.port);
    }
    if (position < 0) {
        DeletePort(added.port);
        return;
    }
    ShowDevice(added, position);
}

// The slot and the row of a linked port.
void CTouch::ShowDevice(const tagNewPort& added, int position) {
    FRONTLOG(DBG_DEV, "<CTouch> DevicePath: %s", added.slot.DevicePath);
    m_pGeneralTab->m_DeviceSlot[position] = added.slot;
    m_pGeneralTab->m_DeviceInterface[position] = added.port->m_DevInterface;
    m_DeviceCount = PortCount();
    m_pGeneralTab->emitAddIcon(
        position, QString::fromLatin1(added.slot.DevicePath, strnlen(added.slot.DevicePath, kDeviceTextSize)));
}

void CTouch::DeletePort(CPort* port) {
    delete port;
    std::lock_guard<std::mutex> hold(m_Handover.Mutex);
    --m_Handover.PortObjects;
}

// Unlinks the first port from `port` on whose controller is gone; its position, or -1.
int CTouch::RemoveDevPort(CPort* predecessor, CPort* port, CPort** removed) {
    FRONTLOG(DBG_DEV, "<CTouch> RemoveDevPort ");
    if (!port) {
        FRONTLOG(DBG_DEV, "<CTouch> RemoveDevPort return -1");
        return -1;
    }
    if (m_Handover.Leaving.count(port)) {
        predecessor->m_pNext = port->m_pNext;
        if (m_pPortLast == port) m_pPortLast = predecessor;
        port->m_pNext = nullptr;
        *removed = port;
        FRONTLOG(DBG_DEV, "<CTouch> RemoveDevPort return 1");
        return 1;
    }
    const int ret = RemoveDevPort(port, port->m_pNext, removed);
    FRONTLOG(DBG_DEV, "<CTouch> RemoveDevPort ret=%d", ret);
    return ret < 0 ? -1 : ret + 1;
}

// Removes one port whose controller left the table, with its slot and row; its former
// position, or -1 when none left. Ports in use stay until nothing uses them.
int CTouch::RemoveDevice() {
    FRONTLOG(DBG_DEV, "<CTouch> RemoveDevice ");
    CPort* removed = nullptr;
    int position = -1;
    {
        std::lock_guard<std::mutex> hold(m_Handover.Mutex);
        if (!m_pPortHead) return -1;
        if (m_Handover.Leaving.count(m_pPortHead)) {
            removed = m_pPortHead;
            m_pPortHead = removed->m_pNext;
            if (!m_pPortHead) m_pPortLast = nullptr;
            removed->m_pNext = nullptr;
            position = 0;
        } else {
            position = RemoveDevPort(m_pPortHead, m_pPortHead->m_pNext, &removed);
        }
        if (removed) m_Handover.Leaving.erase(removed);
    }
    FRONTLOG(DBG_DEV, "<CTouch> RemoveDevice ret=%d\n", position);
    if (!removed) return -1;
    m_DeviceCount = PortCount();
    DropPortFromTabs(removed);
    ReArrangeDevInfo(position);
    DeletePort(removed);
    return position;
}

// Deletes the tail port; the new tail's position, or -1 for a lone head (which stays).
int CTouch::RemoveLastDevPort(CPort* head) {
    FRONTLOG(DBG_DEV, "<CTouch> RemoveLastDevPort");
    if (!head || !head->m_pNext) return -1;
    CPort* before = head;
    int position = 0;
    while (before->m_pNext->m_pNext) {
        FRONTLOG(DBG_DEV, "<CTouch> RemoveLastDevPort");
        before = before->m_pNext;
        ++position;
    }
    CPort* tail = before->m_pNext;
    {
        std::lock_guard<std::mutex> hold(m_Handover.Mutex);
        before->m_pNext = nullptr;
        m_pPortLast = before;
        --m_Handover.PortObjects;
    }
    DropPortFromTabs(tail);
    delete tail;
    return position;
}

// Slots index+1.. move one place down and slot 9 is freed before the row goes, so that the
// row the General tab then shows is already the right controller.
void CTouch::ReArrangeDevInfo(int index) {
    FRONTLOG(DBG_DEV, "<CTouch> ReArrangeDevInfo");
    if (index < 0 || index >= kDeviceSlots) return;
    for (int i = index; i < kDeviceSlots - 1; ++i) {
        m_pGeneralTab->m_DeviceSlot[i] = m_pGeneralTab->m_DeviceSlot[i + 1];
        m_pGeneralTab->m_DeviceInterface[i] = m_pGeneralTab->m_DeviceInterface[i + 1];
    }
    m_pGeneralTab->InitDevInfo(kDeviceSlots - 1);
    m_pGeneralTab->m_DeviceInterface[kDeviceSlots - 1] = kDevInterfaceUnused;
    m_pGeneralTab->emitRemoveIcon(index);
}

CPort* CTouch::PortAt(int position) const {
    CPort* port = m_pPortHead;
    for (int i = 0; port && i < position; ++i) port = port->m_pNext;
    return position < 0 ? nullptr : port;
}

int CTouch::PortCount() const {
    int count = 0;
    for (CPort* port = m_pPortHead; port; port = port->m_pNext) ++count;
    return count;
}

// The plug-and-play thread's findings, taken over while no port is in use: gone controllers
// first, then the new ones; the controller tabs follow the count across 0. New ports stay
// where the plug-and-play thread sees them (its queue, then the list) at every moment, so
// that it never builds a second port for one controller.
void CTouch::TakePnPChanges() {
    const int before = PortCount();
    while (RemoveDevice() >= 0) {}
    std::vector<std::pair<tagNewPort, int>> linked;
    std::vector<CPort*> dropped;
    {
        std::lock_guard<std::mutex> hold(m_Handover.Mutex);
        for (const tagNewPort& added : m_Handover.Incoming) {
            if (m_Handover.Leaving.erase(added.port) > 0 || PortCount() >= kDeviceSlots) {
                dropped.push_back(added.port);
            } else {
                linked.emplace_back(added, AddNewDevPort(m_pPortHead, added.port));
            }
        }
        m_Handover.Incoming.clear();
    }
    for (CPort* port : dropped) DeletePort(port);
    for (const auto& added : linked) ShowDevice(added.first, added.second);
    m_DeviceCount = PortCount();
    if (before == 0 && m_DeviceCount > 0) emit addTabSignal();
    if (before > 0 && m_DeviceCount == 0) emit removeTabSignal();
}

void CTouch::DeletePorts() {
    for (tagNewPort& added : m_Handover.Incoming) delete added.port;
    m_Handover.Incoming.clear();
    while (m_pPortHead) {
        if (RemoveLastDevPort(m_pPortHead) != -1) continue;
        CPort* head = m_pPortHead;
        {
            std::lock_guard<std::mutex> hold(m_Handover.Mutex);
            m_pPortHead = m_pPortLast = nullptr;
            --m_Handover.PortObjects;
        }
        DropPortFromTabs(head);
        delete head;
    }
}
