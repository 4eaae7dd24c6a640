// Test fixture for shm-dump: makes segments with known contents (in the guest's own IPC
// namespace).
//   shm_fixture table KEY PID       a manager table with two used entries, one unterminated path
//   shm_fixture ring KEY R W SIZE HEX   a ring with these indices, HEX stored from index R on
//   shm_fixture small KEY           a segment too small for either
#include <sys/ipc.h>
#include <sys/shm.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Hex.h"
#include "PortFifo.h"
#include "ShareMem.h"

namespace {
void* Make(int key, size_t size) {
    int id = shmget(key, size, IPC_CREAT | 0666);
    void* at = id < 0 ? reinterpret_cast<void*>(-1) : shmat(id, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        std::perror("shm_fixture");
        std::exit(1);
    }
    std::memset(at, 0, size);
    return at;
}

void Entry(DeviceInfoInShareMem& e, const char* path, uint8_t interface, int32_t d2a) {
    std::strncpy(e.DevicePath, path, sizeof e.DevicePath);
    e.DevInterface = interface;
    e.DeviceD2AKey = d2a;
    e.DeviceD2ASize = kFifoSegmentSize;
    e.DeviceA2DKey = d2a + kA2DKeyDistance;
    e.DeviceA2DSize = kFifoSegmentSize;
}
}  // namespace

int main(int argc, char** argv) {
    std::string what = argc > 2 ? argv[1] : "";
    int key = argc > 2 ? static_cast<int>(std::strtoul(argv[2], nullptr, 0)) : 0;
    if (what == "table" && argc == 4) {
        auto* t = static_cast<ManagerShareMemoryTable*>(Make(key, sizeof(ManagerShareMemoryTable)));
        std::strcpy(t->Daemon_Version, "2.2.1506");
        t->DaemonPID = std::atoi(argv[3]);
        t->CheckWord = ManagerCheckWord(t->DaemonPID);
        t->NumsofDevices = 2;
        for (DeviceInfoInShareMem& e : t->DeviceInfo) {
            std::strcpy(e.DevicePath, kFreeDevicePath);
            e.DevInterface = kDevInterfaceUnused;
        }
        Entry(t->DeviceInfo[0], "/dev/hidraw0", kDevInterfaceUSB, static_cast<int32_t>(0x8a5c3010));
        Entry(t->DeviceInfo[3], "", kDevInterfaceRS232, 0x01b2c3d0);
        std::memset(t->DeviceInfo[3].DevicePath, 'S', sizeof t->DeviceInfo[3].DevicePath);
        t->DeviceInfo[3].DevicePath[1] = '"';
        t->DeviceInfo[3].DevicePath[2] = '\n';
        return 0;
    }
    Bytes data;
    if (what == "ring" && argc == 7 && ParseHex(argv[6], data)) {
        auto* r = static_cast<tagPortFIFO*>(Make(key, sizeof(tagPortFIFO)));
        r->ReadIndex = std::atoi(argv[3]);
        r->WriteIndex = std::atoi(argv[4]);
        r->Size = std::atoi(argv[5]);
        for (size_t i = 0; i < data.size(); ++i)
            r->Data[(static_cast<size_t>(r->ReadIndex) + i) % kFifoDataSize] = data[i];
        return 0;
    }
    if (what == "small" && argc == 3) {
        Make(key, 100);
        return 0;
    }
    std::fputs("usage: shm_fixture table KEY PID | ring KEY R W SIZE HEX | small KEY\n", stderr);
    return 2;
}
