// One device object for every input of a run, its own thread ended, its receive state reset
// for each input and its contacts and replies discarded.
#ifndef TOVINIX_FUZZ_PROTOCOL_FUZZDEVICE_H
#define TOVINIX_FUZZ_PROTOCOL_FUZZDEVICE_H

#include <cstddef>
#include <cstdint>

#include "device.h"

// A device of the interface, reset; the first bytes of the input pick its settings.
CDeviceObject& FuzzDevice(uint8_t interface, const uint8_t* settings, size_t size);

#endif
