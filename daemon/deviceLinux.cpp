// The controller's virtual input devices (uinput) and the report-mode writers.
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
#include "calib.h"
#include "device.h"
#include "manager.h"

namespace {

// Device threads of several controllers may switch the shared path to the fallback at once.
std::mutex g_UinputPathMutex;

int32_t AxisMax(int32_t resolution) {
    int32_t effective = EffectiveResolution(resolution);
    return effective == kNoResolution ? kCoordMax : effective;
}

// The nudge's one step; at the far edge it goes back in, so it stays in the declared range.
int32_t NudgeStep(int32_t v, int32_t max) { return v < max ? v + 1 : v - 1; }

bool OldMouseOnlyKernel() { return Kernel_Major == 2 && Kernel_Minor == 6 && Kernel_Release <= 35; }

// A failed UI_SET_* call leaves a device that would not report what its events say.
bool SetBit(int fd, unsigned long request, const char* requestName, int bit) {
    if (ioctl(fd, request, bit) == 0) return true;
    ERRPRINT(LOG_INIT, "Unable to set %s %d on the uinput device", requestName, bit);
    return false;
}

}  // namespace

// The kernel drops what it cannot take; the count shows it, the log says it once.
void CUinputSink::Emit(int handle, const input_event* events, size_t count) {
    const size_t size = count * sizeof(input_event);
    const ssize_t written = write(handle, events, size);
    if (written == static_cast<ssize_t>(size)) return;
    if (m_ShortWrites++ == 0) {
        ERRPRINT(LOG_DATA, "Short write to the uinput device: %zd of %zu bytes", written, size);
    }
}

void CUinputSink::Pause(long millis) { BusyWait(0, millis); }

void CUinputDevFree::operator()(uinput_user_dev* description) const { delete description; }

