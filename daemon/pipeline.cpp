// The device's point pipeline: its settings records and per-contact records handed to the
// pipeline functions (PointPipeline.cpp), and what those hand on sent to the front end, the beep
// and the report-mode writers.
#include "DebugPrint.h"
#include "PointPipeline.h"
#include "ReportWriter.h"
#include "device.h"

namespace {

tagCalibSettings CalibSettings(const CDeviceObject& d) {
    return tagCalibSettings{&d.m_CalInfo, &d.m_LinzInfo, d.m_LinzEnable, d.m_bCalibValid, d.DevInterface};
}

tagAdjustSettings AdjustSettings(const CDeviceObject& d) {
    return tagAdjustSettings{&d.m_EdgeInfo, d.Direction, d.Orientation, &d.m_RectInfo};
}

// What the pipeline hands on goes where the device sends it: the front end and the beep through
// the device, the reports and the first contact's actions straight to the writers.
class CDevicePointSink : public CWriterPointSink {
public:
    CDevicePointSink(CDeviceObject& device, const tagWriterSettings& settings, const tagWriterState& state)
        : CWriterPointSink(settings, state), m_Device(device) {}
    void ToApp(const tagPointInfo& point) override {
        tagPointInfo copy = point;
        m_Device.PassPointToAP(&m_Device, &copy);
    }
    void Beep(const tagPointInfo& point) override {
        tagPointInfo copy = point;
        m_Device.SendBeepSound(&copy);
    }
    uint64_t Now() override { return m_Device.m_pPipelineClock(); }

private:
    CDeviceObject& m_Device;
};

}  // namespace

// Here, beside the pipeline that runs them for every contact, so that they are inlined there.
tagWriterState CDeviceObject::WriterState() {
    return tagWriterState{m_Contacts.LastSent, m_Contacts.MultiRecord, &LastUpdateID,
                          m_Uinput.Single_fd,  m_Uinput.Multi_fd,      &m_Batch,
                          m_pEventSink};
}

tagWriterSettings CDeviceObject::WriterSettings() const {
    return tagWriterSettings{ReportMode, SupportPoints, m_pParam->ResolX, m_pParam->ResolY};
}

void CDeviceObject::ProcessCalib(tagPointInfo* point) {
    if (m_BranchValue == kBranchRawToApp) {
        PassPointToAP(this, point);
        return;
    }
    pipeline::CalibratePoint(CalibSettings(*this), *point);
}

void CDeviceObject::DoCalibration(tagPointInfo* point) { pipeline::DoCalibration(CalibSettings(*this), *point); }

void CDeviceObject::ProcessPoint(tagPointInfo* point) {
    const tagPipelineSettings settings{AdjustSettings(*this), m_BranchValue, SupportPoints, &m_RightClick, &m_HoldInfo};
    const tagPipelineState state{&m_FirstContact, m_Contacts.LastSent, m_Contacts.MultiRecord};
    CDevicePointSink sink(*this, WriterSettings(), WriterState());
    pipeline::PipelinePoint(settings, state, *point, sink);
}

void CDeviceObject::AdjustPoint(tagPointInfo* point) { pipeline::AdjustPoint(AdjustSettings(*this), *point); }

void CDeviceObject::CorrectDirection(int32_t* x, int32_t* y) { pipeline::CorrectDirection(Direction, x, y); }

void CDeviceObject::CorrectOrientation(int32_t* x, int32_t* y) { pipeline::CorrectOrientation(Orientation, x, y); }

void CDeviceObject::ConvertDisplay(int32_t* x, int32_t* y) { pipeline::ConvertDisplay(m_RectInfo, x, y); }

void CDeviceObject::TriggerMouseMove(tagPointInfo* point) {
    NudgeStep(m_FirstContact.Nudge, *point, m_Contacts.LastSent[0].state, m_pPipelineClock(), m_DetectorSink);
}

uint16_t CDeviceObject::RightClickPoint(tagPointInfo* point) {
    const tagSentState sent{&m_Contacts.LastSent[0], m_Contacts.MultiRecord[1].state};
    return RightClickStep(m_FirstContact.RightClick, m_RightClick, *point, sent, m_pPipelineClock(), m_DetectorSink);
}

uint16_t CDeviceObject::HoldPoint(tagPointInfo* point) {
    return HoldStep(m_FirstContact.HoldRef[point->id], m_HoldInfo, *point, m_Contacts.LastSent[point->id].state);
}
