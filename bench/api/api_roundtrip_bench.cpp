// Request round trip: a front end writes a request into the application-to-daemon ring and
// polls the daemon-to-application ring for the whole reply, while a thread runs the device
// thread's cadence with a front end attached (wait up to 4 ms for controller input that never
// comes, then one reading pass). Reports p50 and p99 in microseconds for the calibration get
// ('2', one pass) and the 116-byte linearization set ('3', two passes). Each request is written
// just after the reply to the one before, so it usually waits out a whole pass first, as
// back-to-back requests do.
#include <benchmark/benchmark.h>
#include <sys/select.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "DaemonParam.h"
#include "DebugPrint.h"
#include "DetachedDevice.h"
#include "RxWait.h"
#include "device.h"

namespace {

using Clock = std::chrono::steady_clock;

// The receive loop's pass without a controller: the 4 ms wait on a descriptor that stays quiet.
void RunPasses(CDeviceObject& device, int quietFd, const std::atomic<bool>& stop) {
    while (!stop.load(std::memory_order_relaxed)) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(quietFd, &readable);
        timeval wait{0, kRxShortWaitMs * 1000};
        select(quietFd + 1, &readable, nullptr, nullptr, &wait);
        device.ReadDataFromAppShm();
    }
}

void Put(tagPortFIFO* ring, const std::vector<uint8_t>& bytes) {
    int32_t write = ring->WriteIndex;
    for (uint8_t b : bytes) {
        ring->Data[write] = b;
        write = (write + 1) % kFifoDataSize;
    }
    __atomic_store_n(&ring->WriteIndex, write, __ATOMIC_RELEASE);
}

// Polls until count bytes have come and takes them.
void Take(tagPortFIFO* ring, int count) {
    int pending = 0;
    while (pending < count) {
        const int32_t write = __atomic_load_n(&ring->WriteIndex, __ATOMIC_ACQUIRE);
        pending = (write - ring->ReadIndex + kFifoDataSize) % kFifoDataSize;
        if (pending < count) std::this_thread::yield();
    }
    ring->ReadIndex = (ring->ReadIndex + count) % kFifoDataSize;
}

double Percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

void BM_RequestRoundTrip(benchmark::State& state) {
    DebugLevel = 0;
    const bool linz = state.range(0) == 3;
    tagDaemonParam param{};
    const std::unique_ptr<CDeviceObject> detached = DetachedDevice(param);
    CDeviceObject& device = *detached;
    device.DevInterface = kDevInterfaceUSB;
    device.DevCreateDeviceShm();
    auto* a2d = static_cast<tagPortFIFO*>(shmat(shmget(device.m_DeviceInfo.DeviceA2DKey, 0, 0), nullptr, 0));
    auto* d2a = static_cast<tagPortFIFO*>(shmat(shmget(device.m_DeviceInfo.DeviceD2AKey, 0, 0), nullptr, 0));
    if (a2d == reinterpret_cast<void*>(-1) || d2a == reinterpret_cast<void*>(-1)) {
        state.SkipWithError("no rings");
        return;
    }
    std::vector<uint8_t> request{kCmdHeaderUSB, 2, 0, '2'};
    int replyBytes = 4 + static_cast<int>(sizeof(tagCalInfo));
    if (linz) {
        request = {kCmdHeaderUSB, sizeof(tagLinzInfo) + 2, 0, '3'};
        request.resize(4 + sizeof(tagLinzInfo), 0);
        replyBytes = 4 + static_cast<int>(sizeof(tagLinzInfo));
    }
    int quiet[2];
    if (pipe(quiet) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    std::atomic<bool> stop{false};
    std::thread loop(RunPasses, std::ref(device), quiet[0], std::cref(stop));
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = Clock::now();
        Put(a2d, request);
        Take(d2a, replyBytes);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    stop = true;
    loop.join();
    close(quiet[0]);
    close(quiet[1]);
    shmdt(a2d);
    shmdt(d2a);
    state.counters["p50_us"] = Percentile(micros, 0.50);
    state.counters["p99_us"] = Percentile(micros, 0.99);
}

}  // namespace

BENCHMARK(BM_RequestRoundTrip)
    ->ArgName("request")
    ->Arg(2)
    ->Arg(3)
    ->Iterations(500)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
