// USB reads of any content and length (up to one hidraw read), in sequence, so that long
// replies and parallel frames run over several reads.
#include <cstring>

#include "FuzzReceive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size <= kFuzzSettings) return 0;
    CFuzzReceive receive(kDevInterfaceUSB, data, size);
    data += kFuzzSettings;
    size -= kFuzzSettings;
    // Each read: a length byte, then that many bytes (at most one read's worth).
    while (size > 0) {
        size_t n = data[0] % (kPortReadSize + 1);
        ++data;
        --size;
        if (n > size) n = size;
        uint8_t read[kPortReadSize];
        std::memcpy(read, data, n);
        receive.UsbRead(read, static_cast<int>(n));
        data += n;
        size -= n;
    }
    return 0;
}
