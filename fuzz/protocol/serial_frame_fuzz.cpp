// Serial bytes of any content in reads of any size: frames split over reads, bad lengths.
#include "FuzzDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kSettings = 8;
    CDeviceObject& device = FuzzDevice(kDevInterfaceRS232, data, size);
    if (size <= kSettings) return 0;
    const size_t step = 1 + data[0] % kPortReadSize;
    data += kSettings;
    size -= kSettings;
    for (size_t at = 0; at < size; at += step) {
        const size_t n = size - at < step ? size - at : step;
        device.ParseRS232Packet(data + at, static_cast<int>(n));
    }
    return 0;
}
