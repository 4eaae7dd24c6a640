// Where the virtual-device writers' events go. The daemon writes them to the uinput handles;
// the seam lets the exact stream of a writer be recorded.
#ifndef TOVINIX_DAEMON_DEVICELINUX_H
#define TOVINIX_DAEMON_DEVICELINUX_H

#include <linux/input.h>

#include <cstddef>
#include <cstdint>
#include <memory>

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

class CEventSink {
public:
    virtual ~CEventSink() = default;
    // The events of one report (or fewer, never more), for one device handle.
    virtual void Emit(int handle, const input_event* events, size_t count) = 0;
    // A pause between two reports.
    virtual void Pause(long millis) = 0;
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
constexpr int32_t kNoResolution = -1;
constexpr long kRightClickPauseMs = 100;
constexpr long kLastUpPauseMs = 100;

// An output resolution of 0 or below cannot scale anything: it counts as none.
inline int32_t EffectiveResolution(int32_t resolution) { return resolution > 0 ? resolution : kNoResolution; }

#endif
