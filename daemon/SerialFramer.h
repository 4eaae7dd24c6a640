// Byte-wise framing of a serial controller's stream. A byte with the top bit set begins a point
// frame (5 bytes at 9600 baud, 6 otherwise); the command header begins a command frame whose
// length byte fixes its size. Bytes between frames are skipped.
#ifndef TOVINIX_DAEMON_SERIALFRAMER_H
#define TOVINIX_DAEMON_SERIALFRAMER_H

#include <cstdint>

constexpr int kSerialFrameSize = 64;
constexpr int kSerialCmdLenMax = 61;  // a larger length byte still makes a 64-byte frame
constexpr uint8_t kSerialPointFlag = 0x80;

struct tagSerialFramer {
    uint8_t bCmd;      // inside a command frame
    uint8_t bPoint;    // inside a point frame
    uint8_t CmdLen;    // size of the command frame, 0 until its length byte came
    uint8_t PointLen;  // size of the point frame
    uint8_t Count;     // bytes of the frame so far
    uint8_t Frame[kSerialFrameSize];
};

// Where whole frames go; the frame lives in the framer's record and is valid during the call.
class CFrameSink {
public:
    virtual ~CFrameSink() = default;
    virtual void PointFrame(const uint8_t* frame, int count) = 0;
    virtual void CommandFrame(const uint8_t* frame, int count) = 0;
};

// Takes count bytes of one read; frames may run over several reads.
void FrameSerialBytes(tagSerialFramer& framer, int32_t baudRate, const uint8_t* data, int count, CFrameSink& sink);

#endif
