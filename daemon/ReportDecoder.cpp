#include "ReportDecoder.h"

#include <algorithm>

#include "DebugPrint.h"
#include "DeviceLimits.h"
#include "ShareMem.h"

namespace {

constexpr int kMinReportSize = 6;      // report ID, status, X, Y
constexpr int kSeries11Size = 9;       // first contact of the two-contact form
constexpr int kSeries11PairSize = 18;  // up to byte 17, the contact count
// The last slot needs only its first six bytes, the ones the decoder reads, so a report without
// that slot's tail is still accepted.
constexpr int kParallelSize = 2 + (kParallelSlots - 1) * kParallelSlotSize + 6;
constexpr int kSerialPointShort = 5;
constexpr int kSeries11 = 11;

// A byte of the packet, 0 past its end (the layouts are fixed, the reads are not).
uint8_t At(const uint8_t* data, int count, int index) { return index < count ? data[index] : 0; }

// Low byte first: 0x34, 0x12 gives 0x1234. There is no bounds check, so callers compare count with
// the layout's size first.
int Word(const uint8_t* data, int at) { return data[at] | (data[at + 1] << 8); }

// The report's shift; -1 (declared without a logical maximum) shifts nothing.
int ShiftOf(int8_t shift) { return shift > 0 && shift < 16 ? shift : 0; }

// Contacts past the per-contact records cannot be followed.
int ContactLimit(const tagDecoderSettings& s) { return std::min<int>(s.SupportPoints, kMaxContacts); }

void Series11Report(const tagDecoderSettings& s, const uint8_t* data, int count, CReceiveSink& sink) {
    if (count < kSeries11Size) return;
    const int shift = ShiftOf(s.ResolutionShift[2]);
    // The second contact occupies bytes 9 to 16 and the contact count is byte 17, so a shorter
    // packet is taken as one contact.
    const int contacts = count >= kSeries11PairSize && data[17] == 2 ? 2 : 1;
    for (int i = 0; i < contacts; ++i) {
        const uint8_t* c = data + 1 + i * 8;  // touching, 2 spare, id, X, Y
        tagPointInfo point{c[3], c[0] & kPointTouching, Word(c, 4) >> shift, Word(c, 6) >> shift, 0};
        DBGPRINT(LOG_DATA, "0x04 specail: ID=%d, X=%d, Y=%d, State=%d", point.id, point.x, point.y, point.state);
        // Only this contact is dropped; the other one of the pair is still handed on.
        if (point.id >= kMaxContacts) continue;
        sink.Point(&point);
    }
}

void ParallelReport(tagParallelFrame& frame, const tagDecoderSettings& s, const uint8_t* data, int count,
                    CReceiveSink& sink) {
    if (count < kParallelSize) return;
    const int announced = data[1];
    // No frame is under way, so this report must announce one. With 7 announced and a limit that
    // allows it, the first report hands on five slots and the second, whose count byte is 0, two
    // more.
    if (frame.Announced <= 0) {
        if (announced < 1 || announced > ContactLimit(s)) {
            DBGPRINT(LOG_DATA, "NumsofContacts mismatch, skip packet");
            return;
        }
        frame = tagParallelFrame{announced, 0};
    } else if (announced != 0) {
        frame = {};
        DBGPRINT(LOG_DATA, "NumsofContacts mismatch, skip packet");
        return;
    }
    const int shift = ShiftOf(s.ResolutionShift[3]);
    for (int i = 0; i < kParallelSlots; ++i) {
        const uint8_t* slot = data + 2 + i * kParallelSlotSize;
        tagPointInfo point{slot[1], slot[0] & kPointTouching, Word(slot, 2) >> shift, Word(slot, 4) >> shift, 0};
        DBGPRINT(LOG_DATA, "0x06: ID=%d, X=%d, Y=%d, State=%d", point.id, point.x, point.y, point.state);
        // Contacts already handed on stay so, but the rest of the frame is lost. Its
        // continuations, with a count of 0, are then refused until a report announces a new frame.
        if (point.id >= ContactLimit(s)) {
            frame = {};
            DBGPRINT(LOG_DATA, "Get error ContactID.");
            return;
        }
        sink.Point(&point);
        // Slots past the announced number are not read as contacts.
        if (++frame.HandedOn >= frame.Announced) {
            frame = {};
            return;
        }
    }
}

void SingleReport(const tagDecoderSettings& s, const uint8_t* data, int count, CReceiveSink& sink) {
    if (count < kMinReportSize) return;
    const int report = data[0];
    const int shift = ShiftOf(s.ResolutionShift[report == 1 ? 0 : report == 2 ? 1 : 2]);
    tagPointInfo point{(data[1] >> 2) & 0x1F, data[1] & kPointTouching, Word(data, 2) >> shift, Word(data, 4) >> shift,
                       0};
    if (report == 1) {
        DBGPRINT(LOG_DATA, "0x01: ID=%d, X=%d, Y=%d, State=%d", point.id, point.x, point.y, point.state);
    } else if (report == 2) {
        DBGPRINT(LOG_DATA, "0x02: ID=%d, X=%d, Y=%d, State=%d", point.id, point.x, point.y, point.state);
    } else {
        DBGPRINT(LOG_DATA, "0x04: ID=%d, X=%d, Y=%d, State=%d", point.id, point.x, point.y, point.state);
    }
    if (point.id >= kMaxContacts) return;
    if (s.DevInterface == kDevInterfaceUSB && s.SeriesCode == 0) sink.Calib(&point);
    sink.Point(&point);
}

void SerialPoint(const tagDecoderSettings& s, const uint8_t* data, int count, CReceiveSink& sink) {
    if (count < kSerialPointShort) return;
    // Each coordinate has 11 bits, four high ones and seven low ones: 0x0F and 0x7F give 15 * 128
    // + 127 = 2047.
    tagPointInfo point{0, data[0] & kPointTouching, ((data[1] & 0x0F) << 7) | (data[2] & 0x7F),
                       ((data[3] & 0x0F) << 7) | (data[4] & 0x7F), 0};
    if (s.DevInterface == kDevInterfaceRS232 && s.PortBaudRate == 57600) {
        // Ids count up from 0x41, so 0x42 is contact 1. A missing sixth byte reads as 0 and gives
        // id 31. At other rates the id stays 0.
        point.id = (At(data, count, 5) - 0x41) & 0x1F;
    }
    DBGPRINT(LOG_DATA, "0x80: ID=%d, X=%d, Y=%d, State=%d", point.id, point.x, point.y, point.state);
    if (point.id >= kMaxContacts) return;
    sink.Calib(&point);
    sink.Point(&point);
}

}  // namespace

void RouteUsbRead(const uint8_t* data, int count, CFrameSink& sink) {
    // This moves data and lowers count, so the check for an empty read has to come after it.
    SkipReportNumber(data, count);
    if (count <= 0) return;
    if (IsReplyHeader(data[0])) {
        sink.CommandFrame(data, count);
    } else {
        sink.PointFrame(data, count);
    }
}

void DecodeTouchReport(tagParallelFrame& frame, const tagDecoderSettings& settings, const uint8_t* data, int count,
                       CReceiveSink& sink) {
    DBGPRINT(LOG_DATA, "Entering ParsePointPacket");
    if (count <= 0) return;
    const uint8_t id = data[0];
    // Must come before the single-contact branch, which takes report 4 of the other series.
    if (id == 0x04 && settings.SeriesCode == kSeries11) {
        Series11Report(settings, data, count, sink);
    } else if (id == 0x06) {
        ParallelReport(frame, settings, data, count, sink);
    } else if (id == 0x01 || id == 0x02 || id == 0x04) {
        SingleReport(settings, data, count, sink);
    } else if (id & kSerialPointFlag) {
        SerialPoint(settings, data, count, sink);
    }
}
