// The point pipeline: calibration, edge bands, axes, orientation and display area, then the
// first contact's beep, move nudge and press-and-hold right click, the hold filter and output.
// The detectors and the hold filter themselves are in FirstContact.cpp.
#include "calib.h"
#include "DebugPrint.h"
#include "device.h"

namespace {

constexpr int32_t kMirrorBase = 2046;  // highest calibrated position; mirrors keep 0..2046
constexpr int32_t kHalfSpan = kCoordMax / 2;
constexpr int32_t kDirectionMirrorX = 0x1;
constexpr int32_t kDirectionMirrorY = 0x2;
constexpr int32_t kDirectionSwap = 0x4;
int32_t Mirror(int32_t v) { return Wrap32(kMirrorBase - static_cast<int64_t>(v)); }

int32_t Half(int32_t v) { return v / 2; }
int32_t UpperHalf(int32_t v) { return Wrap32(static_cast<int64_t>(kHalfSpan) + v / 2); }

// low + v * (high - low) / 2047.
int32_t MapInto(int32_t v, int32_t low, int32_t high) {
    return Wrap32(low + static_cast<int64_t>(v) * (static_cast<int64_t>(high) - low) / kCoordMax);
}

}  // namespace

void CDeviceObject::ProcessCalib(tagPointInfo* point) {
    if (m_BranchValue == kBranchRawToApp) {
        PassPointToAP(this, point);
        return;
    }
    if (m_bCalibValid) {
        DoCalibration(point);
        DBGPRINT(LOG_DATA, "DoCalibration");
        if (DevInterface == kDevInterfaceUSB) point->y = Mirror(point->y);
    }
    if (DevInterface == kDevInterfaceRS232) point->y = Mirror(point->y);
}

void CDeviceObject::DoCalibration(tagPointInfo* point) {
    if (m_LinzEnable) {
        Calibration4Pt(&point->x, &point->y, m_LinzInfo.Corner);
        Calibration25Pt(&point->x, &point->y, m_LinzInfo);
    }
    point->x = Clamp(point->x, 0, kMirrorBase);
    point->y = Clamp(point->y, 0, kMirrorBase);
    Calibration4Pt(&point->x, &point->y, m_CalInfo);
    point->x = Clamp(point->x, 0, kMirrorBase);
    point->y = Clamp(point->y, 0, kMirrorBase);
}

void CDeviceObject::ProcessPoint(tagPointInfo* point) {
    // Ids index the per-contact records.
    if (point->id < 0 || point->id >= SupportPoints || point->id >= kMaxContacts) return;
    AdjustPoint(point);
    if (m_BranchValue == kBranchProcToApp) {
        PassPointToAP(this, point);
        return;
    }
    if (point->id == 0) {
        SendBeepSound(point);
        TriggerMouseMove(point);
        if (m_RightClick.RightClickEnable == 1 && RightClickPoint(point) == 1) return;
    }
    if (HoldPoint(point) == 1) return;
    ReportPoint(point);
}

void CDeviceObject::AdjustPoint(tagPointInfo* point) {
    ::EdgeCompensate(&point->x, &point->y, m_EdgeInfo);
    CorrectDirection(&point->x, &point->y);
    CorrectOrientation(&point->x, &point->y);
    ConvertDisplay(&point->x, &point->y);
}

void CDeviceObject::CorrectDirection(int32_t* x, int32_t* y) {
    if (Direction <= 0) return;
    if (Direction & kDirectionSwap) {
        const int32_t swapped = *x;
        *x = *y;
        *y = swapped;
    }
    if (Direction & kDirectionMirrorX) *x = Mirror(*x);
    if (Direction & kDirectionMirrorY) *y = Mirror(*y);
}

void CDeviceObject::CorrectOrientation(int32_t* x, int32_t* y) {
    const int32_t ox = *x;
    const int32_t oy = *y;
    switch (Orientation) {
        case 1: *x = Mirror(oy); *y = ox; break;
        case 2: *x = Mirror(ox); *y = Mirror(oy); break;
        case 3: *x = oy; *y = Mirror(ox); break;
        default: break;
    }
}

void CDeviceObject::ConvertDisplay(int32_t* x, int32_t* y) {
    const tagrectinfo& r = m_RectInfo;
    switch (r.SplitRectMode) {
        case kSplitUpperRight: *x = UpperHalf(*x); *y = Half(*y); break;
        case kSplitUpperLeft: *x = Half(*x); *y = Half(*y); break;
        case kSplitLowerLeft: *x = Half(*x); *y = UpperHalf(*y); break;
        case kSplitLowerRight: *x = UpperHalf(*x); *y = UpperHalf(*y); break;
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

void CDeviceObject::TriggerMouseMove(tagPointInfo* point) {
    NudgeStep(m_FirstContact.Nudge, *point, m_LastSent[0].state, m_pPipelineClock(), m_DetectorSink);
}

uint16_t CDeviceObject::RightClickPoint(tagPointInfo* point) {
    const tagSentState sent{&m_LastSent[0], m_MultiRecord[1].state};
    return RightClickStep(m_FirstContact.RightClick, m_RightClick, *point, sent, m_pPipelineClock(), m_DetectorSink);
}

uint16_t CDeviceObject::HoldPoint(tagPointInfo* point) {
    return HoldStep(m_FirstContact.HoldRef[point->id], m_HoldInfo, *point, m_LastSent[point->id].state);
}
