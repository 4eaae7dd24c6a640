// A controller's two rings: creation and removal, the daemon's producer and consumer sides,
// one reading pass with the packet assembly and the pass-through, and the point packet.
#include "deviceShm.h"

#include <errno.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "DebugPrint.h"
#include "apitask.h"
#include "device.h"

namespace {

// The other side's index, read once: a word in shared memory that another process stores.
int32_t LoadShared(const int32_t* field) { return __atomic_load_n(field, __ATOMIC_ACQUIRE); }
// Our index, published after the data bytes it covers.
void StoreShared(int32_t* field, int32_t value) { __atomic_store_n(field, value, __ATOMIC_RELEASE); }

// The controller commands a front end sends around a calibration run, and their normal values.
constexpr uint8_t kFormatCommand = '4';
constexpr uint8_t kFormatNormal = 1;
constexpr uint8_t kFilterCommand = '6';
constexpr uint8_t kFilterSelector = 0x0E;
constexpr uint8_t kFilterOff = 0;

bool InRange(int32_t index) { return index >= 0 && index < kFifoDataSize; }

int32_t Next(int32_t index) { return index + 1 == kFifoDataSize ? 0 : index + 1; }

// Says once per spell of bad values that the other side's index cannot be used.
bool CheckOtherIndex(tagRingSide& side, int32_t index, const char* what) {
    if (InRange(index)) {
        side.BadIndexLogged = false;
        return true;
    }
    if (!side.BadIndexLogged) {
        side.BadIndexLogged = true;
        DBGPRINT(LOG_APP, "Ring %s index %d out of range: the ring counts as %s", what, index,
                 std::strcmp(what, "read") == 0 ? "full" : "empty");
    }
    return false;
}

// A segment under the key that nobody has attached and that our user created is what a killed
// daemon left behind: it may go. Any other is somebody else's and is left alone.
bool RemoveLeftOver(int key) {
    int id = shmget(key, 0, 0);
    if (id < 0) return false;
    shmid_ds info{};
    if (shmctl(id, IPC_STAT, &info) != 0) return false;
    if (info.shm_nattch != 0 || info.shm_perm.cuid != geteuid() || info.shm_perm.uid != geteuid()) return false;
    DBGPRINT(LOG_SHM, "DevCreateDeviceShm(): remove the left-over segment of key %x", static_cast<unsigned>(key));
    return shmctl(id, IPC_RMID, nullptr) == 0;
}

// A new segment of its own under the key, or -1.
int GetNewSegment(int key) {
    int id = shmget(key, kFifoSegmentSize, IPC_CREAT | IPC_EXCL | kFifoShmMode);
    if (id < 0 && errno == EEXIST && RemoveLeftOver(key)) {
        id = shmget(key, kFifoSegmentSize, IPC_CREAT | IPC_EXCL | kFifoShmMode);
    }
    return id;
}

int AttachedCount(int32_t id) {
    if (id < 0) return 0;
    shmid_ds info{};
    if (shmctl(id, IPC_STAT, &info) != 0) return 0;
    return static_cast<int>(info.shm_nattch);
}

void RemoveSegment(int32_t& id, void*& addr) {
    if (addr != nullptr) shmdt(addr);
    if (id != -1) shmctl(id, IPC_RMID, nullptr);
    addr = nullptr;
    id = -1;
}

}  // namespace

// The daemon's own attachment counts once on each ring.
bool FrontEndAttached(int32_t daemonToAppId, int32_t appToDaemonId) {
    return AttachedCount(daemonToAppId) > 1 || AttachedCount(appToDaemonId) > 1;
}

void RingInit(tagRingSide& side) {
    side.Own = 0;
    side.BadIndexLogged = false;
    side.Fifo->Size = kFifoDataSize;
    side.Fifo->ReadIndex = 0;
    StoreShared(&side.Fifo->WriteIndex, 0);
}

int RingRoom(tagRingSide& producer) {
    int32_t read = LoadShared(&producer.Fifo->ReadIndex);
    if (!CheckOtherIndex(producer, read, "read")) return -1;
    return (read - producer.Own - 1 + kFifoDataSize) % kFifoDataSize;
}

