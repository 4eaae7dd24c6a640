// Probe replies of any content in reads of any size: frames split over reads, bad lengths, the
// parser's state kept from one read to the next as in one port check.
#include <cstring>

#include "DebugPrint.h"
#include "serialProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kSettings = 5;  // read size, then the expected answer
    if (size <= kSettings) return 0;
    DebugLevel = 0;
    m_Parsing.State = kProbeWaitFrame;
    std::memcpy(m_Encroption.Answer, data + 1, sizeof(m_Encroption.Answer));
    const size_t step = 1 + data[0] % kProbeReadSize;
    unsigned char read[kProbeReadSize];
    for (size_t at = kSettings; at < size; at += step) {
        const size_t n = size - at < step ? size - at : step;
        std::memcpy(read, data + at, n);
        Parse232CmdPacket(read, static_cast<int>(n));
        if (m_Parsing.Count > kProbeFrameSize) __builtin_trap();
    }
    return 0;
}
