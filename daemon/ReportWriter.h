// The report-mode writers of the virtual devices: a scaled contact becomes mouse, click or
// multi-touch events, the right click and the move nudge of the first contact, and the release
// of every contact still down. The events go to a sink in one batch per report.
#ifndef TOVINIX_DAEMON_REPORTWRITER_H
#define TOVINIX_DAEMON_REPORTWRITER_H

#include <cstdint>

#include "PointPipeline.h"
#include "SlotWriter.h"
#include "TouchRecords.h"

constexpr int32_t kNoResolution = -1;
constexpr long kRightClickPauseMs = 100;
constexpr long kLastUpPauseMs = 100;

// An output resolution of 0 or below cannot scale anything: it counts as none.
inline int32_t EffectiveResolution(int32_t resolution) { return resolution > 0 ? resolution : kNoResolution; }

// Where a controller's writers write and what they keep: the handles of its virtual devices
// (-1 for one not made), each contact as last sent and as the multi-touch writer holds it
// (kMaxContacts each), the contact id that writer handled last, and the report being gathered.
struct tagWriterState {
    tagPointInfo* LastSent;
    tagPointInfo* MultiRecord;
    uint8_t* LastUpdateID;
    int SingleHandle;
    int MultiHandle;
    tagEventBatch* Batch;
    CEventSink* Sink;
};

// What the writers read: the report mode, the contact limit and the output resolution of the
// parameter block (-1 none).
struct tagWriterSettings {
    uint8_t ReportMode;
    uint8_t SupportPoints;
    int32_t ResolX;
    int32_t ResolY;
};

// The writers over the records above; the device object's methods of the same names run them
// over its own records.
namespace writers {

// The highest value of an output axis: the resolution when it can scale, else the controller's.
int32_t AxisMax(int32_t resolution);

// Scales the contact to the output resolution, keeps it in the declared range and hands it to
// the writer of the report mode.
void ReportPoint(const tagWriterSettings& settings, const tagWriterState& state, tagPointInfo& point);
// The writer of the report mode, for a contact in output coordinates.
void DispatchReportWriter(const tagWriterSettings& settings, const tagWriterState& state, tagPointInfo& point);

void SendSingleMouseEvent(const tagWriterState& state, const tagPointInfo& point);
void SendSingleClickTouch(const tagWriterState& state, const tagPointInfo& point);
void SendSingleClickRelease(const tagWriterState& state, const tagPointInfo& point);
void SendMultiSlotEvent(const tagWriterSettings& settings, const tagWriterState& state, const tagPointInfo& point);
void SendMouseButtonEvent(const tagWriterState& state, int button, int buttonState, int x, int y);
// The touch released at (x, y), then a right click there.
void SendRightClickEvent(const tagWriterSettings& settings, const tagWriterState& state, int x, int y);
// One small move of the first contact on the multi-touch device.
void SendMouseMoveEvent(const tagWriterSettings& settings, const tagWriterState& state);
// Releases every contact still down.
void SendLastUpEvent(const tagWriterSettings& settings, const tagWriterState& state);

}  // namespace writers

// The pipeline's reports and first-contact actions written by the writers above; where the
// front end's points, the beep and the clock go is the deriving class's.
class CWriterPointSink : public CPointSink {
public:
    CWriterPointSink(const tagWriterSettings& settings, const tagWriterState& state)
        : m_Settings(settings), m_State(state) {}
    void Report(tagPointInfo& point) override { writers::ReportPoint(m_Settings, m_State, point); }
    void MoveNudge() override { writers::SendMouseMoveEvent(m_Settings, m_State); }
    void RightClick(int32_t x, int32_t y) override { writers::SendRightClickEvent(m_Settings, m_State, x, y); }

private:
    tagWriterSettings m_Settings;
    tagWriterState m_State;
};

#endif
