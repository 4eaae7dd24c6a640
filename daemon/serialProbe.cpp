/*
 * Scans serial ports for a controller by writing a challenge, then a query if that gets no good
 * reply, and judging what comes back. Control runs from ScanRS232Device through ProbeSerialPort
 * and CheckRS232Device to VerifyProcedure at one line rate after another. Both exchanges end in
 * WaitDeviceResponse, which feeds the bytes read to the parser. The challenge record and the
 * parser state are globals shared by every port and rate, so probes must run one at a time.
 */
#include "serialProbe.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "DebugPrint.h"
#include "PortFifo.h"
#include "device.h"
#include "manager.h"

// Replies are judged against this record, so the challenge sent last must be the one stored here.
tagTK_Encription m_Encroption = {};
tagProbeParsing m_Parsing = {};

namespace {

constexpr uint8_t kIapQuery[] = {kCmdHeaderRS232, 0x02, '9', 0x02};
// Header, length, command and four challenge bytes.
constexpr int kChallengeFrameSize = 7;

// "[%02X]" for each byte.
void FormatBytes(const uint8_t* data, int count, char* text, size_t size) {
    text[0] = '\0';
    size_t used = 0;
    // Each byte takes four characters, and snprintf needs a fifth for the terminator that the next
    // byte overwrites. 64 bytes therefore fill a buffer of 257 exactly; bytes that do not fit are
    // left out.
    for (int i = 0; i < count && used + 5 <= size; ++i, used += 4) std::snprintf(text + used, 5, "[%02X]", data[i]);
}

// True when fd became readable within millis; a signal in between does not cut the wait short.
bool WaitReadable(int fd, int millis) {
    const uint64_t end = CDeviceObject::GetTimeInMillis() + static_cast<uint64_t>(millis);
    for (;;) {
        const uint64_t now = CDeviceObject::GetTimeInMillis();
        // Returning here keeps the unsigned subtraction below from wrapping and the poll timeout
        // above zero, since a negative one would wait forever.
        if (now >= end) return false;
        pollfd watch{fd, POLLIN, 0};
        int ready = poll(&watch, 1, static_cast<int>(end - now));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// Writes the whole frame in one call; the count written, or -1.
int WriteFrame(int fd, const uint8_t* frame, int size) {
    return static_cast<int>(write(fd, frame, static_cast<size_t>(size)));
}

// Identifies at one rate with the port's own settings put back afterwards.
int IdentifyAtRate(CManager& manager, int fd, int rate) {
    termios saved{};
    const bool set = CDeviceObject::SetTTYBaud(fd, rate, &saved) == 0;
    // The exchange runs even when the rate could not be set. In that case nothing is restored,
    // because the saved settings may not have been filled in.
    const int outcome = manager.VerifyProcedure(fd);
    if (set) tcsetattr(fd, TCSANOW, &saved);
    return outcome;
}

bool Identified(int outcome) { return outcome == kIapFirmware || outcome == kIapBootFirmware; }

}  // namespace

char GenerateChallengeCode(tagTK_Encription* record) { return MakeChallenge(record, CDeviceObject::GetTimeInMillis()); }

void DispatchCmd() { JudgeProbeFrame(m_Parsing, m_Encroption); }

int Parse232CmdPacket(unsigned char* data, int count) { return ParseProbeReply(m_Parsing, m_Encroption, data, count); }

int WaitDeviceResponse(int fd) {
    DBGPRINT(LOG_SCAN, "Entering WaitDeviceResponse");
    const uint64_t start = CDeviceObject::GetTimeInMillis();
    if (!WaitReadable(fd, kProbeFirstByteMs)) {
        DBGPRINT(LOG_SCAN, "%s, fd is not readable", "WaitDeviceResponse");
    } else {
        for (;;) {
            unsigned char data[kProbeReadSize];
            const ssize_t got = read(fd, data, sizeof(data));
            // The port is opened non-blocking, so an empty line gives -1 here instead of hanging.
            // A reply that is still incomplete after the one-second pause with no new bytes
            // therefore counts as no reply.
            if (got <= 0) break;
            if (DebugLevel & LOG_SCAN) {
                char text[kProbeReadSize * 4 + 1];
                FormatBytes(data, static_cast<int>(got), text, sizeof(text));
                DebugPrint(LOG_SCAN, "Read %d bytes from device: %s", static_cast<int>(got), text);
            }
            if (Parse232CmdPacket(data, static_cast<int>(got)) == 1) {
                DBGPRINT(LOG_SCAN, "%s return with 0", "WaitDeviceResponse");
                return 0;
            }
            // The time includes the wait for the first byte. If that comes at 400 ms and data
            // keeps arriving without a good frame, reads follow at about 1400 and 2400 ms, and the
            // last one ends the loop.
            if (CDeviceObject::GetTimeInMillis() - start >= kProbeReplyDeadlineMs) break;
            BusyWait(kProbeReadPauseSeconds, 0);
        }
    }
    DBGPRINT(LOG_SCAN, "%s return with -1", "WaitDeviceResponse");
    return -1;
}

int CManager::SendSecurityCode(int fd, tagTK_Encription* record) {
    DBGPRINT(LOG_SCAN, "Entering %s", "SendSecurityCode");
    // Must come before the frame is built, as it fills the Challenge bytes copied there.
    const char command = GenerateChallengeCode(record);
    const uint8_t frame[kChallengeFrameSize] = {
        kChallengeHeader,     kChallengeLength,     static_cast<uint8_t>(command), record->Challenge[0],
        record->Challenge[1], record->Challenge[2], record->Challenge[3]};
    const int written = WriteFrame(fd, frame, kChallengeFrameSize);
    // A short write counts as a failure, and no reply is waited for.
    if (written == kChallengeFrameSize) {
        if (DebugLevel & LOG_SCAN) {
            char text[kChallengeFrameSize * 4 + 1];
            FormatBytes(frame, kChallengeFrameSize, text, sizeof(text));
            DebugPrint(LOG_SCAN, "Write Security Code success: %s", text);
        }
        if (WaitDeviceResponse(fd) == 0) {
            DBGPRINT(LOG_SCAN, "Confirm it's FW.");
            return 1;
        }
    } else {
        DBGPRINT(LOG_SCAN, "Write Security Code failed ret=%d", written);
    }
    return -1;
}

int CManager::CheckIAPVersion(int fd) {
    DBGPRINT(LOG_SCAN, "Entering %s", "CheckIAPVersion");
    const int written = WriteFrame(fd, kIapQuery, sizeof(kIapQuery));
    if (written == static_cast<int>(sizeof(kIapQuery))) {
        if (WaitDeviceResponse(fd) == 0) {
            DBGPRINT(LOG_SCAN, "Device response match demand. IAP BFW.");
            return kIapBootFirmware;
        }
    } else {
        DBGPRINT(LOG_SCAN, "Write fd failed ret=%d", written);
    }
    return kIapNone;
}

int CManager::VerifyProcedure(int fd) {
    DBGPRINT(LOG_SCAN, "Entering %s", "VerifyProcedure");
    const int outcome = SendSecurityCode(fd, &m_Encroption) == 1 ? kIapFirmware : CheckIAPVersion(fd);
    // Stored for failures too, so the field holds the outcome of the latest attempt.
    // CheckRS232Device stops at the first success, which keeps that value in place.
    m_pParam->ProbeIapType = static_cast<uint8_t>(outcome);
    return outcome;
}

int CManager::CheckRS232Device(const char* path) {
    DBGPRINT(LOG_SCAN, "Entering %s.", "CheckRS232Device");
    // The parser state outlives a port, so it is set back before this port's first bytes arrive.
    m_Parsing.State = kProbeWaitFrame;
    // No controlling terminal: a later hangup of the line must not reach the daemon.
    const int fd = open(path, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        DBGPRINT(LOG_SCAN, "Open port [%s] failed", path);
        return -1;
    }
    int result = -1;
    // A configured rate is the only one tried; there is no fall back to the list.
    if (m_pParam->BaudRate != 0) {
        DBGPRINT(LOG_SCAN, "Set Baudrate to [%d]", m_pParam->BaudRate);
        if (Identified(IdentifyAtRate(*this, fd, m_pParam->BaudRate))) {
            m_pParam->DeviceBaudRate = m_pParam->BaudRate;
            result = 0;
        }
    } else {
        // A silent port costs two 500 ms waits per rate, so about three seconds for the three
        // rates.
        for (int rate : kProbeRates) {
            DBGPRINT(LOG_SCAN, "Baudrate [%d]", rate);
            if (Identified(IdentifyAtRate(*this, fd, rate))) {
                // Kept because the port itself has its earlier settings back by now.
                m_pParam->DeviceBaudRate = rate;
                result = 0;
                break;
            }
            BusyWait(0, kProbeRatePauseMs);
        }
    }
    close(fd);
    return result;
}

// Checks one port that exists: 1 a device was added for it, 0 a device serves it already,
// -1 no controller answered.
int CManager::ProbeSerialPort(const char* path) {
    DBGPRINT(LOG_SCAN, "----  Scan RS232 Path [%s]  ----", path);
    // 0 means a device object already has this path. Checking before the open keeps probe bytes
    // off a port in use.
    if (IsPortObjExisted(path) == 0) {
        DBGPRINT(LOG_SCAN, "RS232 Portpath [%s] is already created", path);
        return 0;
    }
    if (CheckRS232Device(path) != 0) return -1;
    DBGPRINT(LOG_MAIN, "Found a RS232 device at port [%s]", path);
    AddandInitDevice(path, &m_pDeviceHead);
    return 1;
}

void CManager::ScanRS232Device() {
    if (!BelowDeviceLimit()) return;
    m_pParam->ProbeIapType = kIapFirmware;
    if (m_pParam->CustomPathFlags & kCustomSerialPath) {
        const char* path = m_pParam->SerialPath;
        if (!m_pPorts->Exists(path)) {
            ERRPRINT(LOG_INIT, "RS232 custom path [%s] doesn't exist", path);
            return;
        }
        if (ProbeSerialPort(path) == -1) DBGPRINT(LOG_INIT, "failed to check device [%s].", path);
        return;
    }
    for (int n = 0; n < kSerialScanPorts && BelowDeviceLimit(); ++n) {
        char path[kDevicePathSize];
        std::snprintf(path, sizeof(path), "/dev/ttyS%d", n);
        if (!m_pPorts->Exists(path)) continue;
        // One call adds at most one device. If ttyS0 is already served and ttyS2 answers, the scan
        // passes over the first, adds the second and leaves ttyS3 to ttyS9 untouched.
        if (ProbeSerialPort(path) == 1) return;
    }
}
