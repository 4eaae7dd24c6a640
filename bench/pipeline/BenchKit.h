// What the pipeline benchmarks share: an event sink that drops the events, the handle the
// writers are given for it, and the count of heap allocations, which their paths must not make.
#ifndef TOVINIX_BENCH_PIPELINE_KIT_H
#define TOVINIX_BENCH_PIPELINE_KIT_H

#include <benchmark/benchmark.h>

#include "SlotWriter.h"
#include "TouchRecords.h"

class NullSink : public CEventSink {
public:
    void Emit(int, const input_event* events, size_t count) override { benchmark::DoNotOptimize(events + count); }
    void Pause(long) override {}
};

constexpr int kFakeHandle = 1000;  // never written: the sink drops everything

// Allocations since the program started.
long AllocationCount();

// Contact id as it comes in a frame: each contact moves 12 units per frame, past the hold filter and the
// right-click range.
inline tagPointInfo MovingContact(int id, long frame) {
    const int32_t shift = (frame & 1) * 12;
    return tagPointInfo{id, 1, 200 + id * 150 + shift, 300 + id * 120 + shift, 0};
}

// Sets the per-contact figures: seconds per contact (shown as "n" for nanoseconds) and the heap
// allocations per contact since before.
inline void CountPerContact(benchmark::State& state, int contacts, long before) {
    state.counters["per_contact"] = benchmark::Counter(
        static_cast<double>(contacts), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_contact"] =
        static_cast<double>(AllocationCount() - before) / (static_cast<double>(state.iterations()) * contacts);
}

#endif
