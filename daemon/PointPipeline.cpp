#include "PointPipeline.h"

#include "DebugPrint.h"
#include "DeviceLimits.h"
#include "ShareMem.h"
#include "calib.h"

namespace pipeline {

namespace {

constexpr int32_t kMirrorBase = 2046;  // highest calibrated position; mirrors keep 0..2046
constexpr int32_t kHalfSpan = kCoordMax / 2;
constexpr int32_t kDirectionMirrorX = 0x1;
constexpr int32_t kDirectionMirrorY = 0x2;
constexpr int32_t kDirectionSwap = 0x4;
int32_t Mirror(int32_t v) { return Wrap32(kMirrorBase - static_cast<int64_t>(v)); }

int32_t Half(int32_t v) { return v / 2; }
// The halves meet at 1023: Half(2046) and UpperHalf(0) both give it, and UpperHalf(2046) gives
// 2046.
int32_t UpperHalf(int32_t v) { return Wrap32(static_cast<int64_t>(kHalfSpan) + v / 2); }

// low + v * (high - low) / 2047.
int32_t MapInto(int32_t v, int32_t low, int32_t high) {
    // The 64-bit product cannot overflow, and the division drops the fraction: 1023 into 100..1100
    // gives 100 + 499 = 599. A high below low reverses the axis.
    return Wrap32(low + static_cast<int64_t>(v) * (static_cast<int64_t>(high) - low) / kCoordMax);
}

// The steps the pipeline runs on every contact, kept in line with it.
void Calibrate(const tagCalibSettings& settings, tagPointInfo& point) {
    if (settings.LinzEnable) {
        Calibration4Pt(&point.x, &point.y, settings.Linz->Corner);
        Calibration25Pt(&point.x, &point.y, *settings.Linz);
    }
    // This clamp also runs without linearization, so the 4-point step gets a point in range either
    // way.
    point.x = Clamp(point.x, 0, kMirrorBase);
    point.y = Clamp(point.y, 0, kMirrorBase);
    Calibration4Pt(&point.x, &point.y, *settings.Cal);
    point.x = Clamp(point.x, 0, kMirrorBase);
    point.y = Clamp(point.y, 0, kMirrorBase);
}

void Adjust(const tagAdjustSettings& settings, tagPointInfo& point) {
    // The order matters: x = 0 mirrored is 2046, and the left half makes that 1023. Halving before
    // the mirror would give 2046.
    EdgeCompensate(&point.x, &point.y, *settings.Edge);
    CorrectDirection(settings.Direction, &point.x, &point.y);
    CorrectOrientation(settings.Orientation, &point.x, &point.y);
    ConvertDisplay(*settings.Rect, &point.x, &point.y);
}

}  // namespace

void DoCalibration(const tagCalibSettings& settings, tagPointInfo& point) { Calibrate(settings, point); }

void CalibratePoint(const tagCalibSettings& settings, tagPointInfo& point) {
    if (settings.bCalibValid) {
        Calibrate(settings, point);
        DBGPRINT(LOG_DATA, "DoCalibration");
        // USB points are flipped only when calibrated, RS232 points below in either case; y = 100
        // becomes 1946.
        if (settings.DevInterface == kDevInterfaceUSB) point.y = Mirror(point.y);
    }
    if (settings.DevInterface == kDevInterfaceRS232) point.y = Mirror(point.y);
}

void CorrectDirection(int32_t direction, int32_t* x, int32_t* y) {
    // Negative values must stop here, as -1 would have all three bits set.
    if (direction <= 0) return;
    if (direction & kDirectionSwap) {
        const int32_t swapped = *x;
        *x = *y;
        *y = swapped;
    }
    // The mirrors act on the axes as swapped: direction 5 takes (100, 300) to (300, 100), then to
    // (1746, 100).
    if (direction & kDirectionMirrorX) *x = Mirror(*x);
    if (direction & kDirectionMirrorY) *y = Mirror(*y);
}

void CorrectOrientation(int32_t orientation, int32_t* x, int32_t* y) {
    const int32_t ox = *x;
    const int32_t oy = *y;
    switch (orientation) {
        case 1:
            *x = Mirror(oy);
            *y = ox;
            break;
        case 2:
            *x = Mirror(ox);
            *y = Mirror(oy);
            break;
        case 3:
            *x = oy;
            *y = Mirror(ox);
            break;
        default: break;
    }
}

void ConvertDisplay(const tagrectinfo& r, int32_t* x, int32_t* y) {
    switch (r.SplitRectMode) {
        case kSplitUpperRight:
            *x = UpperHalf(*x);
            *y = Half(*y);
            break;
        case kSplitUpperLeft:
            *x = Half(*x);
            *y = Half(*y);
            break;
        case kSplitLowerLeft:
            *x = Half(*x);
            *y = UpperHalf(*y);
            break;
        case kSplitLowerRight:
            *x = UpperHalf(*x);
            *y = UpperHalf(*y);
            break;
        case kSplitUpper: *y = Half(*y); break;
        case kSplitLower: *y = UpperHalf(*y); break;
        case kSplitRight: *x = UpperHalf(*x); break;
        case kSplitLeft: *x = Half(*x); break;
        case kSplitCustom:
            if (r.CustomRectRight == r.CustomRectLeft || r.CustomRectBottom == r.CustomRectTop) break;
            *x = MapInto(*x, r.CustomRectLeft, r.CustomRectRight);
            *y = MapInto(*y, r.CustomRectTop, r.CustomRectBottom);
            break;
        default: break;
    }
}

void AdjustPoint(const tagAdjustSettings& settings, tagPointInfo& point) { Adjust(settings, point); }

void PipelinePoint(const tagPipelineSettings& settings, const tagPipelineState& state, tagPointInfo& point,
                   CPointSink& sink) {
    // Ids index the per-contact records.
    if (point.id < 0 || point.id >= settings.SupportPoints || point.id >= kMaxContacts) return;
    Adjust(settings.Adjust, point);
    if (settings.Branch == kBranchProcToApp) {
        sink.ToApp(point);
        return;
    }
    tagFirstContact& detectors = *state.FirstContact;
    if (point.id == 0) {
        sink.Beep(point);
        // Read once, so that the nudge and the right click judge this point by the same time.
        const uint64_t now = sink.Now();
        NudgeStep(detectors.Nudge, point, state.LastSent[0].state, now, sink);
        if (settings.RightClick->RightClickEnable == 1) {
            const tagSentState sent{&state.LastSent[0], state.MultiRecord[1].state};
            // A right click that takes the point ends here, before the hold filter and the report;
            // the beep has already been given.
            if (RightClickStep(detectors.RightClick, *settings.RightClick, point, sent, now, sink) == 1) return;
        }
    }
    if (HoldStep(detectors.HoldRef[point.id], *settings.Hold, point, state.LastSent[point.id].state) == 1) return;
    sink.Report(point);
}

}  // namespace pipeline
