// Per-contact cost of the point pipeline: calibration with linearization, the adjustments, the
// detectors and the hold filter, and the touch-mode writer into a sink that drops the events;
// the functions over a controller's records, no device object. Also counts heap allocations,
// which the path must not make.
#include <benchmark/benchmark.h>
#include <time.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "DaemonParam.h"
#include "PointPipeline.h"
#include "ReportWriter.h"
#include "ShareMem.h"

namespace {

std::atomic<long> g_Allocations{0};

class NullSink : public CEventSink {
public:
    void Emit(int, const input_event* events, size_t count) override { benchmark::DoNotOptimize(events + count); }
    void Pause(long) override {}
};

constexpr int kFakeHandle = 1000;  // never written: the sink drops everything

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
    const long before = g_Allocations.load();
    for (auto _ : state) {
        // Each contact moves 12 units per frame: past the hold filter and the right-click range.
        const int32_t shift = (frame++ & 1) * 12;
        for (int id = 0; id < contacts; ++id) {
            tagPointInfo point{id, 1, 200 + id * 150 + shift, 300 + id * 120 + shift, 0};
            CalibratePoint(calib, point);
            PipelinePoint(settings, records, point, sink);
        }
    }
    // Seconds per contact (shown as "n" for nanoseconds).
    state.counters["per_contact"] = benchmark::Counter(
        static_cast<double>(contacts), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_contact"] =
        static_cast<double>(g_Allocations.load() - before) / (static_cast<double>(state.iterations()) * contacts);
}
BENCHMARK(BM_ContactThroughPipeline)->Arg(1)->Arg(10);

}  // namespace

// Counting replacements of the global allocation functions; GCC cannot see that the pair is
// malloc and free on both sides.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();
