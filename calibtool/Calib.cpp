// The daemon check, the manager table and the choice and opening of one controller.
#include "Calib.h"

#include <cstdint>
#include <cstring>

#include <strings.h>

#include "CPort.h"
#include "FamilyCode.h"
#include "FrontDebug.h"
#include "ManagerTable.h"
#include "MenuAnswer.h"
#include "ToolParam.h"

namespace {

// The first count elements hold the used entries packed together, and indices[i] gives the table
// position that entries[i] came from. With used table positions 0 and 3, count is 2 and indices
// holds 0 and 3.
struct tagUsedDevices {
    DeviceInfoInShareMem entries[kMaxManagedDevices];
    int indices[kMaxManagedDevices];
    int count;
};

// One scan of all ten entries: the count the daemon stores is not trusted.
tagUsedDevices ScanTable(const ManagerShareMemoryTable* table) {
    tagUsedDevices used;
    used.count = CopyUsedDeviceEntries(table, used.entries, used.indices, kMaxManagedDevices);
    return used;
}

void LogEntry(int index, const DeviceInfoInShareMem& entry) {
    FRONTLOG(DBG_DEV, "<CCalib> DevicePath[%d]: %s", index, entry.DevicePath);
    FRONTLOG(DBG_DEV, "<CCalib> DeviceD2AKey[%d]: %d", index, entry.DeviceD2AKey);
    FRONTLOG(DBG_DEV, "<CCalib> DeviceD2ASize[%d]: %d", index, entry.DeviceD2ASize);
    FRONTLOG(DBG_DEV, "<CCalib> DeviceA2DKey[%d]: %d", index, entry.DeviceA2DKey);
    FRONTLOG(DBG_DEV, "<CCalib> DeviceA2DSize[%d]: %d", index, entry.DeviceA2DSize);
}

void SayDaemonNotRunning() {
    std::puts("Daemon is not running");
    std::fflush(stdout);
}

}  // namespace

// The inverse of an exit status: 1 means the daemon runs. The message on standard output is part
// of the failure path, so callers need not print one.
int CheckDaemonPID(int pid, int checkWord) {
    if (IsDaemonRunning(pid, checkWord)) return 1;
    SayDaemonNotRunning();
    return 0;
}

// No table is attached yet. InitGlobalTable has to return Attached before a method that scans the
// table is used, because those pass m_pTable on without a check.
CCalib::CCalib() : m_ShmID(-1), m_pTable(nullptr), m_pPort(nullptr), m_pCalMap(nullptr), m_DeviceCount(0) {
    std::memset(m_DevicePath, 0, sizeof m_DevicePath);
    std::memset(m_TypeName, 0, sizeof m_TypeName);
    std::memset(m_ModelName, 0, sizeof m_ModelName);
    std::memset(m_FWVersion, 0, sizeof m_FWVersion);
}

// Deleting the port also stops and joins its receive thread and detaches its rings. A null port is
// fine for delete.
CCalib::~CCalib() { delete m_pPort; }

// Attaches the table on the first successful call and keeps the mapping. A later call skips the
// attach but checks the daemon again, so it can still return NoDaemon for a table that is already
// mapped.
TableState CCalib::InitGlobalTable() {
    FRONTLOG(DBG_DEV, "<CCalib> InitGlobalTable start");
    if (!m_pTable) {
        m_pTable = AttachManagerTable(&m_ShmID);
        // The id is tested before the pointer because both failures leave the table null. Only the
        // id tells a segment that could not be had from one that could not be mapped.
        if (m_ShmID == -1) {
            FRONTLOG(DBG_DEV, "<CCalib> InitGlobalTable share memory get fail.");
            return TableState::NoSegment;
        }
        if (!m_pTable) {
            // The segment exists but cannot be mapped: no daemon we could talk to.
            FRONTERR(DBG_DEV, "<CCalib> InitGlobalTable share memory attach fail.");
            SayDaemonNotRunning();
            return TableState::NoDaemon;
        }
    }
    // The pid is read once, so the value logged below is the one that was checked.
    const int32_t pid = m_pTable->DaemonPID;
    if (!CheckDaemonPID(pid, m_pTable->CheckWord)) return TableState::NoDaemon;
    FRONTLOG(DBG_DEV, "<CCalib> Daemon (%d) is runing.", pid);
    FRONTLOG(DBG_DEV, "<CCalib> share memory Map to %lX, ID=%d",
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(m_pTable)), m_ShmID);
    char version[kDaemonVersionField + 1];
    CopyDaemonVersion(m_pTable, version, sizeof version);
    FRONTLOG(DBG_DEV, "<CCalib> Daemon_Version: %s", version);
    FRONTLOG(DBG_DEV, "<CCalib> NumsofDevices: %d", m_pTable->NumsofDevices);
    const tagUsedDevices used = ScanTable(m_pTable);
    m_DeviceCount = used.count;
    for (int i = 0; i < used.count; ++i) LogEntry(used.indices[i], used.entries[i]);
    return TableState::Attached;
}

