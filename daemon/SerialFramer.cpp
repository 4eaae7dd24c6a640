#include "SerialFramer.h"

#include "DebugPrint.h"
#include "PortFifo.h"

namespace {

constexpr int kSerialPointShort = 5;
constexpr int kSerialPointLong = 6;

void BeginFrame(tagSerialFramer& f, uint8_t first, bool point, int32_t baudRate) {
    f.bPoint = point ? 1 : 0;
    f.bCmd = point ? 0 : 1;
    f.CmdLen = 0;
    f.Frame[0] = first;
    f.Count = 1;
    if (point) f.PointLen = baudRate == 9600 ? kSerialPointShort : kSerialPointLong;
}

// The frame is over: the framer looks for the next first byte; the frame stays in the record
// for the sink. Returns its length.
int EndFrame(tagSerialFramer& f) {
    const int length = f.Count;
    f.bCmd = f.bPoint = f.CmdLen = f.PointLen = f.Count = 0;
    return length;
}

void PointByte(tagSerialFramer& f, uint8_t b, CFrameSink& sink) {
    f.Frame[f.Count++] = b;
    if (f.Count < f.PointLen) return;
    sink.PointFrame(f.Frame, EndFrame(f));
}

// The length byte fixes the frame's size (at most the 64-byte frame); a length byte of 0 makes
// a frame that is over before it began: it is dropped and the framer looks for the next header.
void CommandByte(tagSerialFramer& f, uint8_t b, CFrameSink& sink) {
    if (f.CmdLen == 0) {
        const int length = b > kSerialCmdLenMax ? kSerialFrameSize : b + 2;
        f.Frame[f.Count++] = b;
        if (length <= f.Count) {
            DBGPRINT(LOG_DATA, "Drop serial frame with length byte %d", b);
            EndFrame(f);
            return;
        }
        f.CmdLen = static_cast<uint8_t>(length);
        return;
    }
    f.Frame[f.Count++] = b;
    if (f.Count < f.CmdLen) return;
    sink.CommandFrame(f.Frame, EndFrame(f));
}

}  // namespace

void FrameSerialBytes(tagSerialFramer& framer, int32_t baudRate, const uint8_t* data, int count, CFrameSink& sink) {
    for (int i = 0; i < count; ++i) {
        const uint8_t b = data[i];
        if (framer.bPoint) {
            PointByte(framer, b, sink);
        } else if (framer.bCmd) {
            CommandByte(framer, b, sink);
        } else if (b & kSerialPointFlag) {
            BeginFrame(framer, b, true, baudRate);
        } else if (b == kCmdHeaderRS232) {
            BeginFrame(framer, b, false, baudRate);
        }
    }
}
