// Serial bytes of any content in reads of any size: frames split over reads, bad lengths.
#include "FuzzReceive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size <= kFuzzSettings) return 0;
    CFuzzReceive receive(kDevInterfaceRS232, data, size);
    const size_t step = 1 + data[0] % kPortReadSize;
    data += kFuzzSettings;
    size -= kFuzzSettings;
    for (size_t at = 0; at < size; at += step) {
        const size_t n = size - at < step ? size - at : step;
        receive.SerialRead(data + at, static_cast<int>(n));
    }
    return 0;
}