// Numbers count used entries from 1, while the result is a table position. With positions 0 and 3
// used, number 2 gives 3, and number 0 or 3 gives -1. On failure entry is left unwritten.
int CCalib::FindDevice(int number, DeviceInfoInShareMem* entry) {
    const tagUsedDevices used = ScanTable(m_pTable);
    for (int i = 0; i < used.count; ++i) {
        FRONTLOG(DBG_DEV, "<CCalib> DevicePath[%d]: %s", used.indices[i], used.entries[i].DevicePath);
        if (i + 1 == number) {
            if (entry) *entry = used.entries[i];
            return used.indices[i];
        }
    }
    FRONTLOG(DBG_DEV, "<CCalib> SearchDevice error!");
    return -1;
}

int CCalib::SearchDevice(int number) { return FindDevice(number, nullptr); }

int CCalib::CreateDevice(int number) {
    DeviceInfoInShareMem entry;
    // The entry is copied in the same scan that finds it: the daemon may change the table.
    if (FindDevice(number, &entry) < 0) {
        std::puts("Error Occured!");
        std::fflush(stdout);
        return -1;
    }
    // The old port goes only after the new device was found, so a failed call leaves the former
    // port in place. It is deleted first so that its thread has ended before the next port starts
    // one.
    delete m_pPort;
    m_pPort = new CPort(entry);
    std::memcpy(m_DevicePath, entry.DevicePath, sizeof m_DevicePath);
    std::memset(m_FWVersion, 0, sizeof m_FWVersion);
    std::memset(m_ModelName, 0, sizeof m_ModelName);
    std::memset(m_TypeName, 0, sizeof m_TypeName);
    // A name the daemon does not give stays empty, and the family stays unknown.
    m_pPort->GetDaemonFWVersion(m_FWVersion, sizeof m_FWVersion);
    m_pPort->GetDaemonModelName(m_ModelName, sizeof m_ModelName);
    m_pPort->GetDaemonTypeName(m_TypeName, sizeof m_TypeName);
    // Needs the names read above, and comes before the printing because it may rewrite
    // m_ModelName.
    CheckDeviceType(m_pPort, m_TypeName, m_ModelName);
    std::printf("Device Info:\n\tType:%s\n\tModel:%s\n\tVersion:%s\n", m_TypeName, m_ModelName, m_FWVersion);
    std::fflush(stdout);
    FRONTLOG(DBG_DEV, "<CCalib> Type:%s, Model:%s , Version:%s", m_TypeName, m_ModelName, m_FWVersion);
    return 0;
}

// Stores the family in the port, where DoCalib later reads it to choose between calibration and
// drawing. The model text is edited in place, so modelName must point to a buffer of kNameSize
// bytes.
void CCalib::CheckDeviceType(CPort* port, char* typeName, char* modelName) {
    FRONTLOG(DBG_DEV, "<CCalib> CheckDeviceType");
    const tagFamilyMatch family = MatchFamily(typeName, modelName);
    if (family.code == kFamilyKelvan) RewriteKelvanModel(modelName, kNameSize);
    port->m_FamilyCode = family.code;
    FRONTLOG(DBG_DEV, "%s", family.logText);
}

// Scans again instead of using the count from InitGlobalTable, and stores the fresh count so that
// the accepted range matches the list just printed. The number returned is the kind CreateDevice
// takes.
int CCalib::SelectDevice(std::FILE* input) {
    const tagUsedDevices used = ScanTable(m_pTable);
    if (used.count == 0) {  // every controller has gone since the table was read
        std::puts("\tNo device found.");
        return 0;
    }
    std::puts("Please Select a Device Path:");
    for (int i = 0; i < used.count; ++i) std::printf("\t%d: %s\n", i + 1, used.entries[i].DevicePath);
    m_DeviceCount = used.count;
    int number = 0;
    if (!AskNumberInRange(input, 1, m_DeviceCount, &number)) return 0;
    return number;
}

// Returns a number counted from 1 like the one SelectDevice gives, not a table position. The word
// must contain "/dev/" with its closing slash, so a bare "/dev" gives -1 even though SortWords
// files it as a device word.
int CheckDeviceNode(CCalib* calib, char* deviceWord) {
    if (!std::strstr(deviceWord, "/dev/")) return -1;
    const tagUsedDevices used = ScanTable(calib->m_pTable);
    // A whole path first: "/dev/hidraw1" must not take "/dev/hidraw10" listed before it.
    int containing = -1;
    for (int i = 0; i < used.count; ++i) {
        FRONTLOG(DBG_MAIN, "<Main> DevicePath[%d]: %s", used.indices[i], used.entries[i].DevicePath);
        if (std::strcmp(used.entries[i].DevicePath, deviceWord) == 0) return i + 1;
        // Only the first partial match is kept, and the loop goes on because an exact match may
        // still follow. If "/dev/hidraw10" is the only entry, the word "/dev/hidraw1" selects it.
        if (containing < 0 && std::strstr(used.entries[i].DevicePath, deviceWord)) containing = i + 1;
    }
    return containing;
}

// Call this after CreateDevice if "NoTimer" is to count, since the setting is stored in the port.
// It is taken for the menu, "Cal" and "Linz9" codes, and only with at least four entries in argv,
// program name included.
int CheckCalibType(CCalib* calib, int argc, char* toolWord, char* otherWord) {
    const int code = argc < 2 ? kToolMenu : ToolCodeOf(toolWord);
    if (code <= kToolLinz9 && argc > 3 && strcasecmp(otherWord, "NoTimer") == 0 && calib->m_pPort) {
        calib->m_pPort->m_bNoTimer = 1;
        FRONTLOG(DBG_MAIN, "<Main> SetNoTimer");
    }
    return code;
}
