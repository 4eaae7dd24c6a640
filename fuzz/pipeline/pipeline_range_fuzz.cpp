// Touch reports under settings records of any content (a front end stores them byte for byte):
// through the decoder, the calibration, the point pipeline and the writers into a recording
// sink. Every value written on an axis must lie in the range the virtual device declared for
// it; a release's tracking id of -1 is the one value outside.
#include <linux/input.h>
#include <linux/uinput.h>
#include <signal.h>
#include <unistd.h>

#include <cstdarg>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "DebugPrint.h"
#include "device.h"
#include "deviceLinux.h"
#include "devicePort.h"

// The devices are described on /dev/null, which refuses every uinput request; the daemon
// gives up at the first refused one. This program is linked with ioctl wrapped: the uinput
// requests succeed, so the description the daemon builds is the one it would declare.
extern "C" int __real_ioctl(int fd, unsigned long request, ...);
extern "C" int __wrap_ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    if (_IOC_TYPE(request) == UINPUT_IOCTL_BASE) return 0;
    return __real_ioctl(fd, request, argument);
}

namespace {

constexpr int kSingle = 200;
constexpr int kMulti = 201;

uint64_t g_NowMs = 1000000;
uint64_t Clock() { return g_NowMs; }

struct tagRanges {
    int32_t Min[ABS_CNT];
    int32_t Max[ABS_CNT];
};

class RangeSink : public CEventSink {
public:
    tagRanges single{}, multi{};

    void Emit(int handle, const input_event* events, size_t count) override {
        if (handle != kSingle && handle != kMulti) {
            std::fprintf(stderr, "events for handle %d, no virtual device\n", handle);
            std::abort();
        }
        const tagRanges& ranges = handle == kSingle ? single : multi;
        for (size_t i = 0; i < count; ++i) {
            const input_event& ev = events[i];
            if (ev.type != EV_ABS) continue;
            if (ev.code == ABS_MT_TRACKING_ID && ev.value == -1) continue;
            if (ev.code < ABS_CNT && ev.value >= ranges.Min[ev.code] && ev.value <= ranges.Max[ev.code]) continue;
            std::fprintf(stderr, "%s device: axis 0x%02x value %d outside [%d, %d]\n",
                         handle == kSingle ? "single" : "multi", ev.code, ev.value,
                         ev.code < ABS_CNT ? ranges.Min[ev.code] : 0, ev.code < ABS_CNT ? ranges.Max[ev.code] : 0);
            std::abort();
        }
    }
    void Pause(long millis) override { g_NowMs += static_cast<uint64_t>(millis > 0 ? millis : 0); }
};

// Takes size bytes of the input into a record, zeros when the input runs out.
struct Reader {
    const uint8_t* data;
    size_t size;
    void Take(void* record, size_t bytes) {
        std::memset(record, 0, bytes);
        const size_t n = bytes < size ? bytes : size;
        std::memcpy(record, data, n);
        data += n;
        size -= n;
    }
    uint8_t Byte() {
        uint8_t b = 0;
        Take(&b, 1);
        return b;
    }
    int32_t Word() {
        int32_t w = 0;
        Take(&w, sizeof w);
        return w;
    }
};

// The declared ranges of the devices the daemon would create with these settings: described
// on /dev/null with the uinput requests answered by the wrapper above.
void Declare(CDeviceObject& device, RangeSink& sink) {
    auto copy = [&device](tagRanges& ranges) {
        const uinput_user_dev* description = device.m_Uinput.pDescription.get();
        if (description == nullptr) return;  // nothing described yet: no device to write to either
        std::memcpy(ranges.Min, description->absmin, sizeof ranges.Min);
        std::memcpy(ranges.Max, description->absmax, sizeof ranges.Max);
    };
    device.DevSetMUinput();
    copy(sink.multi);
    device.DevSetSUinput();
    copy(sink.single);
    if (device.m_Uinput.Multi_fd >= 0) close(device.m_Uinput.Multi_fd);
    if (device.m_Uinput.Single_fd >= 0) close(device.m_Uinput.Single_fd);
    device.m_Uinput.Single_fd = kSingle;
    device.m_Uinput.Multi_fd = device.ReportMode == kReportTouch ? kMulti : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tagDaemonParam param{};
    static RangeSink sink;
    static CDeviceObject* device = [] {
        signal(SIGUSR2, SIG_IGN);  // the ended thread asks for a removal check
        DebugLevel = 0;
        std::snprintf(param.UinputPath, sizeof param.UinputPath, "%s", "/dev/null");
        auto* d = new CDeviceObject("/nonexistent/tovinix-fuzz", &param, tagDeviceStart{1, 0, 0});
        while (!d->ThreadEnded()) std::this_thread::yield();
        d->SetEventSink(&sink);
        d->SetPipelineClock(Clock);
        return d;
    }();
    CDeviceObject& dev = *device;
    dev.InitDeviceParam();
    dev.InitDefaults();
    dev.CurIndex = dev.RealLen = dev.m_bLongReply = 0;
    dev.DevInterface = kDevInterfaceUSB;
    dev.m_CmdHeader = kCmdHeaderUSB;

    Reader in{data, size};
    static const uint8_t modes[] = {kReportMouse, kReportClickOnTouch, kReportClickOnRelease, kReportTouch};
    const uint8_t flags = in.Byte();
    dev.ReportMode = modes[flags & 3];
    dev.m_bCalibValid = (flags >> 2) & 1;
    dev.m_Controller.SeriesCode = (flags >> 3) & 1 ? 0 : 11;
    dev.SupportPoints = in.Byte();
    in.Take(&dev.m_CalInfo, sizeof dev.m_CalInfo);
    in.Take(&dev.m_LinzInfo, sizeof dev.m_LinzInfo);
    dev.m_LinzEnable = (flags >> 4) & 1;
    in.Take(&dev.m_EdgeInfo, sizeof dev.m_EdgeInfo);
    in.Take(&dev.m_RightClick, sizeof dev.m_RightClick);
    in.Take(&dev.m_HoldInfo, sizeof dev.m_HoldInfo);
    in.Take(&dev.m_RectInfo, sizeof dev.m_RectInfo);
    dev.Direction = in.Word();
    dev.Orientation = in.Word();
    param.ResolX = in.Word();
    param.ResolY = in.Word();
    dev.m_BeepInfo = tagBeepInfo{};  // no tones: they sound on this machine
    dev.DetectRotation = 0;
    dev.m_BranchValue = kBranchDevices;
    Declare(dev, sink);

    // Each read: a length byte, then that many bytes (at most one hidraw read), a few
    // milliseconds apart.
    while (in.size > 0) {
        size_t n = in.Byte() % (kPortReadSize + 1);
        if (n > in.size) n = in.size;
        uint8_t read[kPortReadSize];
        in.Take(read, n);
        dev.ParseUSBPacket(read, static_cast<int>(n));
        g_NowMs += 5;
    }
    dev.SendLastUpEvent();
    return 0;
}
