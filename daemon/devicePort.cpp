// The receive side of a controller: one read of the node, the USB and serial framing, the
// assembly and routing of replies, and the decoding of touch reports into contacts.
#include "devicePort.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "DebugPrint.h"
#include "device.h"

namespace {

constexpr uint8_t kReplyFirmware = 'D';
constexpr uint8_t kReplyModel = 'E';
constexpr uint8_t kReplyType = 'F';
constexpr int16_t kAnySubCommand = -1;
constexpr int kMinReportSize = 6;       // report ID, status, X, Y
constexpr int kSeries11Size = 9;        // first contact of the two-contact form
constexpr int kSeries11PairSize = 18;   // up to byte 17, the contact count
constexpr int kParallelSize = 2 + (kParallelSlots - 1) * kParallelSlotSize + 6;
constexpr int kSerialPointShort = 5;
constexpr int kSerialPointLong = 6;
constexpr int kSeries11 = 11;

// A byte of the packet, 0 past its end (the layouts are fixed, the reads are not).
uint8_t At(const uint8_t* data, int count, int index) { return index < count ? data[index] : 0; }

int Word(const uint8_t* data, int at) { return data[at] | (data[at + 1] << 8); }

// The report's shift; -1 (declared without a logical maximum) shifts nothing.
int ShiftOf(int8_t shift) { return shift > 0 && shift < 16 ? shift : 0; }

bool IsReplyHeader(uint8_t byte) { return byte == kCmdHeaderUSB || byte == kCmdHeaderRS232; }

}  // namespace

