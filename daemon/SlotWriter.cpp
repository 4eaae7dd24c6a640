#include "SlotWriter.h"

#include <sys/time.h>

#include "DebugPrint.h"

namespace writers {

void StampBatch(tagEventBatch& batch) {
    batch.Event = input_event{};
    timeval now{};
    gettimeofday(&now, nullptr);
    batch.Event.input_event_sec = now.tv_sec;
    batch.Event.input_event_usec = now.tv_usec;
}

namespace {

void WriteSlot(const tagPointInfo& slot, int s, int fd, tagEventBatch& batch, CEventSink& sink) {
    BatchEvent(batch, sink, fd, EV_ABS, ABS_MT_SLOT, s);
    if (slot.state == 0) {
        BatchEvent(batch, sink, fd, EV_ABS, ABS_MT_TRACKING_ID, -1);
        BatchEvent(batch, sink, fd, EV_ABS, ABS_MT_PRESSURE, 0);
        // Slot 0 also drives the single-touch axes and BTN_TOUCH, for readers that do not follow
        // slots.
        if (s == 0) {
            BatchEvent(batch, sink, fd, EV_KEY, BTN_TOUCH, 0);
            BatchEvent(batch, sink, fd, EV_ABS, ABS_PRESSURE, 0);
        }
        return;
    }
    BatchEvent(batch, sink, fd, EV_ABS, ABS_MT_TRACKING_ID, s);
    BatchEvent(batch, sink, fd, EV_ABS, ABS_MT_POSITION_X, slot.x);
    BatchEvent(batch, sink, fd, EV_ABS, ABS_MT_POSITION_Y, slot.y);
    BatchEvent(batch, sink, fd, EV_ABS, ABS_MT_PRESSURE, 1);
    if (s == 0) {
        BatchEvent(batch, sink, fd, EV_ABS, ABS_X, slot.x);
        BatchEvent(batch, sink, fd, EV_ABS, ABS_Y, slot.y);
        BatchEvent(batch, sink, fd, EV_KEY, BTN_TOUCH, 1);
        BatchEvent(batch, sink, fd, EV_ABS, ABS_PRESSURE, 1);
    }
}

}  // namespace

void WriteMultiSlots(const tagSlotState& state, int slots, const tagPointInfo& point, int handle, tagEventBatch& batch,
                     CEventSink& sink) {
    if (point.id < 0 || point.id >= kMaxContacts) return;
    tagPointInfo& record = state.Records[point.id];
    record.id = point.id;
    record.x = point.x;
    record.y = point.y;
    const int32_t touching = point.state & kPointTouching;
    // A release for a free slot changes nothing: its release has been written already.
    const bool changed = touching != record.state && !(record.state == -1 && touching == 0);
    if (changed) record.state = touching;
    const uint8_t id = static_cast<uint8_t>(point.id);
    if (!changed && id > *state.LastUpdateID) {
        *state.LastUpdateID = id;  // waits in its record for the batch of the next change or frame
        return;
    }
    StampBatch(batch);
    if (slots > kMaxContacts) slots = kMaxContacts;
    for (int s = 0; s < slots; ++s) {
        tagPointInfo& slot = state.Records[s];
        if (slot.state == -1) continue;
        DBGPRINT(LOG_DATA, "Send SLOT Multi Event ID[%d], state[%d], X[%d] Y[%d]", slot.id, slot.state, slot.x, slot.y);
        WriteSlot(slot, s, handle, batch, sink);
        state.LastSent[s] = slot;
        if (slot.state == 0) slot.state = -1;
    }
    BatchEvent(batch, sink, handle, EV_SYN, SYN_REPORT, 0);
    *state.LastUpdateID = id;
}

}  // namespace writers
