// The multi-touch writer of touch mode: each contact's record, then one report of every slot in
// use when a contact changed or a new frame began (a contact id not above the last one). The
// events of a report are gathered in a batch and go to the sink together.
#ifndef TOVINIX_DAEMON_SLOTWRITER_H
#define TOVINIX_DAEMON_SLOTWRITER_H

#include <linux/input.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "DeviceLimits.h"
#include "TouchRecords.h"

// Where the virtual-device writers' events go. The daemon writes them to the uinput handles;
// the seam lets the exact stream of a writer be recorded.
class CEventSink {
public:
    virtual ~CEventSink() = default;
    // The events of one report (or fewer, never more), for one device handle.
    virtual void Emit(int handle, const input_event* events, size_t count) = 0;
    // A pause between two reports.
    virtual void Pause(long millis) = 0;
};

// The events of one report for one device handle; Event is the record each event is made from
// (its time is the report's).
struct tagEventBatch {
    std::array<input_event, 8 * kMaxContacts + 8> Events;
    size_t Count;
    int Handle;
    input_event Event;
};

// The writer's state: each contact's record (state -1 free) and the contact id it handled last.
struct tagSlotState {
    tagPointInfo* Records;   // kMaxContacts
    tagPointInfo* LastSent;  // kMaxContacts: each slot as written
    uint8_t* LastUpdateID;
};

// A controller's contacts on the way out: each as last sent, and each as the multi-touch writer
// holds it (state -1 free, the state at rest).
struct tagContactRecords {
    tagPointInfo LastSent[kMaxContacts];
    tagPointInfo MultiRecord[kMaxContacts];
    tagContactRecords() : LastSent{} {
        for (tagPointInfo& r : MultiRecord) r = tagPointInfo{0, -1, 0, 0, 0};
    }
};

namespace writers {

inline void FlushBatch(tagEventBatch& batch, CEventSink& sink) {
    if (batch.Count == 0) return;
    sink.Emit(batch.Handle, batch.Events.data(), batch.Count);
    batch.Count = 0;
}

// Events are gathered up to their report and written together; none for a device not made.
inline void BatchEvent(tagEventBatch& batch, CEventSink& sink, int handle, uint16_t type, uint16_t code,
                       int32_t value) {
    if (handle < 0) return;
    if (batch.Count > 0 && handle != batch.Handle) FlushBatch(batch, sink);
    batch.Handle = handle;
    batch.Event.type = type;
    batch.Event.code = code;
    batch.Event.value = value;
    batch.Events[batch.Count++] = batch.Event;
    if (batch.Count == batch.Events.size() || (type == EV_SYN && code == SYN_REPORT)) FlushBatch(batch, sink);
}

// A new report: its events carry the wall-clock time of now.
void StampBatch(tagEventBatch& batch);

// One contact (its id below kMaxContacts) for the multi-touch device handle; slots is the
// contact limit.
void WriteMultiSlots(const tagSlotState& state, int slots, const tagPointInfo& point, int handle, tagEventBatch& batch,
                     CEventSink& sink);

}  // namespace writers

#endif
