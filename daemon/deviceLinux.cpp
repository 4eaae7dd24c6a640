// The controller's virtual input devices (uinput); the report-mode writers are in ReportWriter.cpp.
#include "deviceLinux.h"

#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>

#include "DebugPrint.h"
#include "ReportWriter.h"
#include "device.h"
#include "manager.h"

namespace {

// Device threads of several controllers may switch the shared path to the fallback at once.
std::mutex g_UinputPathMutex;

// A failed UI_SET_* call leaves a device that would not report what its events say.
bool SetBit(int fd, unsigned long request, const char* requestName, int bit) {
    // The request is only a number at run time, so its name is passed along for the log.
    if (ioctl(fd, request, bit) == 0) return true;
    ERRPRINT(LOG_INIT, "Unable to set %s %d on the uinput device", requestName, bit);
    return false;
}

}  // namespace

// The kernel drops what it cannot take; the count shows it, the log says it once.
void CUinputSink::Emit(int handle, const input_event* events, size_t count) {
    const size_t size = count * sizeof(input_event);
    const ssize_t written = write(handle, events, size);
    // An error, where write returns -1, fails this comparison just as a partial write does, so
    // both are counted.
    if (written == static_cast<ssize_t>(size)) return;
    if (m_ShortWrites++ == 0) {
        ERRPRINT(LOG_DATA, "Short write to the uinput device: %zd of %zu bytes", written, size);
    }
}

void CUinputSink::Pause(long millis) { BusyWait(0, millis); }

// Defined here because the header only declares the record's type; a correct delete needs the full
// definition from the uinput header.
void CUinputDevFree::operator()(uinput_user_dev* description) const { delete description; }

// Tries the configured path, then the fallback. The lock covers both the reading and the replacing
// of UinputPath, which all controllers share, so no thread opens a half-written path.
int CDeviceObject::OpenUinput() {
    std::lock_guard<std::mutex> lock(g_UinputPathMutex);
    // Non-blocking, so that a write cannot hold up the device thread; close-on-exec, so that a
    // started program does not inherit the handle.
    int fd = open(m_pParam->UinputPath, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // The fallback stays in the shared path, so later calls for any controller begin with it.
        std::snprintf(m_pParam->UinputPath, sizeof(m_pParam->UinputPath), "%s", kFallbackUinputPath);
        fd = open(m_pParam->UinputPath, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            ERRPRINT(LOG_INIT, "Unable to open %s", m_pParam->UinputPath);
            return -1;
        }
    }
    DBGPRINT(LOG_INIT, "The %s was opened", m_pParam->UinputPath);
    return fd;
}

// The ioctl enables the axis, while its range only goes into the description. That record must
// already exist, and the kernel sees the range when CreateUinputDevice writes it.
bool CDeviceObject::SetAxis(int fd, int code, int32_t max) {
    if (!SetBit(fd, UI_SET_ABSBIT, "UI_SET_ABSBIT", code)) return false;
    m_Uinput.pDescription->absmin[code] = 0;
    m_Uinput.pDescription->absmax[code] = max;
    return true;
}

bool CDeviceObject::SetKeys(int fd, std::initializer_list<int> keys) {
    for (int key : keys) {
        if (!SetBit(fd, UI_SET_KEYBIT, "UI_SET_KEYBIT", key)) return false;
    }
    return true;
}

// What both virtual devices have: absolute axes and keys, X and Y over the output range.
bool CDeviceObject::ConfigureCommonAxes(int fd) {
    return SetBit(fd, UI_SET_EVBIT, "UI_SET_EVBIT", EV_ABS) && SetBit(fd, UI_SET_EVBIT, "UI_SET_EVBIT", EV_KEY) &&
           SetAxis(fd, ABS_X, writers::AxisMax(m_pParam->ResolX)) &&
           SetAxis(fd, ABS_Y, writers::AxisMax(m_pParam->ResolY));
}

bool CDeviceObject::ConfigureSingleDevice(int fd) {
    if (!ConfigureCommonAxes(fd) || !SetKeys(fd, {BTN_LEFT, BTN_RIGHT})) return false;
    if (ReportMode == kReportTouch) return SetAxis(fd, ABS_PRESSURE, 1);
    return SetAxis(fd, ABS_RX, writers::AxisMax(m_pParam->ResolX)) &&
           SetAxis(fd, ABS_RY, writers::AxisMax(m_pParam->ResolY)) && SetKeys(fd, {BTN_EXTRA});
}

bool CDeviceObject::ConfigureMultiDevice(int fd) {
    return ConfigureCommonAxes(fd) && SetAxis(fd, ABS_PRESSURE, 1) &&
           SetAxis(fd, ABS_MT_POSITION_X, writers::AxisMax(m_pParam->ResolX)) &&
           SetAxis(fd, ABS_MT_POSITION_Y, writers::AxisMax(m_pParam->ResolY)) &&
           SetAxis(fd, ABS_MT_TRACKING_ID, kMaxContacts) && SetAxis(fd, ABS_MT_SLOT, kMaxContacts) &&
           SetAxis(fd, ABS_MT_PRESSURE, 1) && SetKeys(fd, {BTN_TOUCH});
}

