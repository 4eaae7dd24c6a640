// The receive side of a controller: one read of the node, the USB and serial framing, the
// assembly and routing of replies, and the decoding of touch reports into contacts.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "DebugPrint.h"
#include "device.h"

// One read of the node. Returns -1 when the node has gone and the thread must end.
int CDeviceObject::ReceivePortData() {
    uint8_t data[kPortReadSize];
    std::memset(data, 0, sizeof(data));
    ssize_t count = read(m_Port_fd, data, sizeof(data));
    // No data and a failed read are treated alike. While the node's path still exists the result
    // is 0 and the thread may read again; only a vanished path ends it.
    if (count <= 0) {
        if (access(m_DevicePath, F_OK) == 0) return 0;
        DBGPRINT(LOG_INIT, "Detect no data in port. Send SIGUSR2 to mainthread do check PNP");
        return -1;
    }
    if (DebugLevel & LOG_DATA) {
        // Each byte takes four characters, so 0A FF becomes "[0A][FF]". The size of 5 leaves room
        // for the terminator, which the next byte overwrites; the extra 1 holds the last one.
        char text[kPortReadSize * 4 + 1] = {};
        for (ssize_t i = 0; i < count; ++i) std::snprintf(text + i * 4, 5, "[%02X]", data[i]);
        DebugPrint(LOG_DATA, " ----------   Recv Data from device   ---------- ");
        DebugPrint(LOG_DATA, "Read from device %d byte: %s", static_cast<int>(count), text);
    }
    if (DevInterface == kDevInterfaceRS232) {
        ParseRS232Packet(data, static_cast<int>(count));
    } else if (DevInterface == kDevInterfaceUSB) {
        ParseUSBPacket(data, static_cast<int>(count));
    }
    return 0;
}

namespace {
// Frames and reports go to the reply routing or the decoder of their device.
class CDeviceFrames : public CFrameSink {
public:
    // Holds only a reference, which suffices because the object lives no longer than one parse
    // call.
    explicit CDeviceFrames(CDeviceObject& device) : m_Device(device) {}
    void PointFrame(const uint8_t* frame, int count) override { m_Device.ParsePointPacket(frame, count); }
    void CommandFrame(const uint8_t* frame, int count) override { m_Device.ParseCmdPacket(frame, count); }

private:
    CDeviceObject& m_Device;
};
}  // namespace

void CDeviceObject::ParseUSBPacket(uint8_t* data, int count) {
    CDeviceFrames frames(*this);
    RouteUsbRead(data, count, frames);
}

void CDeviceObject::ParseRS232Packet(const uint8_t* data, int count) {
    CDeviceFrames frames(*this);
    // The sink is new for each read, but m_Serial belongs to the device, so framing state carries
    // over from one read to the next.
    FrameSerialBytes(m_Serial, m_PortBaudRate, data, count, frames);
}

int CDeviceObject::MergeCommandPacket(const uint8_t* data, int count) {
    // The progress of a long reply is kept in the device between frames. It is copied into state,
    // advanced by AssembleReply and copied back below; without the copy back, the next frame could
    // not continue the reply.
    tagReplyAssembly state{CurIndex, RealLen, m_bLongReply};
    const int n = AssembleReply(state, m_Hooks.ReplyBuf, data, count);
    CurIndex = state.CurIndex;
    RealLen = state.RealLen;
    m_bLongReply = state.LongReply;
    return n;
}

void CDeviceObject::ParseCmdPacket(const uint8_t* data, int count) {
    DBGPRINT(LOG_DATA, "Entering %s", "ParseCmdPacket");
    const int n = MergeCommandPacket(data, count);
    // Nothing to route yet. Above zero, n is also the length handed to the application.
    if (n <= 0) return;
    // The signal hook is asked first: a reply that matches both hooks wakes the waiting thread and
    // does not set bReplyArrived. Only a reply that matches neither goes to the application.
    if (CheckSignalHookCmd(m_Hooks.ReplyBuf[1], m_Hooks.ReplyBuf[2], m_Hooks.ReplyBuf[3])) {
        DBGPRINT(LOG_CMD, "Get Signal Hook Command. Move to send signal.");
        pthread_signal();
    } else if (CheckSelfHookCmd(m_Hooks.ReplyBuf[1], m_Hooks.ReplyBuf[2], m_Hooks.ReplyBuf[3])) {
        DBGPRINT(LOG_CMD, "Get Self Hook Command. Return to self write thread");
    } else {
        DBGPRINT(LOG_CMD, "Get None-Hook Command. Pass to App Shm.");
        ReceiveSink().ToApp(m_Hooks.ReplyBuf, n);
    }
}

int CDeviceObject::CheckSignalHookCmd(int16_t, int16_t command, int16_t subCommand) {
    // Held for the comparison only, and released before ParseCmdPacket goes on to pthread_signal.
    std::lock_guard<std::mutex> hold(m_DeviceMutex);  // registered by another thread
    return ReplyHookMatches(m_Hooks.SignalHook, command, subCommand) ? 1 : 0;
}

int CDeviceObject::CheckSelfHookCmd(int16_t, int16_t command, int16_t subCommand) {
    // Takes no lock, since the self hook is not among the fields the device mutex guards. The flag
    // is set on a match and never cleared here.
    if (!ReplyHookMatches(m_Hooks.SelfHook, command, subCommand)) return 0;
    m_Hooks.bReplyArrived = 1;
    return 1;
}

// A sink that has been set takes the place of the device's own pipeline, for replies and contacts
// alike.
CReceiveSink& CDeviceObject::ReceiveSink() { return m_pReceiveSink ? *m_pReceiveSink : m_PipelineSink; }

// Built afresh for every touch report, so a changed setting takes effect with the next one.
tagDecoderSettings CDeviceObject::DecoderSettings() const {
    const int8_t* shift = m_Descriptor.ResolutionShift;
    return tagDecoderSettings{
        m_Controller.SeriesCode, SupportPoints, DevInterface, m_PortBaudRate, {shift[0], shift[1], shift[2], shift[3]}};
}

void CDeviceObject::ParsePointPacket(const uint8_t* data, int count) {
    // Both counts outlive a single report: they are loaded from the device, updated by the decoder
    // and stored again, so that the next report can continue the same frame.
    tagParallelFrame frame{NumsofContacts, m_ContactsHandedOn};
    DecodeTouchReport(frame, DecoderSettings(), data, count, ReceiveSink());
    NumsofContacts = frame.Announced;
    m_ContactsHandedOn = frame.HandedOn;
}
