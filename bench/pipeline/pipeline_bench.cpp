// Per-contact cost of the point pipeline: calibration with linearization, the adjustments, the
// detectors and the hold filter, and the touch-mode writer into a sink that drops the events;
// the functions over a controller's records, no device object. Also counts heap allocations,
// which the path must not make.
#include <benchmark/benchmark.h>
#include <time.h>

#include "BenchKit.h"
#include "DaemonParam.h"
#include "PointPipeline.h"
#include "ReportWriter.h"
#include "ShareMem.h"

namespace {

// The writers' output; no front end, no beep; the detectors on the daemon's clock.
class BenchPointSink : public CWriterPointSink {
public:
    using CWriterPointSink::CWriterPointSink;
    void ToApp(const tagPointInfo&) override {}
    void Beep(const tagPointInfo&) override {}
    uint64_t Now() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    }
};

void BM_ContactThroughPipeline(benchmark::State& state) {
    Kernel_Major = 6;
    Kernel_Minor = 1;
    Kernel_Release = 0;
    const int contacts = static_cast<int>(state.range(0));
    const uint8_t supportPoints = static_cast<uint8_t>(contacts);

    const tagCalInfo cal{150, 180, 1900, 120, 110, 1890, 1960, 1930};
    tagLinzInfo linz{};
    linz.Corner = tagCalInfo{102, 102, 1945, 102, 102, 1945, 1945, 1945};
    for (int i = 0; i < kLinzPoints; ++i) linz.Delta[i] = tagLinzDelta{int16_t(i % 7 - 3), int16_t(i % 5 - 2)};
    const tagCalibSettings calib{&cal, &linz, 1, 1, kDevInterfaceUSB};
    const tagEdgeInfo edge{120, 120, 120, 120, 1, {}};
    const tagrectinfo rect{kSplitFull, 0, {}, 0, kCoordMax, 0, kCoordMax};
    const tagRightClick rightClick{1, {}, 10, 1500};
    const tagHoldInfo hold{1, {}, 10};
    const tagPipelineSettings settings{{&edge, 0, 0, &rect}, kBranchDevices, supportPoints, &rightClick, &hold};

    tagFirstContact detectors{};
    tagPointInfo lastSent[kMaxContacts] = {};
    tagPointInfo multi[kMaxContacts];
    for (tagPointInfo& r : multi) r = tagPointInfo{0, -1, 0, 0, 0};
    uint8_t lastUpdate = 0;
    tagEventBatch batch{};
    NullSink events;
    const tagPipelineState records{&detectors, lastSent, multi};
    BenchPointSink sink(tagWriterSettings{kReportTouch, supportPoints, 1920, 1080},
                        tagWriterState{lastSent, multi, &lastUpdate, kFakeHandle, kFakeHandle, &batch, &events});

    long frame = 0;
    const long before = AllocationCount();
    for (auto _ : state) {
        for (int id = 0; id < contacts; ++id) {
            tagPointInfo point = MovingContact(id, frame);
            pipeline::CalibratePoint(calib, point);
            pipeline::PipelinePoint(settings, records, point, sink);
        }
        ++frame;
    }
    CountPerContact(state, contacts, before);
}
BENCHMARK(BM_ContactThroughPipeline)->Arg(1)->Arg(10);

}  // namespace

BENCHMARK_MAIN();
