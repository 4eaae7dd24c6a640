// Touch reports into contacts: the USB reports 1, 2 and 4 (one contact), 4 of series 11 (up to
// two), 6 (five slots of a frame that may run over several reports) and the serial point form.
// Contacts go to the sink's calibration step and pipeline, in the order the controller sent them.
#ifndef TOVINIX_DAEMON_REPORTDECODER_H
#define TOVINIX_DAEMON_REPORTDECODER_H

#include <cstdint>

#include "PortFifo.h"
#include "SerialFramer.h"
#include "TouchRecords.h"

constexpr int kParallelSlots = 5;
constexpr int kParallelSlotSize = 10;

// The receive side's seam: where the decoder's contacts and the replies no thread waits for go.
// The daemon leaves it unset (the point pipeline and the daemon-to-application ring); a test
// sets a recorder to see exactly what the framing and decoding handed on.
class CReceiveSink {
public:
    virtual ~CReceiveSink() = default;
    virtual void Calib(tagPointInfo* point) = 0;
    virtual void Point(tagPointInfo* point) = 0;
    virtual void ToApp(const uint8_t* data, int count) = 0;
};

// The frame of report 6: the contacts its first report announced and those handed on so far.
struct tagParallelFrame {
    int32_t Announced;
    int32_t HandedOn;
};

// What the decoding depends on, as the controller's set-up found it.
struct tagDecoderSettings {
    int32_t SeriesCode;
    uint8_t SupportPoints;
    uint8_t DevInterface;
    int32_t PortBaudRate;
    int8_t ResolutionShift[4];  // reports 1, 2, 4 and 6
};

// One report (the read less any leading report number 0).
void DecodeTouchReport(tagParallelFrame& frame, const tagDecoderSettings& settings, const uint8_t* data, int count,
                       CReceiveSink& sink);

// Replies begin with a command header; everything else is a touch report.
inline bool IsReplyHeader(uint8_t byte) { return byte == kCmdHeaderUSB || byte == kCmdHeaderRS232; }

// Old kernels put the report number 0 in front of a hidraw read.
inline void SkipReportNumber(const uint8_t*& data, int& count) {
    if (count > 0 && data[0] == 0) {
        ++data;
        --count;
    }
}

// One hidraw read: a reply to the sink's command side, a touch report to its point side.
void RouteUsbRead(const uint8_t* data, int count, CFrameSink& sink);

#endif
