// Draw test latency: a point packet lands in the client's daemon-to-application ring; the
// receive pass frames it and hands it to the draw test's callback, which draws its line; XSync
// returns once the X server has processed it. Reports p50 and p99 in microseconds over 5,000
// points of ten contacts moving across the screen. The receive thread's 5 ms poll (the wait
// before a pass finds the packet) is not part of it. Needs an X display (run.sh starts Xvfb).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "CPort.h"
#include "FrontDebug.h"
#include "draw.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kContacts = 10;

double Percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

// Contact n's point number i: a zigzag over the upper three quarters (away from the cells).
void PointPacket(unsigned char header, int i, unsigned char* packet) {
    const int contact = i % kContacts;
    const int step = i / kContacts;
    const int x = (step * 37 + contact * 190) % 2000;
    const int y = 100 + (step * 23 + contact * 131) % 1400;
    const unsigned x2 = static_cast<unsigned>(2 * x), y2 = static_cast<unsigned>(2 * y);
    packet[0] = header;
    packet[1] = static_cast<unsigned char>(kPointStatusBit | contact << kPointIdShift | kPointTouchBit);
    packet[2] = static_cast<unsigned char>(x2 & 0xFF);
    packet[3] = static_cast<unsigned char>(x2 >> 8);
    packet[4] = static_cast<unsigned char>(y2 & 0xFF);
    packet[5] = static_cast<unsigned char>(y2 >> 8);
}

void BM_DrawPointToServer(benchmark::State& state) {
    DbgLevel = 0;
    CDrawTest screen(nullptr, nullptr);
    if (!screen.CreateWindow()) {
        state.SkipWithError("no X display");
        return;
    }
    screen.m_bWindowCreated = 1;
    screen.OnDraw();
    XSync(screen.m_pDisplay, False);

    DeviceInfoInShareMem entry;
    std::memset(&entry, 0, sizeof entry);
    entry.DevInterface = kDevInterfaceUSB;
    CPort port(entry);
    port.StopReadThread();  // the passes run here
    tagPortFIFO ring;
    std::memset(&ring, 0, sizeof ring);
    ring.Size = kFifoDataSize;
    port.m_pDaemon2UserFifo = &ring;
    port.RegisterHookCallBack(&screen, DrawPointCallback);
    tagRxState rx;
    std::memset(&rx, 0, sizeof rx);

    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(state.max_iterations));
    int i = 0;
    for (auto _ : state) {
        unsigned char packet[kPointPacketSize];
        PointPacket(port.m_CmdHeader, i++, packet);
        WrtieFifoBuffer(&ring, reinterpret_cast<char*>(packet), kPointPacketSize);
        const auto start = Clock::now();
        port.ReceivePass(&rx);
        XSync(screen.m_pDisplay, False);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    port.UnRegisterHookCallBack();
    port.m_pDaemon2UserFifo = nullptr;
    screen.DestroyWindow();
    state.counters["p50_us"] = Percentile(micros, 0.50);
    state.counters["p99_us"] = Percentile(micros, 0.99);
    state.counters["max_us"] = micros.empty() ? 0.0 : micros.back();
}

}  // namespace

BENCHMARK(BM_DrawPointToServer)->Iterations(5000)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    XInitThreads();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