int CDeviceObject::CreateUinputDevice(int fd, uint16_t product, const char* kind) {
    if (!m_Uinput.pDescription) m_Uinput.pDescription.reset(new uinput_user_dev);
    uinput_user_dev& dev = *m_Uinput.pDescription;
    dev = uinput_user_dev{};
    const char* name = m_Start.GenericDeviceName  ? kGenericDeviceName
                       : product == kMultiProduct ? kMultiDeviceName
                                                  : kSingleDeviceName;
    std::snprintf(dev.name, sizeof(dev.name), "%s", name);
    dev.id.bustype = BUS_VIRTUAL;
    dev.id.vendor = TOVINIX_VENDOR_ID;
    dev.id.product = product;
    dev.id.version = kVirtualVersion;
    const bool configured = product == kMultiProduct ? ConfigureMultiDevice(fd) : ConfigureSingleDevice(fd);
    if (!configured) {
        DBGPRINT(LOG_MAIN, "Unable to create UINPUT device.");
        return -1;
    }
    const uinput_user_dev description = dev;
    if (write(fd, &description, sizeof(description)) != static_cast<ssize_t>(sizeof(description)) ||
        ioctl(fd, UI_DEV_CREATE) < 0) {
        DBGPRINT(LOG_MAIN, "Unable to create UINPUT device.");
        return -1;
    }
    DBGPRINT(LOG_MAIN, "%s-uinput Device was created successfully", kind);
    return 0;
}

static void LogUnusableResolution(const char* axis, int32_t resolution) {
    // A resolution of 0 or -5 is logged, while -1 is the regular way to say "none" and stays
    // silent.
    if (resolution != kNoResolution && EffectiveResolution(resolution) == kNoResolution) {
        DBGPRINT(LOG_INIT, "%s[%d] cannot scale the output; the output is not scaled", axis, resolution);
    }
}

int CDeviceObject::DevSetMUinput() {
    // Only touch mode needs the multi-touch device. The other modes count as success, with no
    // handle opened.
    if (ReportMode != kReportTouch) return 0;
    LogUnusableResolution("ResolX", m_pParam->ResolX);
    LogUnusableResolution("ResolY", m_pParam->ResolY);
    m_Uinput.Multi_fd = OpenUinput();
    if (m_Uinput.Multi_fd < 0) return -1;
    return CreateUinputDevice(m_Uinput.Multi_fd, kMultiProduct, "Multi");
}

int CDeviceObject::DevSetSUinput() {
    // Stored before the device is created, so that CloseUInput finds the handle even if creation
    // fails.
    m_Uinput.Single_fd = OpenUinput();
    if (m_Uinput.Single_fd < 0) return -1;
    return CreateUinputDevice(m_Uinput.Single_fd, kSingleProduct, "Single");
}

void CDeviceObject::CloseUInput() {
    DBGPRINT(LOG_INIT, "Close Uinput device");
    // Goes over pointers to the handles so that each can be set back to -1. A second call then
    // finds nothing to close, and a handle that was never opened is skipped.
    for (int32_t* fd : {&m_Uinput.Multi_fd, &m_Uinput.Single_fd}) {
        if (*fd < 0) continue;
        ioctl(*fd, UI_DEV_DESTROY);
        close(*fd);
        *fd = -1;
    }
}

void CDeviceObject::ReportPoint(tagPointInfo* point) { writers::ReportPoint(WriterSettings(), WriterState(), *point); }

void CDeviceObject::DispatchReportWriter(tagPointInfo* point) {
    writers::DispatchReportWriter(WriterSettings(), WriterState(), *point);
}

void CDeviceObject::SendSingleMouseEvent(tagPointInfo* point) { writers::SendSingleMouseEvent(WriterState(), *point); }

void CDeviceObject::SendSingleClickTouch(tagPointInfo* point) { writers::SendSingleClickTouch(WriterState(), *point); }

void CDeviceObject::SendSingleClickRelease(tagPointInfo* point) {
    writers::SendSingleClickRelease(WriterState(), *point);
}

void CDeviceObject::SendMultiSlotEvent(tagPointInfo* point) {
    writers::SendMultiSlotEvent(WriterSettings(), WriterState(), *point);
}

void CDeviceObject::SendMouseButtonEvent(int button, int state, int x, int y) {
    writers::SendMouseButtonEvent(WriterState(), button, state, x, y);
}

void CDeviceObject::SendRightClickEvent(int x, int y) {
    writers::SendRightClickEvent(WriterSettings(), WriterState(), x, y);
}

void CDeviceObject::SendMouseMoveEvent() { writers::SendMouseMoveEvent(WriterSettings(), WriterState()); }

void CDeviceObject::SendLastUpEvent() { writers::SendLastUpEvent(WriterSettings(), WriterState()); }
