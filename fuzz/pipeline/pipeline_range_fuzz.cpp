// Touch reports under settings records of any content (a front end stores them byte for byte):
// through the decoder, the calibration, the point pipeline and the writers into a recording
// sink, as functions of the records. Every value written on an axis must lie in the range the
// virtual device declared for it (a device object without its thread describes the devices); a
// release's tracking id of -1 is the one value outside.
#include <linux/input.h>
#include <linux/uinput.h>
#include <unistd.h>

#include <cstdarg>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DebugPrint.h"
#include "DetachedDevice.h"
#include "PointPipeline.h"
#include "ReportDecoder.h"
#include "ReportWriter.h"
#include "device.h"
#include "deviceLinux.h"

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
    device.CloseUInput();
}

// A controller's records as the input sets them, and its receive side down to the writers.
struct Controller : public CFrameSink, public CReceiveSink {
    Controller() {
        for (tagPointInfo& r : multi) r = tagPointInfo{0, -1, 0, 0, 0};
    }
    void PointFrame(const uint8_t* frame, int count) override {
        const tagDecoderSettings settings{seriesCode, supportPoints, kDevInterfaceUSB, 0, {0, 0, 0, 0}};
        DecodeTouchReport(parallel, settings, frame, count, *this);
    }
    void CommandFrame(const uint8_t*, int) override {}  // replies write no event
    void Calib(tagPointInfo* p) override {
        pipeline::CalibratePoint(tagCalibSettings{&cal, &linz, linzEnable, calibValid, kDevInterfaceUSB}, *p);
    }
    void Point(tagPointInfo* p) override {
        const tagPipelineSettings settings{
            {&edge, direction, orientation, &rect}, kBranchDevices, supportPoints, &rightClick, &hold};
        Writers sink(Writer(), State());
        pipeline::PipelinePoint(settings, tagPipelineState{&detectors, lastSent, multi}, *p, sink);
    }
    void ToApp(const uint8_t*, int) override {}
    tagWriterSettings Writer() const { return tagWriterSettings{mode, supportPoints, resolX, resolY}; }
    tagWriterState State() {
        return tagWriterState{lastSent, multi, &lastUpdate, kSingle, mode == kReportTouch ? kMulti : -1,
                              &batch,   events};
    }

    class Writers : public CWriterPointSink {
    public:
        using CWriterPointSink::CWriterPointSink;
        void ToApp(const tagPointInfo&) override {}
        void Beep(const tagPointInfo&) override {}  // no tones: they sound on this machine
        uint64_t Now() override { return g_NowMs; }
    };

    uint8_t mode = kReportTouch;
    uint8_t calibValid = 0;
    int32_t seriesCode = 0;
    uint8_t supportPoints = 5;
    tagCalInfo cal{};
    tagLinzInfo linz{};
    int16_t linzEnable = 0;
    tagEdgeInfo edge{};
    tagRightClick rightClick{};
    tagHoldInfo hold{};
    tagrectinfo rect{};
    int32_t direction = 0;
    int32_t orientation = 0;
    int32_t resolX = -1;
    int32_t resolY = -1;

    tagParallelFrame parallel{};
    tagFirstContact detectors{};
    tagPointInfo lastSent[kMaxContacts] = {};
    tagPointInfo multi[kMaxContacts];
    uint8_t lastUpdate = 0;
    tagEventBatch batch{};
    CEventSink* events = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tagDaemonParam param{};
    static RangeSink sink;
    static CDeviceObject* device = [] {
        DebugLevel = 0;
        std::snprintf(param.UinputPath, sizeof param.UinputPath, "%s", "/dev/null");
        return DetachedDevice(param).release();
    }();

    Controller c;
    c.events = &sink;
    Reader in{data, size};
    static const uint8_t modes[] = {kReportMouse, kReportClickOnTouch, kReportClickOnRelease, kReportTouch};
    const uint8_t flags = in.Byte();
    c.mode = modes[flags & 3];
    c.calibValid = (flags >> 2) & 1;
    c.seriesCode = (flags >> 3) & 1 ? 0 : 11;
    c.supportPoints = in.Byte();
    in.Take(&c.cal, sizeof c.cal);
    in.Take(&c.linz, sizeof c.linz);
    c.linzEnable = (flags >> 4) & 1;
    in.Take(&c.edge, sizeof c.edge);
    in.Take(&c.rightClick, sizeof c.rightClick);
    in.Take(&c.hold, sizeof c.hold);
    in.Take(&c.rect, sizeof c.rect);
    c.direction = in.Word();
    c.orientation = in.Word();
    c.resolX = param.ResolX = in.Word();
    c.resolY = param.ResolY = in.Word();
    device->ReportMode = c.mode;
    Declare(*device, sink);

    // Each read: a length byte, then that many bytes (at most one hidraw read), a few
    // milliseconds apart.
    while (in.size > 0) {
        size_t n = in.Byte() % (kPortReadSize + 1);
        if (n > in.size) n = in.size;
        uint8_t read[kPortReadSize];
        in.Take(read, n);
        RouteUsbRead(read, static_cast<int>(n), c);
        g_NowMs += 5;
    }
    writers::SendLastUpEvent(c.Writer(), c.State());
    return 0;
}
