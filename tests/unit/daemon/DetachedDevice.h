// A device object without its thread, for the tests, benchmarks and fuzzers that drive the
// object's own paths: no thread starts, so there is nothing to wait for.
#ifndef TOVINIX_TESTS_UNIT_DAEMON_DETACHEDDEVICE_H
#define TOVINIX_TESTS_UNIT_DAEMON_DETACHEDDEVICE_H

#include <cstdint>
#include <memory>

#include "DaemonParam.h"
#include "device.h"

constexpr char kDetachedPath[] = "/nonexistent/tovinix-test";

// The defaults its set-up gives a controller of that interface (none: the interface of a path
// that is no device node); no node is open and no virtual device or ring is made.
inline std::unique_ptr<CDeviceObject> DetachedDevice(tagDaemonParam& param, uint8_t interface = kDevInterfaceNone,
                                                     int32_t baud = 0) {
    auto device = std::make_unique<CDeviceObject>(kDetachedPath, &param, tagDeviceStart{1, baud, 0}, kNoThread);
    device->GetInterface();
    device->DevInterface = interface;
    device->InitDeviceParam();
    device->InitDefaults();
    return device;
}

#endif
