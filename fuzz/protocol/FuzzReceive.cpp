/*
 * Routes raw reads back into this object through its two sink roles. USB reads and serial bytes
 * are cut into frames; point frames go to the decoder, whose contacts reach the sink, and command
 * frames are joined into replies. Framing, decoding and assembly state lasts from read to read.
 */
#include "FuzzReceive.h"

#include "DebugPrint.h"
#include "ShareMem.h"

CFuzzReceive::CFuzzReceive(uint8_t interface, const uint8_t* settings, size_t size) {
    DebugLevel = 0;
    auto at = [&](size_t i) -> uint8_t { return i < size ? settings[i] : 0; };
    static const int32_t bauds[] = {9600, 19200, 57600, 0};
    m_Settings.SeriesCode = at(0) & 1 ? 11 : at(0) >> 4;
    m_Settings.SupportPoints = at(1);
    m_Settings.DevInterface = interface;
    m_Settings.PortBaudRate = bauds[at(6) & 3];
    // The bytes are taken as signed, so 0xFF becomes a shift of -1.
    for (int i = 0; i < 4; ++i) m_Settings.ResolutionShift[i] = static_cast<int8_t>(at(2 + i));
    m_SelfHook = tagReplyHook{static_cast<int16_t>(at(7)), -1};
}

void CFuzzReceive::UsbRead(const uint8_t* data, int count) { RouteUsbRead(data, count, *this); }

void CFuzzReceive::SerialRead(const uint8_t* data, int count) {
    FrameSerialBytes(m_Framer, m_Settings.PortBaudRate, data, count, *this);
}

void CFuzzReceive::PointFrame(const uint8_t* frame, int count) {
    DecodeTouchReport(m_Frame, m_Settings, frame, count, *this);
}

void CFuzzReceive::CommandFrame(const uint8_t* frame, int count) {
    const int n = AssembleReply(m_Reply, m_ReplyBuf, frame, count);
    // The count is tested first, so the hook compares reply bytes only once there is a reply to
    // hand on.
    if (n <= 0 || ReplyHookMatches(m_SelfHook, m_ReplyBuf[2], m_ReplyBuf[3])) return;
    ToApp(m_ReplyBuf, n);
}

void CFuzzReceive::ToApp(const uint8_t* data, int count) {
    for (int i = 0; i < count; ++i) m_Sink = m_Sink + data[i];
}
