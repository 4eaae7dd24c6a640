// Feeds arbitrary daemon-to-application bytes through a port's framing, long-text assembly
// and routing, in pieces as the receive thread meets them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "CPort.h"

namespace {

int OnPoint(void*, unsigned char* packet) {
    volatile unsigned char sink = 0;
    for (int i = 0; i < kPointPacketSize; ++i) sink = sink + packet[i];
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    DeviceInfoInShareMem entry = {};
    entry.DevInterface = data[0] & 1;  // USB or serial framing
    CPort port(entry);
    if (data[0] & 2) port.RegisterHookCommand('3', -1);
    port.StopReadThread();  // the passes run here, one at a time
    static int user;
    port.RegisterHookCallBack(&user, OnPoint);
    tagPortFIFO ring;
    std::memset(&ring, 0, sizeof ring);
    ring.Size = kFifoDataSize;
    port.m_pDaemon2UserFifo = &ring;
    tagRxState state;
    std::memset(&state, 0, sizeof state);
    // Byte 1 sets how much each pass finds in the ring.
    const size_t step = size > 1 ? 1 + data[1] % 200 : 1;
    for (size_t at = 2; at < size; at += step) {
        const size_t piece = size - at < step ? size - at : step;
        for (size_t i = 0; i < piece; ++i) WriteFifo(&ring, static_cast<char>(data[at + i]));
        port.ReceivePass(&state);
    }
    port.m_pDaemon2UserFifo = nullptr;
    return 0;
}