int RingPut(tagRingSide& producer, const uint8_t* data, int count) {
    if (count <= 0 || RingRoom(producer) < count) return 0;
    int32_t write = producer.Own;
    for (int i = 0; i < count; ++i) {
        producer.Fifo->Data[write] = data[i];
        write = Next(write);
    }
    producer.Own = write;
    StoreShared(&producer.Fifo->WriteIndex, write);
    return count;
}

int RingTake(tagRingSide& consumer, uint8_t* out, int max) {
    int32_t write = LoadShared(&consumer.Fifo->WriteIndex);
    if (!CheckOtherIndex(consumer, write, "write")) return 0;
    int32_t read = consumer.Own;
    int taken = 0;
    while (taken < max && read != write) {
        out[taken++] = consumer.Fifo->Data[read];
        read = Next(read);
    }
    if (taken == 0) return 0;
    consumer.Own = read;
    StoreShared(&consumer.Fifo->ReadIndex, read);
    return taken;
}

void DumpBytes(const uint8_t* data, int count, char* out) {
    out[0] = '\0';
    for (int i = 0; i < count; ++i) std::snprintf(out + i * 4, 5, "[%02X]", data[i]);
}

void NoteControllerCommand(tagDeviceRings& rings, const uint8_t* packet, int count) {
    if (count <= kPktChar) return;
    const uint8_t command = packet[kPktCommand];
    const uint8_t argument = packet[kPktChar];
    if (command == kFormatCommand) rings.FormatChanged = argument != kFormatNormal;
    if (command == kFilterCommand && argument == kFilterSelector && count > kPktChar + 1) {
        rings.FilterChanged = packet[kPktChar + 1] != kFilterOff;
    }
}

int ParseDataFromAppShm(CDeviceObject* device, char* data, int count) {
    tagPacketInfo& packet = device->m_Rings.PacketInfo;
    for (int i = 0; i < count; ++i) {
        const uint8_t b = static_cast<uint8_t>(data[i]);
        if (!packet.Assembling) {
            // Anything else is skipped, the zero byte in front of a USB command included.
            if (b != kCmdHeaderRS232 && b != kCmdHeaderUSB) continue;
            std::memset(packet.data, 0, sizeof(packet.data));
            packet.Assembling = 1;
            packet.ExpectedLength = 0;
            packet.Count = 1;
            packet.data[kPktHeader] = b;
            packet.RequestHeader = b;
            continue;
        }
        if (packet.ExpectedLength == 0) {
            if (b > kAPIMaxLength) {
                DBGPRINT(LOG_APP, "API packet length %d refused", b);
                packet.Assembling = 0;
                continue;
            }
            // A length byte 0 leaves the length open: the next byte is taken in its place.
            packet.data[kPktLength] = b;
            packet.ExpectedLength = b;
            packet.Count = 2;
            continue;
        }
        packet.data[packet.Count++] = b;
        if (packet.Count < packet.ExpectedLength + 2) continue;
        packet.Assembling = 0;
        if (packet.data[kPktCommand] != kAPICmdDaemon) return 1;
        if (packet.ExpectedLength >= kApiMinDaemonLength) DispatchAPICmd(device, &packet);
        return 0;  // the rest of this pass is dropped: one request at a time
    }
    return 0;
}

// One new ring under the key, attached and initialised; false after the creation step's line.
bool CDeviceObject::CreateRing(int key, int32_t& id, void*& addr, tagRingSide& side, const char* idFailure,
                               const char* addrFailure, bool addrFailureIsError) {
    id = GetNewSegment(key);
    if (id < 0) {
        ERRPRINT(LOG_SHM, "%s", idFailure);
        return false;
    }
    void* at = shmat(id, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        if (addrFailureIsError) {
            ERRPRINT(LOG_SHM, "%s", addrFailure);
        } else {
            DBGPRINT(LOG_SHM, "%s", addrFailure);
        }
        return false;
    }
    addr = at;
    side.Fifo = static_cast<tagPortFIFO*>(at);
    RingInit(side);
    return true;
}

