// A controller's virtual input devices and the daemon's sink for the writers' events, one
// write() per report to the uinput handles.
#ifndef TOVINIX_DAEMON_DEVICELINUX_H
#define TOVINIX_DAEMON_DEVICELINUX_H

#include <linux/input.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "SlotWriter.h"

struct uinput_user_dev;

// The kernel's description record is held apart, so that the users of the device object need
// not see the uinput header; only the units that fill or read it include it.
struct CUinputDevFree {
    void operator()(uinput_user_dev* description) const;
};

// A controller's virtual input devices: the uinput handles and the description the last one
// was created from.
struct tagVirtualDevices {
    int32_t Multi_fd = -1;
    int32_t Single_fd = -1;
    std::unique_ptr<uinput_user_dev, CUinputDevFree> pDescription;
};

// The daemon's sink: one write() per report to the uinput handle, pauses by BusyWait. One per
// controller: a write the kernel takes only in part is counted and logged once.
class CUinputSink : public CEventSink {
public:
    void Emit(int handle, const input_event* events, size_t count) override;
    void Pause(long millis) override;
    unsigned ShortWrites() const { return m_ShortWrites; }

private:
    unsigned m_ShortWrites = 0;
};

constexpr char kSingleDeviceName[] = "VexiloTouch Virtual Device for Single";
constexpr char kMultiDeviceName[] = "VexiloTouch Virtual Device for Multi";
constexpr char kGenericDeviceName[] = "ZOVT virtual device";
constexpr char kFallbackUinputPath[] = "/dev/uinput";
constexpr uint16_t kSingleProduct = 0x10;
constexpr uint16_t kMultiProduct = 0x20;
constexpr uint16_t kVirtualVersion = 1;

#endif
