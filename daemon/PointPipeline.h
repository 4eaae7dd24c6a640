// The point pipeline over a controller's settings records: calibration with the flip of the
// vertical axis, the edge bands, axis swap and mirrors, orientation and display area, then for
// the first contact the beep, the move nudge and the press-and-hold right click, the hold filter
// and the output. What the points become goes to a sink.
#ifndef TOVINIX_DAEMON_POINTPIPELINE_H
#define TOVINIX_DAEMON_POINTPIPELINE_H

#include <cstdint>

#include "FirstContact.h"
#include "TouchRecords.h"

// The calibration records and whether the daemon applies them.
struct tagCalibSettings {
    const tagCalInfo* Cal;
    const tagLinzInfo* Linz;
    int16_t LinzEnable;
    uint8_t bCalibValid;
    uint8_t DevInterface;
};

// What turns a calibrated point into a screen position.
struct tagAdjustSettings {
    const tagEdgeInfo* Edge;
    int32_t Direction;
    int32_t Orientation;
    const tagrectinfo* Rect;
};

// What the rest of the pipeline reads.
struct tagPipelineSettings {
    tagAdjustSettings Adjust;
    BranchValue Branch;
    uint8_t SupportPoints;
    const tagRightClick* RightClick;
    const tagHoldInfo* Hold;
};

// What it keeps and reads of the writers' records (kMaxContacts each).
struct tagPipelineState {
    tagFirstContact* FirstContact;
    tagPointInfo* LastSent;
    const tagPointInfo* MultiRecord;
};

// Where the points go: the front end (branch 2), the touch beep, the output writer, and the
// first contact's actions; Now is the detectors' clock in milliseconds.
class CPointSink : public CDetectorSink {
public:
    virtual void ToApp(const tagPointInfo& point) = 0;
    virtual void Beep(const tagPointInfo& point) = 0;
    virtual void Report(tagPointInfo& point) = 0;
    virtual uint64_t Now() = 0;
};

// The pipeline's steps over the records above; the device object's methods of the same names
// run them over its own records.
namespace pipeline {

// Linearization (when switched on) and the 4-point calibration, each clamped to 0..2046.
void DoCalibration(const tagCalibSettings& settings, tagPointInfo& point);

// The calibration step of a point the front end does not take raw: calibrated when valid, and
// the vertical axis flipped where the controller's coordinates need it.
void CalibratePoint(const tagCalibSettings& settings, tagPointInfo& point);

// Direction bit 2 swaps the axes, then bit 0 mirrors x and bit 1 y; 0 and below do nothing.
void CorrectDirection(int32_t direction, int32_t* x, int32_t* y);

// A quarter turn per step of the orientation (1 to 3); any other value leaves the point.
void CorrectOrientation(int32_t orientation, int32_t* x, int32_t* y);

// The touch area onto a quarter, a half or a custom rectangle of the screen.
void ConvertDisplay(const tagrectinfo& rect, int32_t* x, int32_t* y);

// Edge bands, direction, orientation and display area, in this order.
void AdjustPoint(const tagAdjustSettings& settings, tagPointInfo& point);

// One decoded contact after its calibration step: dropped, handed to the front end, swallowed
// by a detector or the hold filter, or reported.
void PipelinePoint(const tagPipelineSettings& settings, const tagPipelineState& state, tagPointInfo& point,
                   CPointSink& sink);

}  // namespace pipeline

#endif