// One read of the node. Returns -1 when the node has gone and the thread must end.
int CDeviceObject::ReceivePortData() {
    uint8_t data[kPortReadSize];
    std::memset(data, 0, sizeof(data));
    ssize_t count = read(m_Port_fd, data, sizeof(data));
    if (count <= 0) {
        if (access(m_DevicePath, F_OK) == 0) return 0;
        DBGPRINT(LOG_INIT, "Detect no data in port. Send SIGUSR2 to mainthread do check PNP");
        return -1;
    }
    if (DebugLevel & LOG_DATA) {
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

void CDeviceObject::ParseUSBPacket(uint8_t* data, int count) {
    if (count > 0 && data[0] == 0) {  // old kernels put the report number 0 in front
        ++data;
        --count;
    }
    if (count <= 0) return;
    if (IsReplyHeader(data[0])) {
        ParseCmdPacket(data, count);
    } else {
        ParsePointPacket(data, count);
    }
}

void CDeviceObject::ParseRS232Packet(const uint8_t* data, int count) {
    for (int i = 0; i < count; ++i) {
        const uint8_t b = data[i];
        if (m_bSerialPoint) {
            m_SerialFrame[m_SerialCount++] = b;
            if (m_SerialCount >= m_SerialPointLen) {
                const int length = m_SerialPointLen;
                m_bSerialPoint = 0;
                m_SerialCmdLen = 0;
                m_SerialCount = 0;
                m_SerialPointLen = 0;
                ParsePointPacket(m_SerialFrame, length);
            }
        } else if (m_bSerialCmd) {
            SerialCommandByte(b);
        } else if (b & kSerialPointFlag) {
            m_bSerialPoint = 1;
            m_bSerialCmd = 0;
            m_SerialCmdLen = 0;
            m_SerialFrame[0] = b;
            m_SerialCount = 1;
            m_SerialPointLen = m_PortBaudRate == 9600 ? kSerialPointShort : kSerialPointLong;
        } else if (b == kCmdHeaderRS232) {
            m_bSerialCmd = 1;
            m_bSerialPoint = 0;
            m_SerialCmdLen = 0;
            m_SerialFrame[0] = b;
            m_SerialCount = 1;
        }
    }
}

// A byte of a command frame: the length byte fixes the frame's size (at most the 64-byte
// frame); a length byte of 0 makes a frame that is over before it began: it is dropped and the
// parser looks for the next header.
void CDeviceObject::SerialCommandByte(uint8_t b) {
    if (m_SerialCmdLen == 0) {
        const int length = b > kSerialCmdLenMax ? kSerialFrameSize : b + 2;
        m_SerialFrame[m_SerialCount++] = b;
        if (length <= m_SerialCount) {
            DBGPRINT(LOG_DATA, "Drop serial frame with length byte %d", b);
            m_bSerialCmd = 0;
            m_SerialCount = 0;
            return;
        }
        m_SerialCmdLen = static_cast<uint8_t>(length);
        return;
    }
    m_SerialFrame[m_SerialCount++] = b;
    if (m_SerialCount < m_SerialCmdLen) return;
    const int length = m_SerialCmdLen;
    m_bSerialCmd = 0;
    m_SerialCmdLen = 0;
    m_SerialCount = 0;
    ParseCmdPacket(m_SerialFrame, length);
}

int CDeviceObject::MergeCommandPacket(const uint8_t* data, int count) {
    DBGPRINT(LOG_HOOK, "MergeCommandPacket CurIndex=%d, RealLen=%d", CurIndex, RealLen);
    const uint8_t head = At(data, count, 0);
    const uint8_t length = At(data, count, 1);
    const uint8_t reply = At(data, count, 2);
    if (!IsReplyHeader(head)) {
        DBGPRINT(LOG_HOOK, "Error Command Packet");
        return -1;
    }
    auto clearState = [this] {
        CurIndex = 0;
        RealLen = 0;
        m_bLongReply = 0;
    };
    const int whole = std::min(count, kCommandBufSize);
    if (head == kCmdHeaderRS232 || length > kLongReplyMaxLen) {
        clearState();
        std::memcpy(m_ReplyBuf, data, static_cast<size_t>(whole));
        return whole;
    }
    if (reply == kReplyFirmware || reply == kReplyModel || reply == kReplyType) {
        const int total = At(data, count, 3) + 3;
        if (total > kCommandBufSize) {
            DBGPRINT(LOG_HOOK, "Drop long reply of %d bytes", total);
            clearState();
            return -1;
        }
        std::memset(m_ReplyBuf, 0, sizeof(m_ReplyBuf));
        const uint8_t first[5] = {head, static_cast<uint8_t>(At(data, count, 3) + 1), reply, At(data, count, 4),
                                  At(data, count, 5)};
        std::memcpy(m_ReplyBuf, first, std::min<size_t>(length + 1u, sizeof(first)));
        CurIndex = 5;
        RealLen = total;
        m_bLongReply = 1;
        DBGPRINT(LOG_HOOK, "First curIndex=%d, RealLen=%d", CurIndex, RealLen);
    } else if (CurIndex == 0) {
        clearState();
        std::memcpy(m_ReplyBuf, data, static_cast<size_t>(whole));
        DBGPRINT(LOG_HOOK, "Normal format");
        return whole;
    } else if (CurIndex < RealLen) {
        if (reply != 0 || m_bLongReply != 1 || length < 1) {
            clearState();
            return -1;
        }
        const int room = kCommandBufSize - CurIndex;
        const int take = std::min({length - 1, room, std::max(count - 3, 0)});
        if (take > 0) std::memcpy(m_ReplyBuf + CurIndex, data + 3, static_cast<size_t>(take));
        CurIndex += length - 1;
        DBGPRINT(LOG_HOOK, "2nd CurIndex=%d, RealLen=%d", CurIndex, RealLen);
    }
    if (CurIndex >= RealLen) {
        DBGPRINT(LOG_HOOK, "Complete");
        const int done = RealLen;
        clearState();
        return done;
    }
    DBGPRINT(LOG_HOOK, "Incomplete");
    return 0;
}

void CDeviceObject::ParseCmdPacket(const uint8_t* data, int count) {
    DBGPRINT(LOG_DATA, "Entering %s", "ParseCmdPacket");
    const int n = MergeCommandPacket(data, count);
    if (n <= 0) return;
    if (CheckSignalHookCmd(m_ReplyBuf[1], m_ReplyBuf[2], m_ReplyBuf[3])) {
        DBGPRINT(LOG_CMD, "Get Signal Hook Command. Move to send signal.");
        pthread_signal();
    } else if (CheckSelfHookCmd(m_ReplyBuf[1], m_ReplyBuf[2], m_ReplyBuf[3])) {
        DBGPRINT(LOG_CMD, "Get Self Hook Command. Return to self write thread");
    } else {
        DBGPRINT(LOG_CMD, "Get None-Hook Command. Pass to App Shm.");
        if (m_pReceiveSink) {
            m_pReceiveSink->ToApp(m_ReplyBuf, n);
        } else {
            WriteDataToAppShm(m_ReplyBuf, n);
        }
    }
}

namespace {
// An unregistered hook (command 0) matches nothing.
bool HookMatches(const tagReplyHook& hook, int16_t command, int16_t subCommand) {
    if (hook.Command == 0 || hook.Command != command) return false;
    return hook.SubCommand == kAnySubCommand || hook.SubCommand == subCommand;
}
}  // namespace

int CDeviceObject::CheckSignalHookCmd(int16_t, int16_t command, int16_t subCommand) {
    std::lock_guard<std::mutex> hold(m_DeviceMutex);  // registered by another thread
    return HookMatches(m_SignalHook, command, subCommand) ? 1 : 0;
}

int CDeviceObject::CheckSelfHookCmd(int16_t, int16_t command, int16_t subCommand) {
    if (!HookMatches(m_SelfHook, command, subCommand)) return 0;
    m_bReplyArrived = 1;
    return 1;
}

// Contacts past the per-contact records cannot be followed.
int CDeviceObject::ContactLimit() const { return std::min<int>(SupportPoints, kMaxContacts); }

void CDeviceObject::HandOnCalib(tagPointInfo* point) {
    if (m_pReceiveSink) {
        m_pReceiveSink->Calib(point);
    } else {
        ProcessCalib(point);
    }
}

void CDeviceObject::HandOnPoint(tagPointInfo* point) {
    if (m_pReceiveSink) {
        m_pReceiveSink->Point(point);
    } else {
        ProcessPoint(point);
    }
}

void CDeviceObject::ParsePointPacket(const uint8_t* data, int count) {
    DBGPRINT(LOG_DATA, "Entering ParsePointPacket");
    if (count <= 0) return;
    const uint8_t id = data[0];
    if (id == 0x04 && m_SeriesCode == kSeries11) {
        ParseSeries11Report(data, count);
    } else if (id == 0x06) {
        ParseParallelReport(data, count);
    } else if (id == 0x01 || id == 0x02 || id == 0x04) {
        ParseSingleReport(data, count);
    } else if (id & kSerialPointFlag) {
        ParseSerialPoint(data, count);
    }
}

void CDeviceObject::ParseSeries11Report(const uint8_t* data, int count) {
    if (count < kSeries11Size) return;
    const int shift = ShiftOf(m_ResolutionShift[2]);
    const int contacts = count >= kSeries11PairSize && data[17] == 2 ? 2 : 1;
    for (int i = 0; i < contacts; ++i) {
        const uint8_t* c = data + 1 + i * 8;  // touching, 2 spare, id, X, Y
        tagPointInfo point{c[3], c[0] & kPointTouching, Word(c, 4) >> shift, Word(c, 6) >> shift, 0};
        DBGPRINT(LOG_DATA, "0x04 specail: ID=%d, X=%d, Y=%d, State=%d", point.id, point.x, point.y, point.state);
        if (point.id >= kMaxContacts) continue;
        HandOnPoint(&point);
    }
}

void CDeviceObject::ParseParallelReport(const uint8_t* data, int count) {
    if (count < kParallelSize) return;
    const int announced = data[1];
    if (NumsofContacts <= 0) {
        if (announced < 1 || announced > ContactLimit()) {
            DBGPRINT(LOG_DATA, "NumsofContacts mismatch, skip packet");
            return;
        }
        NumsofContacts = announced;
        m_ContactsHandedOn = 0;
    } else if (announced != 0) {
        NumsofContacts = 0;
        m_ContactsHandedOn = 0;
        DBGPRINT(LOG_DATA, "NumsofContacts mismatch, skip packet");
        return;
    }
    const int shift = ShiftOf(m_ResolutionShift[3]);
    for (int i = 0; i < kParallelSlots; ++i) {
        const uint8_t* slot = data + 2 + i * kParallelSlotSize;
        tagPointInfo point{slot[1], slot[0] & kPointTouching, Word(slot, 2) >> shift, Word(slot, 4) >> shift, 0};
        DBGPRINT(LOG_DATA, "0x06: ID=%d, X=%d, Y=%d, State=%d", point.id, point.x, point.y, point.state);
        if (point.id >= ContactLimit()) {
            NumsofContacts = 0;
            m_ContactsHandedOn = 0;
            DBGPRINT(LOG_DATA, "Get error ContactID.");
            return;
        }
        HandOnPoint(&point);
        if (++m_ContactsHandedOn >= NumsofContacts) {
            NumsofContacts = 0;
            m_ContactsHandedOn = 0;
            return;
        }
    }
}

void CDeviceObject::ParseSingleReport(const uint8_t* data, int count) {
    if (count < kMinReportSize) return;
    const int report = data[0];
    const int shift = ShiftOf(m_ResolutionShift[report == 1 ? 0 : report == 2 ? 1 : 2]);
    tagPointInfo point{(data[1] >> 2) & 0x1F, data[1] & kPointTouching, Word(data, 2) >> shift,
                       Word(data, 4) >> shift, 0};
    if (report == 1) {
        DBGPRINT(LOG_DATA, "0x01: ID=%d, X=%d, Y=%d, State=%d", point.id, point.x, point.y, point.state);
    } else if (report == 2) {
        DBGPRINT(LOG_DATA, "0x02: ID=%d, X=%d, Y=%d, State=%d", point.id, point.x, point.y, point.state);
    } else {
        DBGPRINT(LOG_DATA, "0x04: ID=%d, X=%d, Y=%d, State=%d", point.id, point.x, point.y, point.state);
    }
    if (point.id >= kMaxContacts) return;
    if (DevInterface == kDevInterfaceUSB && m_SeriesCode == 0) HandOnCalib(&point);
    HandOnPoint(&point);
}

void CDeviceObject::ParseSerialPoint(const uint8_t* data, int count) {
    if (count < kSerialPointShort) return;
    tagPointInfo point{0, data[0] & kPointTouching, ((data[1] & 0x0F) << 7) | (data[2] & 0x7F),
                       ((data[3] & 0x0F) << 7) | (data[4] & 0x7F), 0};
    if (DevInterface == kDevInterfaceRS232 && m_PortBaudRate == 57600) {
        point.id = (At(data, count, 5) - 0x41) & 0x1F;
    }
    DBGPRINT(LOG_DATA, "0x80: ID=%d, X=%d, Y=%d, State=%d", point.id, point.x, point.y, point.state);
    if (point.id >= kMaxContacts) return;
    HandOnCalib(&point);
    HandOnPoint(&point);
}
