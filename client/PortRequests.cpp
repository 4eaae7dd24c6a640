// The request calls: controller commands the daemon passes through, and daemon commands.
#include <cstring>
#include <initializer_list>

#include "CPort.h"
#include "FrontDebug.h"
#include "PortRequest.h"

namespace {

// Builds the requests a front end sends, and checks and unpacks their replies. A call takes the
// RequestLock, lets BeginRequest clear the shared m_TxBuf and m_ReplyBuf, adds its payload, and
// hands Transact the byte count and a test that the reply must pass. The lock must be held until
// the result has been copied out of m_ReplyBuf. Controller commands carry their own letter as the
// command byte, while daemon commands carry kAPICmdDaemon there and a request character after it.
struct Check {
    uint8_t at;
    uint8_t value;
};

// Appends without a bounds check, so the arrays in tagReplyTest must hold the longest list; in
// these calls that is the five checks of SetDaemonEEPROMData.
void AddCheck(tagReplyTest* test, uint8_t at, uint8_t value) {
    test->at[test->checks] = at;
    test->value[test->checks] = value;
    ++test->checks;
}

// A minLength of 0 puts no demand on the reply's length; the checks alone decide.
tagReplyTest MakeTest(std::initializer_list<Check> checks, int minLength = 0) {
    tagReplyTest test = {};
    for (const Check& check : checks) AddCheck(&test, check.at, check.value);
    test.minLength = minLength;
    return test;
}

// Keeps the low eight bits: 0x134 becomes 0x34 and -1 becomes 0xFF. Callers whose argument may
// exceed a byte have to test the range themselves.
uint8_t Byte(int value) { return static_cast<uint8_t>(value); }

// Daemon replies: header, length, 0, reply character.
tagReplyTest DaemonTest(uint8_t header, char replyChar, int minLength = 0) {
    return MakeTest({{kPktHeader, header}, {kPktCommand, kAPICmdDaemon}, {kPktChar, Byte(replyChar)}}, minLength);
}

// Controller commands: the true in the fourth column has them padded and shifted on USB ports. The
// two EEPROM word requests use the 5 ms pause; an image takes 64 of them, which adds up to 0.32 s
// where 100 ms pauses would make 6.4 s.
const tagRequestSpec kSetLoopback = {"SetLoopback", kPauseLong, kWaitLong, true, nullptr, true};
const tagRequestSpec kGetFWVersion = {"GetFWVersion", kPauseLong, kWaitLong, true, nullptr, true};
const tagRequestSpec kGetModelName = {"GetModelName", kPauseLong, kWaitLong, true, nullptr, true};
const tagRequestSpec kGetTypeName = {"GetTypeName", kPauseLong, kWaitLong, true, "<CPort> nter GetTypeName()", true};
const tagRequestSpec kGetEEPROMData = {"GetEEPROMData", kPauseShort, kWaitLong, true, nullptr, true};
const tagRequestSpec kSetEEPROMData = {"SetEEPROMData", kPauseShort, kWaitLong, true, nullptr, true};
const tagRequestSpec kSetFormat = {"SetFormat", kPauseLong, kWaitLong, true, nullptr, true};
const tagRequestSpec kSetSCAPFilter = {"jni_SetSCAPFilter", kPauseLong, kWaitLong, true, nullptr, false};

// Daemon commands, sent without the USB padding. They wait 1 s for the reply, except GetCalInfo
// with 3 s, and pause 5 ms, except SyncINIData with 100 ms.
const tagRequestSpec kGetCalInfo = {"GetCalInfo", kPauseShort, kWaitLong, false, nullptr, true};
const tagRequestSpec kSetCalInfo = {"SetCalInfo", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kGetLinzInfo = {"GetLinzInfo", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kSetLinzInfo = {"SetLinzInfo", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kGetEdgeInfo = {"GetEdgeInfo", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kSetEdgeInfo = {"SetEdgeInfo", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kGetClickInfo = {"GetClickInfo", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kSetClickInfo = {"SetClickInfo", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kGetHoldInfo = {"GetHoldInfo", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kSetHoldInfo = {"SetHoldInfo", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kGetBranchInfo = {"GetBranchInfo", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kSetBranchInfo = {"SetBranchInfo", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kGetRectInfo = {"GetRectInfo", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kSetRectInfo = {"SetRectInfo", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kGetMouseMode = {"GetMouseMode", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kSetMouseMode = {"SetMouseMode", kPauseShort, kWaitDaemon, false, "Enter SetMouseMode()", true};
const tagRequestSpec kGetBeepInfo = {"GetBeepInfo", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kSetBeepInfo = {"SetBeepInfo", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kGetScreenNo = {"GetScreenNo", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kSyncModuleData = {"SyncModuleData", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kSyncINIData = {"SyncINIData", kPauseLong, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kGetDaemonFWVersion = {"GetDaemonFWVersion", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kGetDaemonModelName = {"GetDaemonModelName", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kGetDaemonTypeName = {"GetDaemonTypeName", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kGetDaemonEEPROMData = {"GetDaemonEEPROMData", kPauseShort, kWaitDaemon, false, nullptr, true};
const tagRequestSpec kSetDaemonEEPROMData = {"SetDaemonEEPROMData", kPauseShort, kWaitDaemon, false, nullptr, true};

constexpr int kBlockBytes = kEEPROMBlockWords * 2;
// The three bytes ahead of the words are the command byte, the request or reply character and the
// block number. With 16 words to a block the length is 3 + 32 = 35.
constexpr int kBlockLength = 3 + kBlockBytes;  // length byte of a block request and of a block reply

// Low byte first whatever the host's byte order: 0x1234 is stored as 34 12.
void PutWordLE(unsigned char* at, unsigned short word) {
    at[0] = static_cast<unsigned char>(word & 0xFF);
    at[1] = static_cast<unsigned char>(word >> 8);
}

// The shift binds tighter than the OR, so 34 12 gives 0x34 | 0x1200 = 0x1234.
unsigned short GetWordLE(const unsigned char* at) { return static_cast<unsigned short>(at[0] | at[1] << 8); }

}  // namespace

// Call it with the RequestLock held and before writing a payload, because it zeroes the whole of
// m_TxBuf.
void CPort::BeginRequest(const tagRequestSpec& request, unsigned char command, unsigned char byte3) {
    if (request.enterLine) {
        FRONTLOG(DBG_COMMAND, "%s", request.enterLine);
    } else {
        FRONTLOG(DBG_COMMAND, "<CPort> Enter %s()", request.name);
    }
    std::memset(m_TxBuf, 0, sizeof m_TxBuf);
    // Without this, bytes of an earlier, longer reply could remain behind a shorter one.
    std::memset(m_ReplyBuf, 0, sizeof m_ReplyBuf);
    m_TxBuf[kPktCommand] = command;
    m_TxBuf[kPktChar] = byte3;
}

void CPort::LogLeave(const tagRequestSpec& request, int result) {
    if (request.leaveWithResult) {
        FRONTLOG(DBG_COMMAND, "<CPort> Leave %s with ret=%d", request.name, result);
    } else {
        FRONTLOG(DBG_COMMAND, "<CPort> Leave %s", request.name);
    }
}

// Copies at most count characters, stopping before a zero byte and within the destination;
// the destination is always terminated.
int CPort::CopyText(int from, int count, char* text, int size) {
    // The result is the count the reply announced, not the number of characters stored, and it is
    // returned even without a destination. A 10-character name copied into 8 bytes stores 7 and
    // the terminator, yet returns 10.
    if (!text || size <= 0) return count;
    int i = 0;
    for (; i < count && i < size - 1 && from + i < kPortBufferSize && m_ReplyBuf[from + i]; ++i) {
        text[i] = static_cast<char>(m_ReplyBuf[from + i]);
    }
    text[i] = '\0';
    return count;
}

// A failed text call leaves an empty text, never the caller's unterminated bytes.
void CPort::TerminateText(char* text, int size) {
    if (text && size > 0) text[0] = '\0';
}

int CPort::SetLoopback() {
    RequestLock hold(this);
    BeginRequest(kSetLoopback, 'A', 0);
    // The expected reply is the bare command echoed back, hence a length byte of exactly 1.
    const int result = Transact(kSetLoopback, 1, MakeTest({{0, m_CmdHeader}, {1, 1}, {2, 'A'}}));
    LogLeave(kSetLoopback, result);
    return result;
}

int CPort::ControllerText(const tagRequestSpec& request, char query, char* text, int size) {
    RequestLock hold(this);
    BeginRequest(request, Byte(query), 0);
    int result = Transact(request, 1, MakeTest({{0, m_CmdHeader}, {2, Byte(query)}}));
    if (result == 0)
        result = CopyText(3, m_ReplyBuf[kPktLength] - 1, text, size);
    else
        TerminateText(text, size);
    LogLeave(request, result);
    return result;
}

int CPort::GetFWVersion(char* text, int size) { return ControllerText(kGetFWVersion, 'D', text, size); }
int CPort::GetModelName(char* text, int size) { return ControllerText(kGetModelName, 'E', text, size); }
int CPort::GetTypeName(char* text, int size) { return ControllerText(kGetTypeName, 'F', text, size); }

int CPort::GetEEPROMData(unsigned char index, unsigned short* word) {
    RequestLock hold(this);
    BeginRequest(kGetEEPROMData, 'C', index);
    // Two bytes go out, 'C' and the index. The reply's four are 'C', the index, and the word's low
    // and high byte; checking the index keeps a reply for another word from being accepted. On
    // failure *word is left as it was.
    const int result = Transact(kGetEEPROMData, 2, MakeTest({{0, m_CmdHeader}, {1, 4}, {2, 'C'}, {3, index}}));
    if (result == 0) {
        *word = GetWordLE(m_ReplyBuf + 4);
        FRONTLOG(DBG_COMMAND, "<CPort>  GetEEPROMData return value %X", *word);
    }
    LogLeave(kGetEEPROMData, result);
    return result;
}

int CPort::SetEEPROMData(unsigned char index, unsigned short word) {
    RequestLock hold(this);
    BeginRequest(kSetEEPROMData, 'B', index);
    PutWordLE(m_TxBuf + 4, word);
    // The request is 'B', the index and the two bytes of the word. Its confirmation carries a
    // different letter, 'X', and repeats the index but is not checked for the word's value.
    const int result = Transact(kSetEEPROMData, 4, MakeTest({{0, m_CmdHeader}, {2, 'X'}, {3, index}}));
    if (result == 0) FRONTLOG(DBG_COMMAND, "<CPort> SetEEPROMData return ok");
    LogLeave(kSetEEPROMData, result);
    return result;
}

// The argument goes out as its low byte but is compared with the reply as a whole int, so a
// value outside a byte is never confirmed.
int CPort::SetFormat(int format) {
    RequestLock hold(this);
    BeginRequest(kSetFormat, '4', Byte(format));
    tagReplyTest test = MakeTest({{0, m_CmdHeader}, {2, '3'}, {3, Byte(format)}});
    // Byte(format) alone would let 0x104 pass as 4. Demanding a length of the whole buffer makes
    // the test fail for such a value.
    if (format < 0 || format > 0xFF) test.minLength = kPortBufferSize;
    const int result = Transact(kSetFormat, 2, test);
    LogLeave(kSetFormat, result);
    return result;
}

// The reply must repeat the command, the 0x0E and the filter value. As in SetFormat, a value
// outside a byte goes out cut to its low byte but is not reported as confirmed.
int CPort::SetSCAPFilter(int filter) {
    RequestLock hold(this);
    BeginRequest(kSetSCAPFilter, '6', 0x0E);
    m_TxBuf[4] = Byte(filter);
    tagReplyTest test = MakeTest({{0, m_CmdHeader}, {2, '6'}, {3, 0x0E}, {4, Byte(filter)}});
    if (filter < 0 || filter > 0xFF) test.minLength = kPortBufferSize;
    const int result = Transact(kSetSCAPFilter, 3, test);
    LogLeave(kSetSCAPFilter, result);
    return result;
}

// Reads a record as raw bytes, so the caller's structure must have the same layout and size as the
// daemon's. The caller's record is written only after a successful reply.
int CPort::GetRecord(const tagRequestSpec& request, char requestChar, char replyChar, void* record, int size) {
    RequestLock hold(this);
    BeginRequest(request, kAPICmdDaemon, Byte(requestChar));
    // The reply must carry the whole record: a short frame would fill it with zeros.
    const int result = Transact(request, 2, DaemonTest(m_CmdHeader, replyChar, size + 2));
    if (result == 0) {
        std::memcpy(record, m_ReplyBuf + kAPIPayloadOffset, size);
        FRONTLOG(DBG_COMMAND, "<CPort> %s return ok", request.name);
    }
    LogLeave(request, result);
    return result;
}

// The record must fit in m_TxBuf behind the payload offset. The two extra bytes counted are the
// command byte and the request character, so a 16-byte record sends 18.
int CPort::SetRecord(const tagRequestSpec& request, char requestChar, char replyChar, const void* record, int size) {
    RequestLock hold(this);
    BeginRequest(request, kAPICmdDaemon, Byte(requestChar));
    std::memcpy(m_TxBuf + kAPIPayloadOffset, record, size);
    // Only the header, the command byte and the reply character are checked: success does not
    // depend on the reply repeating the record.
    const int result = Transact(request, size + 2, DaemonTest(m_CmdHeader, replyChar));
    if (result == 0) FRONTLOG(DBG_COMMAND, "<CPort> %s return ok", request.name);
    LogLeave(request, result);
    return result;
}

int CPort::GetCalInfo(tagCalInfo* info) {
    return GetRecord(kGetCalInfo, apicmd::GetCalib, apireply::Calib, info, sizeof *info);
}
int CPort::SetCalInfo(tagCalInfo* info) {
    return SetRecord(kSetCalInfo, apicmd::SetCalib, apireply::Calib, info, sizeof *info);
}
int CPort::GetLinzInfo(tagLinzInfo* info) {
    return GetRecord(kGetLinzInfo, apicmd::GetLinz, apireply::Linz, info, sizeof *info);
}
int CPort::SetLinzInfo(tagLinzInfo* info) {
    return SetRecord(kSetLinzInfo, apicmd::SetLinz, apireply::Linz, info, sizeof *info);
}
int CPort::GetEdgeInfo(tagEdgeInfo* info) {
    return GetRecord(kGetEdgeInfo, apicmd::GetEdge, apireply::Edge, info, sizeof *info);
}
int CPort::SetEdgeInfo(tagEdgeInfo* info) {
    return SetRecord(kSetEdgeInfo, apicmd::SetEdge, apireply::Edge, info, sizeof *info);
}
int CPort::GetClickInfo(tagRightClick* info) {
    return GetRecord(kGetClickInfo, apicmd::GetRightClick, apireply::RightClick, info, sizeof *info);
}
int CPort::SetClickInfo(tagRightClick* info) {
    return SetRecord(kSetClickInfo, apicmd::SetRightClick, apireply::RightClick, info, sizeof *info);
}
int CPort::GetHoldInfo(tagHoldInfo* info) {
    return GetRecord(kGetHoldInfo, apicmd::GetHold, apireply::Hold, info, sizeof *info);
}
int CPort::SetHoldInfo(tagHoldInfo* info) {
    return SetRecord(kSetHoldInfo, apicmd::SetHold, apireply::Hold, info, sizeof *info);
}
int CPort::GetBranchInfo(unsigned long* branch) {
    return GetRecord(kGetBranchInfo, apicmd::GetBranch, apireply::Branch, branch, sizeof *branch);
}
int CPort::SetBranchInfo(unsigned long* branch) {
    return SetRecord(kSetBranchInfo, apicmd::SetBranch, apireply::Branch, branch, sizeof *branch);
}
int CPort::GetRectInfo(tagrectinfo* info) {
    return GetRecord(kGetRectInfo, apicmd::GetRect, apireply::Rect, info, sizeof *info);
}
int CPort::SetRectInfo(tagrectinfo* info) {
    return SetRecord(kSetRectInfo, apicmd::SetRect, apireply::Rect, info, sizeof *info);
}
int CPort::GetMouseMode(int* mode) {
    return GetRecord(kGetMouseMode, apicmd::GetReportMode, apireply::ReportMode, mode, kReportModeWireSize);
}
int CPort::SetMouseMode(int* mode) {
    return SetRecord(kSetMouseMode, apicmd::SetReportMode, apireply::ReportMode, mode, kReportModeWireSize);
}
int CPort::GetBeepInfo(tagBeepInfo* info) {
    return GetRecord(kGetBeepInfo, apicmd::GetBeep, apireply::Beep, info, sizeof *info);
}
int CPort::SetBeepInfo(tagBeepInfo* info) {
    return SetRecord(kSetBeepInfo, apicmd::SetBeep, apireply::Beep, info, sizeof *info);
}

// For requests without a payload whose reply has one exact length. It does not log the leave line,
// because the caller may still change the result, and it leaves the reply in m_ReplyBuf for a
// caller that holds the lock.
int CPort::SimpleDaemonCommand(const tagRequestSpec& request, char requestChar, char replyChar, int replyLength) {
    RequestLock hold(this);
    BeginRequest(request, kAPICmdDaemon, Byte(requestChar));
    tagReplyTest test = DaemonTest(m_CmdHeader, replyChar);
    AddCheck(&test, kPktLength, Byte(replyLength));
    const int result = Transact(request, 2, test);
    if (result == 0) FRONTLOG(DBG_COMMAND, "<CPort> %s return ok", request.name);
    return result;
}

int CPort::GetScreenNo() {
    // SimpleDaemonCommand takes the lock again, so it must allow nesting in one thread. Holding it
    // here keeps another request from replacing m_ReplyBuf before the screen number is read.
    RequestLock hold(this);
    int result = SimpleDaemonCommand(kGetScreenNo, apicmd::GetScreenNo, apireply::ScreenNo, 3);
    // The length of 3 covers the command byte, the reply character and this one byte. Success
    // therefore returns the screen number, 0 to 255, in place of the 0.
    if (result == 0) result = m_ReplyBuf[kAPIPayloadOffset];
    LogLeave(kGetScreenNo, result);
    return result;
}

int CPort::SyncModuleData() {
    RequestLock hold(this);
    // A reply length of 2 is the command byte and the reply character alone: the daemon only
    // acknowledges.
    const int result = SimpleDaemonCommand(kSyncModuleData, apicmd::SyncData, apireply::Sync, 2);
    LogLeave(kSyncModuleData, result);
    return result;
}

int CPort::SyncINIData() {
    RequestLock hold(this);
    const int result = SimpleDaemonCommand(kSyncINIData, apicmd::SyncINI, apireply::SyncINI, 2);
    LogLeave(kSyncINIData, result);
    return result;
}

int CPort::DaemonText(const tagRequestSpec& request, char requestChar, char replyChar, char* text, int size) {
    RequestLock hold(this);
    BeginRequest(request, kAPICmdDaemon, Byte(requestChar));
    int result = Transact(request, 2, DaemonTest(m_CmdHeader, replyChar, 2));
    if (result == 0)
        result = CopyText(kAPIPayloadOffset, m_ReplyBuf[kPktLength] - 2, text, size);
    else
        TerminateText(text, size);
    LogLeave(request, result);
    return result;
}

int CPort::GetDaemonFWVersion(char* text, int size) {
    return DaemonText(kGetDaemonFWVersion, apicmd::GetFWVersion, apireply::FWVersion, text, size);
}
int CPort::GetDaemonModelName(char* text, int size) {
    return DaemonText(kGetDaemonModelName, apicmd::GetModelName, apireply::ModelName, text, size);
}
int CPort::GetDaemonTypeName(char* text, int size) {
    return DaemonText(kGetDaemonTypeName, apicmd::GetTypeName, apireply::TypeName, text, size);
}

int CPort::GetDaemonEEPROMData(unsigned char block, unsigned short* words) {
    RequestLock hold(this);
    BeginRequest(kGetDaemonEEPROMData, kAPICmdDaemon, Byte(apicmd::GetEEPROMBlock));
    m_TxBuf[kAPIPayloadOffset] = block;
    tagReplyTest test = DaemonTest(m_CmdHeader, apireply::GetEEPROMBlock, kBlockLength);
    // The block number must match too, or the words of another block could end up in this part of
    // the image.
    AddCheck(&test, kAPIPayloadOffset, block);
    const int result = Transact(kGetDaemonEEPROMData, 3, test);
    if (result == 0) {
        for (int i = 0; i < kEEPROMBlockWords; ++i) {
            // The words start one byte after the block number: word 0 at payload offset + 1, word
            // 1 at + 3. They are decoded only after the test has required a full block.
            words[i] = GetWordLE(m_ReplyBuf + kAPIPayloadOffset + 1 + 2 * i);
            FRONTLOG(DBG_COMMAND, "<CPort> GetEEPROMData return value[%d]:%X", block * kEEPROMBlockWords + i, words[i]);
        }
    }
    LogLeave(kGetDaemonEEPROMData, result);
    return result;
}

int CPort::SetDaemonEEPROMData(unsigned char block, unsigned short* words) {
    RequestLock hold(this);
    BeginRequest(kSetDaemonEEPROMData, kAPICmdDaemon, Byte(apicmd::SetEEPROMBlock));
    m_TxBuf[kAPIPayloadOffset] = block;
    for (int i = 0; i < kEEPROMBlockWords; ++i) PutWordLE(m_TxBuf + kAPIPayloadOffset + 1 + 2 * i, words[i]);
    tagReplyTest test = DaemonTest(m_CmdHeader, apireply::SetEEPROMBlock);
    // The acknowledgement is exactly the command byte, the reply character and the block number. A
    // reply that also carried words would fail here.
    AddCheck(&test, kPktLength, 3);
    AddCheck(&test, kAPIPayloadOffset, block);
    const int result = Transact(kSetDaemonEEPROMData, kBlockLength, test);
    if (result == 0) FRONTLOG(DBG_COMMAND, "<CPort> SetDaemonEEPROMData return ok");
    LogLeave(kSetDaemonEEPROMData, result);
    return result;
}
