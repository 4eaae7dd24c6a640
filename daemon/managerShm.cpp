// The manager table: creation at start, entering a controller, freeing its entry.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstring>

#include "DebugPrint.h"
#include "device.h"
#include "manager.h"

namespace {

bool SameKeys(const DeviceInfoInShareMem& a, const DeviceInfoInShareMem& b) {
    return a.DeviceD2AKey == b.DeviceD2AKey && a.DeviceD2ASize == b.DeviceD2ASize && a.DeviceA2DKey == b.DeviceA2DKey &&
           a.DeviceA2DSize == b.DeviceA2DSize;
}

// An entry counts as unused by its keys when all four key fields equal those of a blank entry,
// whatever its path says. A device without rings looks the same, which is why the daemon keeps
// m_EntryTaken besides.
bool NoKeys(const DeviceInfoInShareMem& entry) { return SameKeys(entry, DeviceInfoInShareMem{}); }

// Keys last: a reader takes an entry with keys for a used one.
void Publish(DeviceInfoInShareMem& entry, const DeviceInfoInShareMem& own) {
    std::memcpy(entry.DevicePath, own.DevicePath, sizeof(entry.DevicePath));
    entry.DevInterface = own.DevInterface;
    // RepublishShareMem compares whole entries byte by byte, so Align has to be copied as well;
    // left out, it could make an untouched entry look altered on every pass.
    std::memcpy(entry.Align, own.Align, sizeof(entry.Align));
    entry.DeviceD2ASize = own.DeviceD2ASize;
    entry.DeviceA2DSize = own.DeviceA2DSize;
    entry.DeviceA2DKey = own.DeviceA2DKey;
    entry.DeviceD2AKey = own.DeviceD2AKey;
}

// The field is cleared first so that nothing of a longer earlier text stays behind the version.
void WriteVersion(ManagerShareMemoryTable* table) {
    std::memset(table->Daemon_Version, 0, sizeof(table->Daemon_Version));
    std::memcpy(table->Daemon_Version, kDaemonVersion, sizeof(kDaemonVersion));
}

// A segment left under the key with another size or by another user is not ours to trust:
// remove it so that nobody can keep the daemon from starting or hand it a table of their own.
void DropForeignManagerSegment() {
    // Size 0 without IPC_CREAT finds a segment of whatever size under the key and creates none.
    int id = shmget(kManagerShmKey, 0, 0);
    if (id < 0) return;
    shmid_ds info{};
    if (shmctl(id, IPC_STAT, &info) != 0) return;
    // Owner and creator must both be the daemon's effective user: System V lets either of them
    // change or remove a segment, and the creator stays the same when ownership is handed over.
    const bool foreign = info.shm_segsz != sizeof(ManagerShareMemoryTable) || info.shm_perm.uid != geteuid() ||
                         info.shm_perm.cuid != geteuid();
    if (foreign) {
        DBGPRINT(LOG_SHM, "Remove the manager segment of size %zu and owner %u", static_cast<size_t>(info.shm_segsz),
                 static_cast<unsigned>(info.shm_perm.uid));
        // Processes still attached keep the old memory, but the key is free again, so the shmget
        // that follows creates a new segment.
        shmctl(id, IPC_RMID, nullptr);
    } else if ((info.shm_perm.mode & 0777) != kManagerShmMode) {
        // shmget does not change the mode of a segment that exists, so the permission bits are set
        // here; the bits above the lowest nine are kept.
        info.shm_perm.mode = static_cast<unsigned short>((info.shm_perm.mode & ~0777u) | kManagerShmMode);
        shmctl(id, IPC_SET, &info);
    }
}

}  // namespace

