// Per-contact cost of the same path as the daemon runs it: the device object's calibration and
// pipeline methods over its own records, into the touch-mode writer and a sink that drops the
// events. Beside bench_pipeline it shows what the device's wrappers add.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchKit.h"
#include "DaemonParam.h"
#include "DetachedDevice.h"
#include "device.h"

namespace {

void BM_ContactThroughDevice(benchmark::State& state) {
    Kernel_Major = 6;
    Kernel_Minor = 1;
    Kernel_Release = 0;
    const int contacts = static_cast<int>(state.range(0));
    tagDaemonParam param{};
    param.ResolX = 1920;
    param.ResolY = 1080;
    NullSink sink;
    const std::unique_ptr<CDeviceObject> detached = DetachedDevice(param);
    CDeviceObject& device = *detached;
    device.SetEventSink(&sink);
    device.DevInterface = kDevInterfaceUSB;
    device.SupportPoints = static_cast<uint8_t>(contacts);
    device.m_Uinput.Multi_fd = kFakeHandle;
    device.m_Uinput.Single_fd = kFakeHandle;
    device.m_bCalibValid = 1;
    device.m_LinzEnable = 1;
    device.m_CalInfo = tagCalInfo{150, 180, 1900, 120, 110, 1890, 1960, 1930};
    for (int i = 0; i < kLinzPoints; ++i)
        device.m_LinzInfo.Delta[i] = tagLinzDelta{int16_t(i % 7 - 3), int16_t(i % 5 - 2)};
    device.m_EdgeInfo = tagEdgeInfo{120, 120, 120, 120, 1, {}};

    long frame = 0;
    const long before = AllocationCount();
    for (auto _ : state) {
        for (int id = 0; id < contacts; ++id) {
            tagPointInfo point = MovingContact(id, frame);
            device.ProcessCalib(&point);
            device.ProcessPoint(&point);
        }
        ++frame;
    }
    CountPerContact(state, contacts, before);
    device.m_Uinput.Multi_fd = -1;  // not ours to close
    device.m_Uinput.Single_fd = -1;
}
BENCHMARK(BM_ContactThroughDevice)->Arg(1)->Arg(10);

}  // namespace

BENCHMARK_MAIN();
