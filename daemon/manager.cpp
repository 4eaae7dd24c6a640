#include "manager.h"

#include <sys/ipc.h>
#include <sys/select.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstring>

#include "DebugPrint.h"

CManager::CManager(tagDaemonParam* param) : m_pParam(param) {
    m_pParam->Manager = this;
    DBGPRINT(LOG_INIT, "New CManager is called.");
}

CManager::~CManager() { DBGPRINT(LOG_INIT, "Desconstructor ~CManager() was called"); }

// A segment left under the key with another size or by another user is not ours to trust:
// remove it so that nobody can keep the daemon from starting or feed it a foreign table.
static void DropForeignManagerSegment() {
    int id = shmget(kManagerShmKey, 0, 0);
    if (id < 0) return;
    shmid_ds info{};
    if (shmctl(id, IPC_STAT, &info) != 0) return;
    bool foreign = info.shm_segsz != sizeof(ManagerShareMemoryTable) || info.shm_perm.uid != geteuid() ||
                   info.shm_perm.cuid != geteuid();
    if (foreign) {
        DBGPRINT(LOG_SHM, "Remove the manager segment of size %zu and owner %u", static_cast<size_t>(info.shm_segsz),
                 static_cast<unsigned>(info.shm_perm.uid));
        shmctl(id, IPC_RMID, nullptr);
    } else if ((info.shm_perm.mode & 0777) != kManagerShmMode) {
        info.shm_perm.mode = (info.shm_perm.mode & ~0777) | kManagerShmMode;
        shmctl(id, IPC_SET, &info);
    }
}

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
    m_pShareTable = static_cast<ManagerShareMemoryTable*>(addr);
    std::memset(m_pShareTable, 0, sizeof(*m_pShareTable));
    std::strcpy(m_pShareTable->Daemon_Version, kDaemonVersion);
    for (auto& entry : m_pShareTable->DeviceInfo) {
        std::strcpy(entry.DevicePath, kFreeDevicePath);
        entry.DevInterface = kDevInterfaceUnused;
    }
    m_pShareTable->DaemonPID = getpid();
    m_pShareTable->CheckWord = ManagerCheckWord(m_pShareTable->DaemonPID);
    DBGPRINT(LOG_INIT, "Deamon process ID = [%d]", m_pShareTable->DaemonPID);
    return 0;
}

int CManager::AddDeviceInfoIntoShareMem(CDeviceObject*) { return -1; }
void CManager::RemoveDeviceInfoFromShm(CDeviceObject*) {}

void CManager::EndlessScanLoop() {
    for (;;) {
        if (bDeviceRemoved.exchange(false)) {
            DBGPRINT(LOG_MAIN, "Receive signal SIGUSR2. Set bDeviceRemoved true.");
        }
        timeval wait{3, 0};
        select(0, nullptr, nullptr, nullptr, &wait);
    }
}
