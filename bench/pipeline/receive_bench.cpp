// Per-contact cost of the receive functions alone, no device object: report 6 frames decoded
// and each contact written by the multi-touch slot writer into a sink that drops the events,
// and a serial stream through the framer and decoder.
#include <benchmark/benchmark.h>

#include <vector>

#include "ReportDecoder.h"
#include "SerialFramer.h"
#include "ShareMem.h"
#include "SlotWriter.h"

namespace {

class NullSink : public CEventSink {
public:
    void Emit(int, const input_event* events, size_t count) override { benchmark::DoNotOptimize(events + count); }
    void Pause(long) override {}
};

constexpr int kHandle = 1000;

// Contacts straight into the slot writer, as touch mode writes them.
class SlotSink : public CReceiveSink {
public:
    SlotSink() {
        for (tagPointInfo& r : m_Records) r = tagPointInfo{0, -1, 0, 0, 0};
    }
    void Calib(tagPointInfo*) override {}
    void Point(tagPointInfo* p) override {
        writers::WriteMultiSlots(tagSlotState{m_Records, m_Sent, &m_LastUpdate}, 10, *p, kHandle, m_Batch, m_Events);
    }
    void ToApp(const uint8_t*, int) override {}

private:
    tagPointInfo m_Records[kMaxContacts];
    tagPointInfo m_Sent[kMaxContacts] = {};
    uint8_t m_LastUpdate = 0;
    tagEventBatch m_Batch{};
    NullSink m_Events;
};

// Two reports 6 of a 10-contact frame; x moves by 12 every other frame.
std::vector<uint8_t> ParallelReport(int first, int announced, int shift) {
    std::vector<uint8_t> r(64, 0);
    r[0] = 0x06;
    r[1] = static_cast<uint8_t>(announced);
    for (int i = 0; i < kParallelSlots; ++i) {
        uint8_t* slot = r.data() + 2 + i * kParallelSlotSize;
        const int id = first + i, x = 200 + id * 150 + shift, y = 300 + id * 120;
        slot[0] = 1;
        slot[1] = static_cast<uint8_t>(id);
        slot[2] = static_cast<uint8_t>(x);
        slot[3] = static_cast<uint8_t>(x >> 8);
        slot[4] = static_cast<uint8_t>(y);
        slot[5] = static_cast<uint8_t>(y >> 8);
    }
    return r;
}

void BM_ParallelFrameIntoSlots(benchmark::State& state) {
    const std::vector<uint8_t> frames[2][2] = {{ParallelReport(0, 10, 0), ParallelReport(5, 0, 0)},
                                               {ParallelReport(0, 10, 12), ParallelReport(5, 0, 12)}};
    const tagDecoderSettings settings{0, 10, kDevInterfaceUSB, 0, {0, 0, 0, 0}};
    tagParallelFrame frame{};
    SlotSink sink;
    long n = 0;
    for (auto _ : state) {
        for (const std::vector<uint8_t>& r : frames[n++ & 1]) DecodeTouchReport(frame, settings, r.data(), 64, sink);
    }
    state.counters["per_contact"] =
        benchmark::Counter(10, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParallelFrameIntoSlots);

class Decode : public CFrameSink {
public:
    explicit Decode(CReceiveSink& sink) : m_Sink(sink) {}
    void PointFrame(const uint8_t* f, int count) override { DecodeTouchReport(m_Frame, m_Settings, f, count, m_Sink); }
    void CommandFrame(const uint8_t*, int) override {}

private:
    CReceiveSink& m_Sink;
    tagParallelFrame m_Frame{};
    const tagDecoderSettings m_Settings{0, 10, kDevInterfaceRS232, 57600, {0, 0, 0, 0}};
};

// Ten contacts of six bytes at 57600 baud in one read.
void BM_SerialStreamIntoSlots(benchmark::State& state) {
    std::vector<uint8_t> stream;
    for (int id = 0; id < 10; ++id) {
        const int x = 200 + id * 150, y = 300 + id * 120;
        stream.insert(stream.end(),
                      {0x81, static_cast<uint8_t>(x >> 7), static_cast<uint8_t>(x & 0x7F), static_cast<uint8_t>(y >> 7),
                       static_cast<uint8_t>(y & 0x7F), static_cast<uint8_t>('A' + id)});
    }
    tagSerialFramer framer{};
    SlotSink slots;
    Decode decode(slots);
    for (auto _ : state) FrameSerialBytes(framer, 57600, stream.data(), static_cast<int>(stream.size()), decode);
    state.counters["per_contact"] =
        benchmark::Counter(10, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SerialStreamIntoSlots);

}  // namespace

BENCHMARK_MAIN();
