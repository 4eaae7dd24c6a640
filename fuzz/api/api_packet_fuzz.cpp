// Packet assembly and dispatch as a front end can drive them: the input is cut into passes of
// the application-to-daemon ring, with the front end's ring indices set to anything between
// passes. Replies are drained; controller commands go to /dev/null; no file is written (the
// device has no settings block, and its file paths point into a directory of its own).
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "DebugPrint.h"
#include "DetachedDevice.h"
#include "device.h"

namespace {

CDeviceObject& FuzzDevice() {
    static tagDaemonParam param{};
    static char dir[] = "/tmp/tovinix-api-fuzz-XXXXXX";
    static std::string settings, temp, prefix;
    static tagStoragePaths paths{};
    static CDeviceObject* device = [] {
        DebugLevel = 0;
        if (!mkdtemp(dir)) abort();
        settings = std::string(dir) + "/settings.ini";
        temp = std::string(dir) + "/settings.tmp";
        prefix = std::string(dir) + "/param";
        paths = tagStoragePaths{settings.c_str(), temp.c_str(), prefix.c_str()};
        CDeviceObject* d = DetachedDevice(param).release();
        d->m_pStoragePaths = &paths;
        d->DevCreateDeviceShm();
        d->m_Port_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (d->m_Rings.pAppToDaemonFifo == nullptr || d->m_Port_fd <= 0) abort();
        return d;
    }();
    return *device;
}

// The front end's own indices: the application-to-daemon write index and the
// daemon-to-application read index, as a hostile front end may set them.
void Poke(tagPortFIFO* a2d, tagPortFIFO* d2a, const uint8_t* at) {
    int32_t value;
    std::memcpy(&value, at + 1, sizeof value);
    if (at[0] & 1) a2d->WriteIndex = value;
    if (at[0] & 2) d2a->ReadIndex = value;
    if (at[0] & 4) a2d->Size = value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CDeviceObject& device = FuzzDevice();
    device.InitDefaults();
    device.InitDeviceParam();
    device.DevInterface = size > 0 && (data[0] & 0x80) ? kDevInterfaceRS232 : kDevInterfaceUSB;
    device.m_Rings.PacketInfo = tagPacketInfo{};
    auto* a2d = static_cast<tagPortFIFO*>(device.m_Rings.pAppToDaemonFifo);
    auto* d2a = static_cast<tagPortFIFO*>(device.m_Rings.pDaemonToAppFifo);
    RingInit(device.m_Rings.AppToDaemonRing);
    RingInit(device.m_Rings.DaemonToAppRing);

    // Each chunk: a length byte (the pass's bytes, up to 80), then the bytes; a length byte
    // with bit 7 set instead pokes the indices with the next 5 bytes.
    size_t i = 0;
    while (i < size) {
        const uint8_t head = data[i++];
        if (head & 0x80) {
            if (size - i < 5) break;
            Poke(a2d, d2a, data + i);
            i += 5;
        } else {
            size_t n = head % 81;
            if (n > size - i) n = size - i;
            int32_t write = a2d->WriteIndex;
            if (write < 0 || write >= kFifoDataSize) write = 0;
            for (size_t k = 0; k < n; ++k) {
                a2d->Data[write] = data[i + k];
                write = (write + 1) % kFifoDataSize;
            }
            a2d->WriteIndex = write;
            i += n;
        }
        device.ReadDataFromAppShm();
        d2a->ReadIndex = d2a->WriteIndex;
    }
    return 0;
}
