// The receive side as a controller's thread runs it, without a device object: the serial
// framer, the reply assembly with a self hook and the report decoder, their state fresh for
// each input and everything they hand on discarded.
#ifndef TOVINIX_FUZZ_PROTOCOL_FUZZRECEIVE_H
#define TOVINIX_FUZZ_PROTOCOL_FUZZRECEIVE_H

#include <cstddef>
#include <cstdint>

#include "ReplyAssembly.h"
#include "ReportDecoder.h"
#include "SerialFramer.h"
#include "ShareMem.h"

constexpr size_t kFuzzSettings = 8;

class CFuzzReceive : public CFrameSink, public CReceiveSink {
public:
    // The first kFuzzSettings bytes of the input pick the settings.
    CFuzzReceive(uint8_t interface, const uint8_t* settings, size_t size);
    void UsbRead(const uint8_t* data, int count);
    void SerialRead(const uint8_t* data, int count);

    void PointFrame(const uint8_t* frame, int count) override;
    void CommandFrame(const uint8_t* frame, int count) override;
    void Calib(tagPointInfo* p) override { Touch(p); }
    void Point(tagPointInfo* p) override { Touch(p); }
    void ToApp(const uint8_t* data, int count) override;

private:
    void Touch(const tagPointInfo* p) { m_Sink = m_Sink + p->id + p->state + p->x + p->y; }

    tagDecoderSettings m_Settings{};
    tagReplyHook m_SelfHook{};
    tagSerialFramer m_Framer{};
    tagParallelFrame m_Frame{};
    tagReplyAssembly m_Reply{};
    uint8_t m_ReplyBuf[kCommandBufSize] = {};
    volatile int m_Sink = 0;
};

#endif