// The rings are named by the low 32 bits of the object's address. Key 0 is IPC_PRIVATE, which no
// front end can find, and a zero key marks a free manager entry: an address whose low half
// gives 0 for either ring folds its high half in.
uint32_t RingKeyBase(const void* object) {
    const uint64_t address = reinterpret_cast<uintptr_t>(object);
    constexpr uint32_t distance = static_cast<uint32_t>(kA2DKeyDistance);
    const auto usable = [](uint32_t key) { return key != 0 && key + distance != 0; };
    uint32_t key = static_cast<uint32_t>(address);
    if (!usable(key)) key ^= static_cast<uint32_t>(address >> 32);
    if (!usable(key)) key = distance;
    return key;
}

void CDeviceObject::DevCreateDeviceShm() {
    const uint32_t low = RingKeyBase(this);
    const int keyD2A = static_cast<int>(low);
    const int keyA2D = static_cast<int>(low + static_cast<uint32_t>(kA2DKeyDistance));
    if (!CreateRing(keyD2A, m_Rings.DaemonToAppShmID, m_Rings.pDaemonToAppFifo, m_Rings.DaemonToAppRing,
                    "DevCreateDeviceShm(): iDaemonToApp_FiFoID -> Failed!",
                    "DevCreateDeviceShm(): pDaemonToApp_FifoAddr -> Failed!", true) ||
        !CreateRing(keyA2D, m_Rings.AppToDaemonShmID, m_Rings.pAppToDaemonFifo, m_Rings.AppToDaemonRing,
                    "DevCreateDeviceShm(): iAppToDaemon_FifoID -> Failed!",
                    "DevCreateDeviceShm(): pAppToDaemon_FifoAddr -> Failed!", false)) {
        return;
    }
    DBGPRINT(LOG_SHM, "DevCreateDeviceShm(): Done.");

    m_DeviceInfo.DeviceD2AKey = keyD2A;
    m_DeviceInfo.DeviceD2ASize = kFifoSegmentSize;
    m_DeviceInfo.DeviceA2DKey = keyA2D;
    m_DeviceInfo.DeviceA2DSize = kFifoSegmentSize;
    m_DeviceInfo.DevInterface = DevInterface;
    std::snprintf(m_DeviceInfo.DevicePath, sizeof(m_DeviceInfo.DevicePath), "%s", m_DevicePath);
}

// A segment made but not attached goes too: nothing else would ever remove it.
void CDeviceObject::ReleaseDeviceSharedMemory() {
    m_Rings.DaemonToAppRing.Fifo = nullptr;
    m_Rings.AppToDaemonRing.Fifo = nullptr;
    RemoveSegment(m_Rings.DaemonToAppShmID, m_Rings.pDaemonToAppFifo);
    RemoveSegment(m_Rings.AppToDaemonShmID, m_Rings.pAppToDaemonFifo);
}

int CDeviceObject::WriteDataToAppShm(const void* data, int count) { return WriteAppShmHead(data, count, 0); }

// Whole packets only: a front end must never read a cut packet as the start of the next one.
// The daemon is the ring's only producer, so room found here for the following bytes stays.
int CDeviceObject::WriteAppShmHead(const void* data, int count, int following) {
    if (m_Rings.pDaemonToAppFifo == nullptr) {
        DBGPRINT(LOG_APP, "API Out Buffer Null! We do not send data out!");
        return 0;
    }
    if (count <= 0) return 0;
    if (RingRoom(m_Rings.DaemonToAppRing) < count + following) {
        DBGPRINT(LOG_APP, "WriteDataToAppShm(): Full!");
        return 0;
    }
    return RingPut(m_Rings.DaemonToAppRing, static_cast<const uint8_t*>(data), count);
}

