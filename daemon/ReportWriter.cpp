#include "ReportWriter.h"

#include "DaemonParam.h"
#include "DebugPrint.h"
#include "DeviceLimits.h"
#include "calib.h"

namespace writers {

namespace {

// The nudge's one step; at the far edge it goes back in, so it stays in the declared range.
int32_t StepInside(int32_t v, int32_t max) { return v < max ? v + 1 : v - 1; }

void Emit(const tagWriterState& state, int handle, uint16_t type, uint16_t code, int32_t value) {
    BatchEvent(*state.Batch, *state.Sink, handle, type, code, value);
}

// Press and release each get their own SYN_REPORT, so a reader sees two states. In one report they
// would merge and the click could be lost.
void SendClickAt(const tagWriterState& state, int x, int y) {
    const int fd = state.SingleHandle;
    Emit(state, fd, EV_ABS, ABS_X, x);
    Emit(state, fd, EV_ABS, ABS_Y, y);
    Emit(state, fd, EV_KEY, BTN_LEFT, 1);
    Emit(state, fd, EV_SYN, SYN_REPORT, 0);
    Emit(state, fd, EV_KEY, BTN_LEFT, 0);
    Emit(state, fd, EV_SYN, SYN_REPORT, 0);
}

// Kernels 2.6 up to 2.6.35 get touch mode through the mouse writer.
bool MouseOnlyKernel() { return Kernel_Major == 2 && Kernel_Minor == 6 && Kernel_Release <= 35; }

// A position on an output axis: scaled to the resolution when there is one, then kept within
// the range the virtual devices declared, which settings reaching past the screen (edge bands
// over 100 %, a display area outside 0 to 2047) would leave.
int32_t ToOutputAxis(int32_t v, int32_t resolution) {
    const int32_t effective = EffectiveResolution(resolution);
    if (effective == kNoResolution) return Clamp(v, 0, kCoordMax);
    // The product is formed in 64 bits so that it cannot overflow before the division. With
    // kCoordMax at 2047 and a resolution of 1920, v = 1024 gives 960 and v = 2047 gives 1920, so
    // the upper bound itself is a valid position.
    return Clamp(Wrap32(static_cast<int64_t>(effective) * v / kCoordMax), 0, effective);
}

}  // namespace

// Yields the same upper bound that ToOutputAxis clamps to; the two must agree or the move nudge
// could leave the axis range.
int32_t AxisMax(int32_t resolution) {
    int32_t effective = EffectiveResolution(resolution);
    return effective == kNoResolution ? kCoordMax : effective;
}

// Overwrites the caller's coordinates with the scaled ones, so a point must pass through here only
// once.
void ReportPoint(const tagWriterSettings& settings, const tagWriterState& state, tagPointInfo& point) {
    point.x = ToOutputAxis(point.x, settings.ResolX);
    point.y = ToOutputAxis(point.y, settings.ResolY);
    DispatchReportWriter(settings, state, point);
}

void DispatchReportWriter(const tagWriterSettings& settings, const tagWriterState& state, tagPointInfo& point) {
    switch (settings.ReportMode) {
        case kReportMouse: SendSingleMouseEvent(state, point); break;
        case kReportClickOnTouch: SendSingleClickTouch(state, point); break;
        case kReportClickOnRelease: SendSingleClickRelease(state, point); break;
        case kReportTouch:
            // The mode stays touch on such a kernel, but the contact ends up on the single-touch
            // device.
            if (MouseOnlyKernel()) {
                SendSingleMouseEvent(state, point);
            } else {
                SendMultiSlotEvent(settings, state, point);
            }
            break;
        // An unknown mode writes nothing.
        default: break;
    }
}

void SendSingleMouseEvent(const tagWriterState& state, const tagPointInfo& point) {
    DBGPRINT(LOG_DATA, "Send Single Event: ID[%d], State[%d], X[%d], Y[%d]", point.id, point.state, point.x, point.y);
    StampBatch(*state.Batch);
    const int32_t touching = point.state & kPointTouching;
    // A pointer device has room for two contacts; the others are not shown.
    if (point.id == 0 || point.id == 1) {
        // Contact 0 uses the X and Y axes with the left button, contact 1 the RX and RY axes with
        // the extra button. SendLastUpEvent relies on the same pairing.
        const bool first = point.id == 0;
        const int fd = state.SingleHandle;
        Emit(state, fd, EV_ABS, first ? ABS_X : ABS_RX, point.x);
        Emit(state, fd, EV_ABS, first ? ABS_Y : ABS_RY, point.y);
        Emit(state, fd, EV_KEY, first ? BTN_LEFT : BTN_EXTRA, touching);
        Emit(state, fd, EV_SYN, SYN_REPORT, 0);
    }
    if (point.id >= 0 && point.id < kMaxContacts) {
        tagPointInfo& sent = state.LastSent[point.id];
        // Noted for contacts that were not shown too, as long as their id has a record. The extra
        // field keeps its old value.
        sent = tagPointInfo{point.id, touching, point.x, point.y, sent.extra};
    }
}

// The state of record 0 serves as a latch, whatever the contact's id: the first touching report
// clicks and sets it, further ones while it is set send nothing, and a release clears it.
void SendSingleClickTouch(const tagWriterState& state, const tagPointInfo& point) {
    const int32_t touching = point.state & kPointTouching;
    if (state.LastSent[0].state != 1 && touching == 1) {
        DBGPRINT(LOG_DATA, "Send Click on Touch Event: ID[%d], State[%d], X[%d], Y[%d]", point.id, point.state, point.x,
                 point.y);
        SendClickAt(state, point.x, point.y);
        state.LastSent[0].state = 1;
    }
    if (touching == 0) state.LastSent[0].state = 0;
}

// Clicks at the position of the release itself; touching reports are ignored and nothing is noted
// in LastSent.
void SendSingleClickRelease(const tagWriterState& state, const tagPointInfo& point) {
    if (point.state & kPointTouching) return;
    DBGPRINT(LOG_DATA, "Send Click on Release Event: ID[%d], State[%d], X[%d], Y[%d]", point.id, point.state, point.x,
             point.y);
    SendClickAt(state, point.x, point.y);
}

void SendMultiSlotEvent(const tagWriterSettings& settings, const tagWriterState& state, const tagPointInfo& point) {
    // Passes the pointers on, so the slot writer changes the controller's own records and last id.
    const tagSlotState slots{state.MultiRecord, state.LastSent, state.LastUpdateID};
    WriteMultiSlots(slots, settings.SupportPoints, point, state.MultiHandle, *state.Batch, *state.Sink);
}

// The coordinates are only logged. The button acts wherever earlier events left the pointer.
void SendMouseButtonEvent(const tagWriterState& state, int button, int buttonState, int x, int y) {
    DBGPRINT(LOG_DATA, "SendMouseButtonEvent: Button[%d], State[%d], X[%d], Y[%d]", button, buttonState, x, y);
    StampBatch(*state.Batch);
    Emit(state, state.SingleHandle, EV_KEY, static_cast<uint16_t>(button), buttonState);
    Emit(state, state.SingleHandle, EV_SYN, SYN_REPORT, 0);
}

void SendRightClickEvent(const tagWriterSettings& settings, const tagWriterState& state, int x, int y) {
    tagPointInfo release{0, 0, x, y, 0};
    // x and y are controller coordinates here, since ReportPoint scales them. The release goes out
    // before the right button so that the two are not down together.
    ReportPoint(settings, state, release);
    // Set after the release, which may have cleared it. While it is 1, SendSingleClickTouch sends
    // no new click for the finger still down, and SendLastUpEvent still counts contact 0 as down.
    state.LastSent[0].state = 1;  // the touch stays down until its real release
    state.Sink->Pause(kRightClickPauseMs);
    SendMouseButtonEvent(state, BTN_RIGHT, 1, x, y);
    state.Sink->Pause(kRightClickPauseMs);
    SendMouseButtonEvent(state, BTN_RIGHT, 0, x, y);
    state.Sink->Pause(kRightClickPauseMs);
}

// The records are not changed, so the next real report brings the contact back to its true
// position. The step is one unit: 100 becomes 101, and on an axis that ends at 1920 the value 1920
// becomes 1919.
void SendMouseMoveEvent(const tagWriterSettings& settings, const tagWriterState& state) {
    const tagPointInfo& first = state.MultiRecord[0];
    const int fd = state.MultiHandle;
    // Slot 0 first: with two contacts down the current slot is the second contact's.
    Emit(state, fd, EV_ABS, ABS_MT_SLOT, 0);
    Emit(state, fd, EV_ABS, ABS_MT_TRACKING_ID, 0);
    Emit(state, fd, EV_ABS, ABS_MT_POSITION_X, StepInside(first.x, AxisMax(settings.ResolX)));
    Emit(state, fd, EV_ABS, ABS_MT_POSITION_Y, StepInside(first.y, AxisMax(settings.ResolY)));
    Emit(state, fd, EV_ABS, ABS_MT_PRESSURE, 1);
    Emit(state, fd, EV_SYN, SYN_REPORT, 0);
}

// The last-sent records hold output coordinates already: they go to the writer unscaled.
void SendLastUpEvent(const tagWriterSettings& settings, const tagWriterState& state) {
    if (settings.ReportMode == kReportTouch) {
        const int contacts = settings.SupportPoints < kMaxContacts ? settings.SupportPoints : kMaxContacts;
        for (int id = 0; id < contacts; ++id) {
            if (state.LastSent[id].state != 1) continue;
            // A copy, because the writer updates LastSent itself once the release has been
            // written.
            tagPointInfo release = state.LastSent[id];
            release.state = 0;
            DispatchReportWriter(settings, state, release);
        }
        return;
    }
    // Outside touch mode only the two contacts that have a mouse button can be held down.
    struct {
        int contact;
        int button;
        const char* text;
    } const ups[] = {{0, BTN_LEFT, "Send a left click up of first point."},
                     {1, BTN_EXTRA, "Send a left click up of second point."}};
    for (const auto& up : ups) {
        tagPointInfo& last = state.LastSent[up.contact];
        if (last.state != 1) continue;
        // Cleared by hand, as SendMouseButtonEvent does not touch the records; a second call then
        // sends no further release.
        last.state = 0;
        SendMouseButtonEvent(state, up.button, 0, last.x, last.y);
        state.Sink->Pause(kLastUpPauseMs);
        DBGPRINT(LOG_DATA, "%s", up.text);
    }
}

}  // namespace writers