int CDeviceObject::OpenUinput() {
    std::lock_guard<std::mutex> lock(g_UinputPathMutex);
    int fd = open(m_pParam->UinputPath, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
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
           SetAxis(fd, ABS_X, AxisMax(m_pParam->ResolX)) && SetAxis(fd, ABS_Y, AxisMax(m_pParam->ResolY));
}

bool CDeviceObject::ConfigureSingleDevice(int fd) {
    if (!ConfigureCommonAxes(fd) || !SetKeys(fd, {BTN_LEFT, BTN_RIGHT})) return false;
    if (ReportMode == kReportTouch) return SetAxis(fd, ABS_PRESSURE, 1);
    return SetAxis(fd, ABS_RX, AxisMax(m_pParam->ResolX)) && SetAxis(fd, ABS_RY, AxisMax(m_pParam->ResolY)) &&
           SetKeys(fd, {BTN_EXTRA});
}

bool CDeviceObject::ConfigureMultiDevice(int fd) {
    return ConfigureCommonAxes(fd) && SetAxis(fd, ABS_PRESSURE, 1) &&
           SetAxis(fd, ABS_MT_POSITION_X, AxisMax(m_pParam->ResolX)) &&
           SetAxis(fd, ABS_MT_POSITION_Y, AxisMax(m_pParam->ResolY)) &&
           SetAxis(fd, ABS_MT_TRACKING_ID, kMaxContacts) && SetAxis(fd, ABS_MT_SLOT, kMaxContacts) &&
           SetAxis(fd, ABS_MT_PRESSURE, 1) && SetKeys(fd, {BTN_TOUCH});
}

int CDeviceObject::CreateUinputDevice(int fd, uint16_t product, const char* kind) {
    if (!m_Uinput.pDescription) m_Uinput.pDescription.reset(new uinput_user_dev);
    uinput_user_dev& dev = *m_Uinput.pDescription;
    dev = uinput_user_dev{};
    const char* name = m_Start.GenericDeviceName ? kGenericDeviceName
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
    if (resolution != kNoResolution && EffectiveResolution(resolution) == kNoResolution) {
        DBGPRINT(LOG_INIT, "%s[%d] cannot scale the output; the output is not scaled", axis, resolution);
    }
}

int CDeviceObject::DevSetMUinput() {
    if (ReportMode != kReportTouch) return 0;
    LogUnusableResolution("ResolX", m_pParam->ResolX);
    LogUnusableResolution("ResolY", m_pParam->ResolY);
    m_Uinput.Multi_fd = OpenUinput();
    if (m_Uinput.Multi_fd < 0) return -1;
    return CreateUinputDevice(m_Uinput.Multi_fd, kMultiProduct, "Multi");
}

int CDeviceObject::DevSetSUinput() {
    m_Uinput.Single_fd = OpenUinput();
    if (m_Uinput.Single_fd < 0) return -1;
    return CreateUinputDevice(m_Uinput.Single_fd, kSingleProduct, "Single");
}

void CDeviceObject::CloseUInput() {
    DBGPRINT(LOG_INIT, "Close Uinput device");
    for (int32_t* fd : {&m_Uinput.Multi_fd, &m_Uinput.Single_fd}) {
        if (*fd < 0) continue;
        ioctl(*fd, UI_DEV_DESTROY);
        close(*fd);
        *fd = -1;
    }
}

void CDeviceObject::EmitEvent(int handle, uint16_t type, uint16_t code, int32_t value) {
    BatchEvent(m_Batch, *m_pEventSink, handle, type, code, value);
}

void CDeviceObject::ReportPoint(tagPointInfo* point) {
    const int32_t resolX = EffectiveResolution(m_pParam->ResolX);
    const int32_t resolY = EffectiveResolution(m_pParam->ResolY);
    if (resolX != kNoResolution) point->x = Wrap32(static_cast<int64_t>(resolX) * point->x / kCoordMax);
    if (resolY != kNoResolution) point->y = Wrap32(static_cast<int64_t>(resolY) * point->y / kCoordMax);
    // Settings that reach past the screen (edge bands over 100 %, a display area outside 0 to
    // 2047) must not put the pointer outside the range the virtual devices declared.
    point->x = Clamp(point->x, 0, AxisMax(m_pParam->ResolX));
    point->y = Clamp(point->y, 0, AxisMax(m_pParam->ResolY));
    DispatchReportWriter(point);
}

void CDeviceObject::DispatchReportWriter(tagPointInfo* point) {
    switch (ReportMode) {
        case kReportMouse: SendSingleMouseEvent(point); break;
        case kReportClickOnTouch: SendSingleClickTouch(point); break;
        case kReportClickOnRelease: SendSingleClickRelease(point); break;
        case kReportTouch:
            if (OldMouseOnlyKernel()) {
                SendSingleMouseEvent(point);
            } else {
                SendMultiSlotEvent(point);
            }
            break;
        default: break;
    }
}

void CDeviceObject::SendSingleMouseEvent(tagPointInfo* point) {
    DBGPRINT(LOG_DATA, "Send Single Event: ID[%d], State[%d], X[%d], Y[%d]", point->id, point->state, point->x,
             point->y);
    StampBatch(m_Batch);
    const int32_t touching = point->state & kPointTouching;
    // A pointer device has room for two contacts; the others are not shown.
    if (point->id == 0 || point->id == 1) {
        const bool first = point->id == 0;
        EmitEvent(m_Uinput.Single_fd, EV_ABS, first ? ABS_X : ABS_RX, point->x);
        EmitEvent(m_Uinput.Single_fd, EV_ABS, first ? ABS_Y : ABS_RY, point->y);
        EmitEvent(m_Uinput.Single_fd, EV_KEY, first ? BTN_LEFT : BTN_EXTRA, touching);
        EmitEvent(m_Uinput.Single_fd, EV_SYN, SYN_REPORT, 0);
    }
    if (point->id >= 0 && point->id < kMaxContacts) {
        m_LastSent[point->id] = tagPointInfo{point->id, touching, point->x, point->y, m_LastSent[point->id].extra};
    }
}

void CDeviceObject::SendClickAt(int x, int y) {
    EmitEvent(m_Uinput.Single_fd, EV_ABS, ABS_X, x);
    EmitEvent(m_Uinput.Single_fd, EV_ABS, ABS_Y, y);
    EmitEvent(m_Uinput.Single_fd, EV_KEY, BTN_LEFT, 1);
    EmitEvent(m_Uinput.Single_fd, EV_SYN, SYN_REPORT, 0);
    EmitEvent(m_Uinput.Single_fd, EV_KEY, BTN_LEFT, 0);
    EmitEvent(m_Uinput.Single_fd, EV_SYN, SYN_REPORT, 0);
}

void CDeviceObject::SendSingleClickTouch(tagPointInfo* point) {
    const int32_t touching = point->state & kPointTouching;
    if (m_LastSent[0].state != 1 && touching == 1) {
        DBGPRINT(LOG_DATA, "Send Click on Touch Event: ID[%d], State[%d], X[%d], Y[%d]", point->id, point->state,
                 point->x, point->y);
        SendClickAt(point->x, point->y);
        m_LastSent[0].state = 1;
    }
    if (touching == 0) m_LastSent[0].state = 0;
}

void CDeviceObject::SendSingleClickRelease(tagPointInfo* point) {
    if (point->state & kPointTouching) return;
    DBGPRINT(LOG_DATA, "Send Click on Release Event: ID[%d], State[%d], X[%d], Y[%d]", point->id, point->state,
             point->x, point->y);
    SendClickAt(point->x, point->y);
}

void CDeviceObject::SendMultiSlotEvent(tagPointInfo* point) {
    const tagSlotState slots{m_MultiRecord, m_LastSent, &LastUpdateID};
    WriteMultiSlots(slots, SupportPoints, *point, m_Uinput.Multi_fd, m_Batch, *m_pEventSink);
}

void CDeviceObject::SendMouseButtonEvent(int button, int state, int x, int y) {
    DBGPRINT(LOG_DATA, "SendMouseButtonEvent: Button[%d], State[%d], X[%d], Y[%d]", button, state, x, y);
    StampBatch(m_Batch);
    EmitEvent(m_Uinput.Single_fd, EV_KEY, static_cast<uint16_t>(button), state);
    EmitEvent(m_Uinput.Single_fd, EV_SYN, SYN_REPORT, 0);
}

void CDeviceObject::SendRightClickEvent(int x, int y) {
    tagPointInfo release{0, 0, x, y, 0};
    ReportPoint(&release);
    m_LastSent[0].state = 1;  // the touch stays down until its real release
    m_pEventSink->Pause(kRightClickPauseMs);
    SendMouseButtonEvent(BTN_RIGHT, 1, x, y);
    m_pEventSink->Pause(kRightClickPauseMs);
    SendMouseButtonEvent(BTN_RIGHT, 0, x, y);
    m_pEventSink->Pause(kRightClickPauseMs);
}

void CDeviceObject::SendMouseMoveEvent() {
    const tagPointInfo& first = m_MultiRecord[0];
    const int fd = m_Uinput.Multi_fd;
    // Slot 0 first: with two contacts down the current slot is the second contact's.
    EmitEvent(fd, EV_ABS, ABS_MT_SLOT, 0);
    EmitEvent(fd, EV_ABS, ABS_MT_TRACKING_ID, 0);
    EmitEvent(fd, EV_ABS, ABS_MT_POSITION_X, NudgeStep(first.x, AxisMax(m_pParam->ResolX)));
    EmitEvent(fd, EV_ABS, ABS_MT_POSITION_Y, NudgeStep(first.y, AxisMax(m_pParam->ResolY)));
    EmitEvent(fd, EV_ABS, ABS_MT_PRESSURE, 1);
    EmitEvent(fd, EV_SYN, SYN_REPORT, 0);
}

// The last-sent records hold output coordinates already: they go to the writer unscaled.
void CDeviceObject::SendLastUpEvent() {
    if (ReportMode == kReportTouch) {
        const int contacts = SupportPoints < kMaxContacts ? SupportPoints : kMaxContacts;
        for (int id = 0; id < contacts; ++id) {
            if (m_LastSent[id].state != 1) continue;
            tagPointInfo release = m_LastSent[id];
            release.state = 0;
            DispatchReportWriter(&release);
        }
        return;
    }
    struct {
        int contact;
        int button;
        const char* text;
    } const ups[] = {{0, BTN_LEFT, "Send a left click up of first point."},
                     {1, BTN_EXTRA, "Send a left click up of second point."}};
    for (const auto& up : ups) {
        tagPointInfo& last = m_LastSent[up.contact];
        if (last.state != 1) continue;
        last.state = 0;
        SendMouseButtonEvent(up.button, 0, last.x, last.y);
        m_pEventSink->Pause(kLastUpPauseMs);
        DBGPRINT(LOG_DATA, "%s", up.text);
    }
}