int CManager::CreateManagerShareMem() {
    DropForeignManagerSegment();
    m_ShmID = shmget(kManagerShmKey, sizeof(ManagerShareMemoryTable), IPC_CREAT | kManagerShmMode);
    if (m_ShmID < 0) {
        ERRPRINT(LOG_SHM, "CreateManagerShareMem ID failed");
        return -1;
    }
    DBGPRINT(LOG_SHM, "Create ManagerShm , ManagerShmID == %x, size=%d", m_ShmID,
             static_cast<int>(sizeof(ManagerShareMemoryTable)));
    void* addr = shmat(m_ShmID, nullptr, 0);
    if (addr == reinterpret_cast<void*>(-1)) {
        ERRPRINT(LOG_INIT, "<ShareMem> Attach manager sharememory failed");
        shmctl(m_ShmID, IPC_RMID, nullptr);
        m_ShmID = -1;
        return -1;
    }
    DBGPRINT(LOG_SHM, "CreateManagerShareMem attached at %X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(addr)));
    std::lock_guard<std::mutex> lock(m_ShmMutex);
    auto* table = static_cast<ManagerShareMemoryTable*>(addr);
    std::memset(table, 0, sizeof(*table));
    WriteVersion(table);
    for (auto& entry : table->DeviceInfo) {
        std::memcpy(entry.DevicePath, kFreeDevicePath, sizeof(kFreeDevicePath));
        entry.DevInterface = kDevInterfaceUnused;
    }
    table->DaemonPID = getpid();
    table->CheckWord = ManagerCheckWord(table->DaemonPID);
    m_pShareTable = table;
    for (bool& taken : m_EntryTaken) taken = false;
    DBGPRINT(LOG_INIT, "Deamon process ID = [%d]", table->DaemonPID);
    return 0;
}

// Looks an entry up by its keys. A device without keys gets -1 at once, because it would otherwise
// match the first free entry.
int GetDeviceIndex(const ManagerShareMemoryTable* table, const DeviceInfoInShareMem& own) {
    if (table->NumsofDevices == 0 || NoKeys(own)) return -1;
    for (int i = 0; i < kMaxManagedDevices; ++i) {
        if (SameKeys(table->DeviceInfo[i], own)) return i;
    }
    return -1;
}

int CManager::AddDeviceInfoIntoShareMem(CDeviceObject* device) {
    return AddEntry(device->m_DeviceInfo, &device->m_ShmIndex);
}

void CManager::RemoveDeviceInfoFromShm(CDeviceObject* device) { RemoveEntry(&device->m_ShmIndex); }

int CManager::AddEntry(const DeviceInfoInShareMem& own, int8_t* index) {
    DBGPRINT(LOG_SHM, "Entering %s", "AddDeviceInfoIntoShareMem");
    std::lock_guard<std::mutex> lock(m_ShmMutex);
    if (m_ShmID == -1 || m_pShareTable == nullptr) {
        DBGPRINT(LOG_SHM, "ManagerShareMem is invalid");
        return -1;
    }
    ManagerShareMemoryTable* table = m_pShareTable;
    int existing = *index >= 0 ? *index : GetDeviceIndex(table, own);
    if (existing >= 0) {
        DBGPRINT(LOG_INIT, "GetDeviceIndex return %d devices", existing);
        return existing;
    }
    for (int i = 0; i < kMaxManagedDevices; ++i) {
        DeviceInfoInShareMem& entry = table->DeviceInfo[i];
        // Taken by index too: a device without rings has no keys to tell its entry by.
        if (m_EntryTaken[i] || !NoKeys(entry)) continue;
        m_Published[i] = own;
        m_Published[i].DevicePath[sizeof(entry.DevicePath) - 1] = '\0';
        Publish(entry, m_Published[i]);
        m_EntryTaken[i] = true;
        *index = static_cast<int8_t>(i);
        table->NumsofDevices = TakenEntries();
        DBGPRINT(LOG_SHM,
                 "Attach device series[%d] path [%s] info into ManagerShm DeviceInfo[%d]. Total device nums = %d",
                 entry.DevInterface, entry.DevicePath, i, table->NumsofDevices);
        return table->NumsofDevices;
    }
    return table->NumsofDevices;
}

// Removing twice does no harm, because the first call sets *index to -1 and the second then skips
// the entry.
void CManager::RemoveEntry(int8_t* index) {
    std::lock_guard<std::mutex> lock(m_ShmMutex);
    if (m_ShmID == -1 || m_pShareTable == nullptr) return;
    ManagerShareMemoryTable* table = m_pShareTable;
    WriteVersion(table);
    // By the index it was entered at: anybody may write the table, so its keys prove nothing.
    if (*index >= 0 && *index < kMaxManagedDevices && m_EntryTaken[*index]) {
        DeviceInfoInShareMem& entry = table->DeviceInfo[*index];
        // Keys first: a reader never sees a half-freed entry as used.
        entry.DeviceD2AKey = 0;
        entry.DeviceA2DKey = 0;
        entry.DeviceD2ASize = 0;
        entry.DeviceA2DSize = 0;
        // DevInterface and Align keep their last values; RepublishShareMem allows for that when it
        // checks free entries.
        std::memcpy(entry.DevicePath, kFreeDevicePath, sizeof(kFreeDevicePath));
        m_EntryTaken[*index] = false;
        table->NumsofDevices = TakenEntries();
    }
    *index = -1;
    DBGPRINT(LOG_SHM, "In ManageSharemem, device amount = %d", table->NumsofDevices);
}

int CManager::RepublishShareMem() {
    std::lock_guard<std::mutex> lock(m_ShmMutex);
    if (m_ShmID == -1 || m_pShareTable == nullptr) return 0;
    ManagerShareMemoryTable* table = m_pShareTable;
    // Counts parts, not bytes: the version, the process ID with its check word, each entry and the
    // device count add at most one each. A changed process ID and two changed entries give 3.
    int repaired = 0;
    const int32_t pid = getpid();
    if (std::memcmp(table->Daemon_Version, kDaemonVersion, sizeof(kDaemonVersion)) != 0) {
        WriteVersion(table);
        ++repaired;
    }
    if (table->DaemonPID != pid || table->CheckWord != ManagerCheckWord(pid)) {
        table->DaemonPID = pid;
        table->CheckWord = ManagerCheckWord(pid);
        ++repaired;
    }
    for (int i = 0; i < kMaxManagedDevices; ++i) {
        DeviceInfoInShareMem& entry = table->DeviceInfo[i];
        if (m_EntryTaken[i]) {
            // Covers the whole entry, so a change to the path or interface alone is put back too.
            if (std::memcmp(&entry, &m_Published[i], sizeof(entry)) == 0) continue;
            Publish(entry, m_Published[i]);
        } else {
            // A free entry keeps its last interface and whatever follows "NULL" in its path.
            const bool freePath = std::memcmp(entry.DevicePath, kFreeDevicePath, sizeof(kFreeDevicePath)) == 0;
            if (NoKeys(entry) && freePath) continue;
            // Something was written into an entry the daemon holds as free. Left there, keys would
            // make readers take it for a device and AddEntry pass it over.
            entry.DeviceD2AKey = 0;
            entry.DeviceA2DKey = 0;
            entry.DeviceD2ASize = 0;
            entry.DeviceA2DSize = 0;
            std::memcpy(entry.DevicePath, kFreeDevicePath, sizeof(kFreeDevicePath));
        }
        ++repaired;
    }
    if (table->NumsofDevices != TakenEntries()) {
        table->NumsofDevices = TakenEntries();
        ++repaired;
    }
    if (repaired > 0) {
        DBGPRINT(LOG_SHM, "Manager table repaired: %d part(s) put back, device amount = %d", repaired,
                 table->NumsofDevices);
    }
    return repaired;
}

// Takes no lock itself: callers already hold m_ShmMutex, which is not recursive.
int CManager::TakenEntries() const {
    int taken = 0;
    for (bool used : m_EntryTaken) taken += used ? 1 : 0;
    return taken;
}
