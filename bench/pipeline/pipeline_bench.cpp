// Per-contact cost of the point pipeline: calibration with linearization, the adjustments, the
// detectors and the hold filter, and the touch-mode writer into a sink that drops the events.
// Also counts heap allocations, which the path must not make.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "DaemonParam.h"
#include "device.h"
#include "deviceLinux.h"

namespace {

std::atomic<long> g_Allocations{0};

class NullSink : public CEventSink {
public:
    void Emit(int, const input_event* events, size_t count) override { benchmark::DoNotOptimize(events + count); }
    void Pause(long) override {}
};

constexpr int kFakeHandle = 1000;  // never written: the sink drops everything

void BM_ContactThroughPipeline(benchmark::State& state) {
    signal(SIGUSR2, SIG_IGN);  // the object's own thread ends at once and says so
    Kernel_Major = 6;
    Kernel_Minor = 1;
    Kernel_Release = 0;
    const int contacts = static_cast<int>(state.range(0));
    tagDaemonParam param{};
    param.ResolX = 1920;
    param.ResolY = 1080;
    NullSink sink;
    CDeviceObject device("/nonexistent/tovinix-bench", &param, tagDeviceStart{1, 0, 0});
    device.StopReadThread();
    device.InitDeviceParam();
    device.InitDefaults();
    device.SetEventSink(&sink);
    device.DevInterface = kDevInterfaceUSB;
    device.SupportPoints = static_cast<uint8_t>(contacts);
    device.m_Uinput.Multi_fd = kFakeHandle;
    device.m_Uinput.Single_fd = kFakeHandle;
    device.m_bCalibValid = 1;
    device.m_LinzEnable = 1;
    device.m_CalInfo = tagCalInfo{150, 180, 1900, 120, 110, 1890, 1960, 1930};
    for (int i = 0; i < kLinzPoints; ++i) device.m_LinzInfo.Delta[i] = tagLinzDelta{int16_t(i % 7 - 3), int16_t(i % 5 - 2)};
    device.m_EdgeInfo = tagEdgeInfo{120, 120, 120, 120, 1, {}};

    long frame = 0;
    const long before = g_Allocations.load();
    for (auto _ : state) {
        // Each contact moves 12 units per frame: past the hold filter and the right-click range.
        const int32_t shift = (frame++ & 1) * 12;
        for (int id = 0; id < contacts; ++id) {
            tagPointInfo point{id, 1, 200 + id * 150 + shift, 300 + id * 120 + shift, 0};
            device.ProcessCalib(&point);
            device.ProcessPoint(&point);
        }
    }
    // Seconds per contact (shown as "n" for nanoseconds).
    state.counters["per_contact"] = benchmark::Counter(
        static_cast<double>(contacts), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_contact"] =
        static_cast<double>(g_Allocations.load() - before) / (static_cast<double>(state.iterations()) * contacts);
    device.m_Uinput.Multi_fd = -1;
    device.m_Uinput.Single_fd = -1;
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
