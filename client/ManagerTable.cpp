/*
 * Attaches the table that the daemon shares and reads its version text and device entries. The
 * daemon may write at any time, so texts and entries are copied out and ended with a zero before
 * use. A table from AttachManagerTable is given back through DetachManagerTable.
 */
#include "ManagerTable.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/ipc.h>
#include <sys/shm.h>

#include "PortFifo.h"

ManagerShareMemoryTable* AttachManagerTable(int* shmId) {
    *shmId = shmget(kManagerShmKey, sizeof(ManagerShareMemoryTable), IPC_CREAT | kManagerShmMode);
    if (*shmId == -1) return nullptr;
    void* address = shmat(*shmId, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) return nullptr;
    return static_cast<ManagerShareMemoryTable*>(address);
}

void DetachManagerTable(ManagerShareMemoryTable* table) {
    if (table) shmdt(table);
}

int IsDaemonRunning(int32_t pid, int32_t checkWord) {
    // kill treats a pid of 0 or below as a group of processes, so such values must stop here.
    if (pid <= 0 || checkWord != ManagerCheckWord(pid)) return 0;
    // Signal 0 only asks whether the process exists; EPERM means that it does, under another user.
    return kill(pid, 0) == 0 || errno == EPERM ? 1 : 0;
}

void CopyDaemonVersion(const ManagerShareMemoryTable* table, char* text, int size) {
    if (size <= 0) return;
    // The extra zero byte ends a version that fills its whole field.
    char version[kDaemonVersionField + 1] = {};
    std::memcpy(version, table->Daemon_Version, kDaemonVersionField);
    std::strncpy(text, version, size - 1);
    text[size - 1] = '\0';
}

int IsUsedDeviceEntry(const DeviceInfoInShareMem& entry) {
    char path[sizeof entry.DevicePath + 1] = {};
    std::memcpy(path, entry.DevicePath, sizeof entry.DevicePath);
    return entry.DeviceD2ASize == kFifoSegmentSize && entry.DeviceA2DSize == kFifoSegmentSize &&
           entry.DeviceD2AKey != 0 && entry.DeviceA2DKey != 0 && std::strstr(path, kFreeDevicePath) == nullptr;
}

int CopyUsedDeviceEntries(const ManagerShareMemoryTable* table, DeviceInfoInShareMem* entries, int* indices,
                          int capacity) {
    int count = 0;
    for (int i = 0; i < kMaxManagedDevices && count < capacity; ++i) {
        // One copy first: the daemon may rewrite the entry while we look at it.
        DeviceInfoInShareMem entry;
        std::memcpy(&entry, &table->DeviceInfo[i], sizeof entry);
        entry.DevicePath[sizeof entry.DevicePath - 1] = '\0';
        if (!IsUsedDeviceEntry(entry)) continue;
        entries[count] = entry;
        // Keeps the table position, since the output is packed: used entries 0 and 3 give indices
        // 0 and 3.
        if (indices) indices[count] = i;
        ++count;
    }
    return count;
}