int CDeviceObject::ReadDataFromAppShm() {
    CheckBranchOwner();
    if (m_Rings.pAppToDaemonFifo == nullptr) return 0;
    // Else the next front end's requests would be read as the rest of the dead one's packet.
    const uint64_t now = m_pPipelineClock();
    if (m_Rings.PacketInfo.Assembling && now - m_Rings.AppByteMs >= kUnfinishedPacketMs) {
        DBGPRINT(LOG_APP, "Unfinished request of %d bytes dropped", m_Rings.PacketInfo.Count);
        m_Rings.PacketInfo.Assembling = 0;
    }
    uint8_t bytes[kAppShmPassBytes];
    const int taken = RingTake(m_Rings.AppToDaemonRing, bytes, kAppShmPassBytes);
    if (taken == 0) return 0;
    m_Rings.AppByteMs = now;
    char dump[kAppShmPassBytes * 4 + 1];
    DumpBytes(bytes, taken, dump);
    DBGPRINT(LOG_APP, "Read from AppShm %d bytes: %s", taken, dump);
    if (ParseDataFromAppShm(this, reinterpret_cast<char*>(bytes), taken) != 1) return taken;

    // A controller command goes out as it came: from its header, no zero byte in front.
    int written = -1;
    if (m_Port_fd > 0) written = static_cast<int>(write(m_Port_fd, m_Rings.PacketInfo.data, m_Rings.PacketInfo.Count));
    if (written == m_Rings.PacketInfo.Count) NoteControllerCommand(m_Rings, m_Rings.PacketInfo.data, written);
    DBGPRINT(LOG_APP, "Pass to device %d bytes: %s", written, dump);
    return written;
}

// A front end that set the branch value (or the controller's format or filter) and was killed
// would leave the touch screen dead for the desktop: with nobody attached to the rings for a
// while, the points go back to the virtual devices and the controller to its normal reports.
void CDeviceObject::CheckBranchOwner() {
    const uint64_t now = GetTimeInMillis();
    if (m_BranchValue == kBranchDevices && !m_Rings.FormatChanged && !m_Rings.FilterChanged) {
        m_Rings.FrontEndSeenMs = now;
        return;
    }
    if (now - m_Rings.AttachCheckMs < kAttachCheckMs) return;
    m_Rings.AttachCheckMs = now;
    if (FrontEndAttached(m_Rings.DaemonToAppShmID, m_Rings.AppToDaemonShmID)) {
        m_Rings.FrontEndSeenMs = now;
        return;
    }
    if (now - m_Rings.FrontEndSeenMs < kBranchOrphanMs) return;
    if (m_BranchValue != kBranchDevices) {
        DBGPRINT(LOG_APP, "No front end attached: branch value %lu reset to 0", m_BranchValue);
        m_BranchValue = kBranchDevices;
    }
    SetBackControllerCommands();
}

// In the order a run's end sends them: the filter off, then the normal format.
void CDeviceObject::SetBackControllerCommands() {
    const uint8_t header = m_CmdHeader;
    if (m_Rings.FilterChanged) {
        const uint8_t filterOff[] = {header, 3, kFilterCommand, kFilterSelector, kFilterOff};
        WriteSetBack(filterOff, sizeof filterOff, "filter switched off");
        m_Rings.FilterChanged = false;
    }
    if (m_Rings.FormatChanged) {
        const uint8_t formatNormal[] = {header, 2, kFormatCommand, kFormatNormal};
        WriteSetBack(formatNormal, sizeof formatNormal, "report format set back");
        m_Rings.FormatChanged = false;
    }
}

void CDeviceObject::WriteSetBack(const uint8_t* command, int count, const char* what) {
    int written = -1;
    if (m_Port_fd > 0) written = static_cast<int>(write(m_Port_fd, command, static_cast<size_t>(count)));
    DBGPRINT(LOG_APP, "No front end attached: %s (%d bytes written)", what, written);
}

void CDeviceObject::PassPointToAP(CDeviceObject* device, tagPointInfo* point) {
    const uint32_t x2 = static_cast<uint32_t>(point->x) * 2u;
    const uint32_t y2 = static_cast<uint32_t>(point->y) * 2u;
    const uint8_t packet[kPointPacketSize] = {
        device->DevInterface == kDevInterfaceRS232 ? kCmdHeaderRS232 : kCmdHeaderUSB,
        static_cast<uint8_t>(kPointStatusBit | (static_cast<uint32_t>(point->id) & kPointIdMask) << kPointIdShift |
                             (static_cast<uint32_t>(point->state) & kPointTouchBit)),
        static_cast<uint8_t>(x2),
        static_cast<uint8_t>(x2 >> 8),
        static_cast<uint8_t>(y2),
        static_cast<uint8_t>(y2 >> 8),
    };
    device->WriteDataToAppShm(packet, kPointPacketSize);
}
