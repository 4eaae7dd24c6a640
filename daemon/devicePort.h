// The receive side's seam: where the decoder's contacts and the replies no thread waits for go.
// The daemon leaves it unset (the point pipeline and the daemon-to-application ring); a test
// sets a recorder to see exactly what the framing and decoding handed on.
#ifndef TOVINIX_DAEMON_DEVICEPORT_H
#define TOVINIX_DAEMON_DEVICEPORT_H

#include <cstdint>

#include "TouchRecords.h"

class CReceiveSink {
public:
    virtual ~CReceiveSink() = default;
    virtual void Calib(tagPointInfo* point) = 0;
    virtual void Point(tagPointInfo* point) = 0;
    virtual void ToApp(const uint8_t* data, int count) = 0;
};

constexpr int kSerialFrameSize = 64;
constexpr int kSerialCmdLenMax = 61;  // a larger length byte still makes a 64-byte frame
constexpr uint8_t kSerialPointFlag = 0x80;
constexpr int kLongReplyMaxLen = 4;   // length byte of every report of a long text reply
constexpr int kParallelSlots = 5;
constexpr int kParallelSlotSize = 10;

#endif
