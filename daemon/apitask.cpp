// The daemon command set. Replies go to the daemon-to-application ring whole or not at all;
// set requests of a record are taken only with exactly the record's length.
#include "apitask.h"

#include <cstring>
#include <type_traits>
#include <utility>

#include "DebugPrint.h"
#include "device.h"
#include "deviceShm.h"

namespace {

constexpr int kBlockReplyLength = 3;                // the block number after the head
constexpr int kBlockBytes = kEEPROMBlockWords * 2;  // 32

// Record size + 2 (command byte and character) is the only length a set request may have.
bool HasRecordLength(const tagPacketInfo* packet, size_t size) {
    return packet->ExpectedLength == static_cast<int32_t>(size + 2);
}

void SendRecord(CDeviceObject* device, char reply, const void* record, size_t size) {
    if (SendPacketHeader(device, static_cast<unsigned char>(reply), static_cast<unsigned char>(size))) {
        device->WriteDataToAppShm(record, static_cast<int>(size));
    }
}

// Copies the request's payload into the record when the length is right; logs the failure
// line otherwise.
bool TakeRecord(const tagPacketInfo* packet, void* record, size_t size, const char* failure) {
    if (!HasRecordLength(packet, size)) {
        DBGPRINT(LOG_APP, "%s", failure);
        return false;
    }
    std::memcpy(record, packet->data + kAPIPayloadOffset, size);
    return true;
}

// A reply without payload, or with the one byte 'F' and the EEPROM blocks carry.
void SendShortReply(CDeviceObject* device, char reply, const uint8_t* payload, int size) {
    uint8_t head[kAPIPayloadOffset + 1] = {device->m_Rings.PacketInfo.RequestHeader, static_cast<uint8_t>(size + 2),
                                           kAPICmdDaemon, static_cast<uint8_t>(reply), 0};
    if (size > 0) head[kAPIPayloadOffset] = payload[0];
    device->WriteDataToAppShm(head, kAPIPayloadOffset + size);
}

void SendText(CDeviceObject* device, char reply, const char* text) {
    const size_t n = strnlen(text, kReplyTextMax);
    if (SendPacketHeader(device, static_cast<unsigned char>(reply), static_cast<unsigned char>(n)) && n > 0) {
        device->WriteDataToAppShm(text, static_cast<int>(n));
    }
}

// A block of four holds words 16 * block to 16 * block + 15; anything above 3 is no block.
bool BlockNumber(const tagPacketInfo* packet, uint8_t* block) {
    *block = packet->data[kAPIPayloadOffset];
    return *block < kEEPROMBlocks;
}

// The records a front end sets and reads whole: the set command, the get command, the reply
// character, where the record lives and its size on the wire (its own size).
struct tagRecordCommand {
    char set;
    char get;
    char reply;
    void* (*record)(CDeviceObject*);
    size_t size;
};

template <auto member>
tagRecordCommand RecordCommand(char set, char get, char reply) {
    using Record = std::remove_reference_t<decltype(std::declval<CDeviceObject&>().*member)>;
    return {set, get, reply, [](CDeviceObject* d) -> void* { return &(d->*member); }, sizeof(Record)};
}

const tagRecordCommand kRecordCommands[] = {
    RecordCommand<&CDeviceObject::m_CalInfo>(apicmd::SetCalib, apicmd::GetCalib, apireply::Calib),
    RecordCommand<&CDeviceObject::m_LinzInfo>(apicmd::SetLinz, apicmd::GetLinz, apireply::Linz),
    RecordCommand<&CDeviceObject::m_EdgeInfo>(apicmd::SetEdge, apicmd::GetEdge, apireply::Edge),
    RecordCommand<&CDeviceObject::m_RightClick>(apicmd::SetRightClick, apicmd::GetRightClick, apireply::RightClick),
    RecordCommand<&CDeviceObject::m_HoldInfo>(apicmd::SetHold, apicmd::GetHold, apireply::Hold),
    RecordCommand<&CDeviceObject::m_BranchValue>(apicmd::SetBranch, apicmd::GetBranch, apireply::Branch),
    RecordCommand<&CDeviceObject::m_RectInfo>(apicmd::SetRect, apicmd::GetRect, apireply::Rect),
    RecordCommand<&CDeviceObject::m_BeepInfo>(apicmd::SetBeep, apicmd::GetBeep, apireply::Beep),
};

// The row of a set or a get command; only the handlers of the table's commands ask.
const tagRecordCommand& RowOf(char command) {
    for (const tagRecordCommand& row : kRecordCommands) {
        if (row.set == command || row.get == command) return row;
    }
    return kRecordCommands[0];
}

// The get handlers' reply: the stored record whole.
void SendRecordOf(CDeviceObject* device, char command) {
    const tagRecordCommand& row = RowOf(command);
    SendRecord(device, row.reply, row.record(device), row.size);
}

// The set handlers' first step: the request's payload into the record, or the failure line.
bool TakeRecordOf(CDeviceObject* device, const tagPacketInfo* packet, char command, const char* failure) {
    const tagRecordCommand& row = RowOf(command);
    return TakeRecord(packet, row.record(device), row.size, failure);
}

// A set request: the record taken, then the get handler's reply with what was stored.
void SetThenGet(CDeviceObject* device, tagPacketInfo* packet, char command, const char* failure,
                void (*get)(CDeviceObject*, tagPacketInfo*)) {
    if (TakeRecordOf(device, packet, command, failure)) get(device, packet);
}

}  // namespace

int SendPacketHeader(CDeviceObject* device, unsigned char reply, unsigned char length) {
    const uint8_t head[kAPIPayloadOffset] = {device->m_Rings.PacketInfo.RequestHeader, static_cast<uint8_t>(length + 2),
                                             kAPICmdDaemon, reply};
    return device->WriteAppShmHead(head, kAPIPayloadOffset, length) == kAPIPayloadOffset ? 1 : 0;
}

void DispatchAPICmd(CDeviceObject* device, tagPacketInfo* packet) {
    if (packet->data[kPktCommand] != kAPICmdDaemon) return;
    using namespace apicmd;
    switch (static_cast<char>(packet->data[kPktChar])) {
        case GetVersion: OnGetVersion(device, packet); break;
        case SetCalib: OnSetCalInfo(device, packet); break;
        case GetCalib: OnGetCalInfo(device, packet); break;
        case SetLinz: OnSetLinzInfo(device, packet); break;
        case GetLinz: OnGetLinzInfo(device, packet); break;
        case SetEdge: OnSetEdgeInfo(device, packet); break;
        case GetEdge: OnGetEdgeInfo(device, packet); break;
        case SetRightClick: OnSetRClickInfo(device, packet); break;
        case GetRightClick: OnGetRClickInfo(device, packet); break;
        case SetHold: OnSetHoldInfo(device, packet); break;
        case GetHold: OnGetHoldInfo(device, packet); break;
        case SetBranch: OnSetBranchInfo(device, packet); break;
        case GetBranch: OnGetBranchInfo(device, packet); break;
        case SetRect: OnSetRectInfo(device, packet); break;
        case GetRect: OnGetRectInfo(device, packet); break;
        case SyncData: OnSyncData(device, packet); break;
        case SetReportMode: OnSetReportMode(device, packet); break;
        case GetReportMode: OnGetReportMode(device, packet); break;
        case GetScreenNo: OnGetScreenNo(device, packet); break;
        case SetBeep: OnSetBeepInfo(device, packet); break;
        case GetBeep: OnGetBeepInfo(device, packet); break;
        case GetFWVersion: OnGetFWVersion(device, packet); break;
        case GetModelName: OnGetModelName(device, packet); break;
        case GetTypeName: OnGetTypeName(device, packet); break;
        case SetEEPROMBlock: OnSetEEPROM(device, packet); break;
        case GetEEPROMBlock: OnGetEEPROM(device, packet); break;
        case SyncINI: OnSyncINIData(device, packet); break;
        default: break;  // no handler, no reply
    }
}

void OnGetVersion(CDeviceObject* device, tagPacketInfo*) {
    DBGPRINT(LOG_APP, "OnGetVersion() is called.");
    char version[kVersionReplyBytes] = {};
    std::memcpy(version, kDaemonVersion, sizeof(kDaemonVersion));
    SendRecord(device, apireply::Version, version, sizeof(version));
}

void OnSetCalInfo(CDeviceObject* device, tagPacketInfo* packet) {
    DBGPRINT(LOG_APP, "OnSetCalInfo() is called.");
    if (!TakeRecordOf(device, packet, apicmd::SetCalib, "OnSetCalInfo(): Failed, due to incorrect size")) return;
    const tagCalInfo& cal = device->m_CalInfo;
    DBGPRINT(LOG_APP, "LL = (%d,%d)", cal.LLX, cal.LLY);
    DBGPRINT(LOG_APP, "LR = (%d,%d)", cal.LRX, cal.LRY);
    DBGPRINT(LOG_APP, "UL = (%d,%d)", cal.ULX, cal.ULY);
    DBGPRINT(LOG_APP, "UR = (%d,%d)", cal.URX, cal.URY);
    OnGetCalInfo(device, packet);
}

void OnGetCalInfo(CDeviceObject* device, tagPacketInfo*) {
    DBGPRINT(LOG_APP, "OnGetCalInfo() is called.");
    SendRecordOf(device, apicmd::GetCalib);
}

void OnSetLinzInfo(CDeviceObject* device, tagPacketInfo* packet) {
    DBGPRINT(LOG_APP, "OnSetLinzInfo() is called.");
    if (!TakeRecordOf(device, packet, apicmd::SetLinz, "OnSetLinzInfo(): Failed, due to incorrect size")) return;
    device->m_LinzEnable = 1;
    OnGetLinzInfo(device, packet);
}

void OnGetLinzInfo(CDeviceObject* device, tagPacketInfo*) {
    DBGPRINT(LOG_APP, "OnGetLinzInfo() is called.");
    SendRecordOf(device, apicmd::GetLinz);
}

void OnSetEdgeInfo(CDeviceObject* device, tagPacketInfo* packet) {
    DBGPRINT(LOG_APP, "OnSetEdgeInfo() is called.");
    SetThenGet(device, packet, apicmd::SetEdge, "OnSetEdgeInfo(): Failed, due to incorrect size", OnGetEdgeInfo);
}

void OnGetEdgeInfo(CDeviceObject* device, tagPacketInfo*) {
    DBGPRINT(LOG_APP, "OnGetEdgeInfo() is called");
    const tagEdgeInfo& edge = device->m_EdgeInfo;
    DBGPRINT(LOG_APP, "left = %d, right = %d", edge.EdgeLeft, edge.EdgeRight);
    DBGPRINT(LOG_APP, "top = %d, bottom = %d", edge.EdgeTop, edge.EdgeBottom);
    DBGPRINT(LOG_APP, "enabled = %d", edge.EdgeCompensate);
    SendRecordOf(device, apicmd::GetEdge);
}

void OnSetRClickInfo(CDeviceObject* device, tagPacketInfo* packet) {
    DBGPRINT(LOG_APP, "OnSetRClick() is called.");
    SetThenGet(device, packet, apicmd::SetRightClick, "OnSetRClickInfo(): Failed, due to incorrect size",
               OnGetRClickInfo);
}

void OnGetRClickInfo(CDeviceObject* device, tagPacketInfo*) {
    DBGPRINT(LOG_APP, "OnGetRClickInfo() is called.");
    SendRecordOf(device, apicmd::GetRightClick);
}

void OnSetHoldInfo(CDeviceObject* device, tagPacketInfo* packet) {
    DBGPRINT(LOG_APP, "OnSetHoldInfo() is called.");
    SetThenGet(device, packet, apicmd::SetHold, "OnSetHoldInfo(): Failed, due to incorrect size", OnGetHoldInfo);
}

void OnGetHoldInfo(CDeviceObject* device, tagPacketInfo*) {
    DBGPRINT(LOG_APP, "OnGetHoldInfo() is called.");
    SendRecordOf(device, apicmd::GetHold);
}

// The width of a long: a front end of the other word size is refused.
void OnSetBranchInfo(CDeviceObject* device, tagPacketInfo* packet) {
    SetThenGet(device, packet, apicmd::SetBranch, "OnSetBranchInfo(): Failed, due to incorrect size", OnGetBranchInfo);
}

void OnGetBranchInfo(CDeviceObject* device, tagPacketInfo*) {
    DBGPRINT(LOG_APP, "OnGetBranchInfo() is called.");
    SendRecordOf(device, apicmd::GetBranch);
}

void OnSetRectInfo(CDeviceObject* device, tagPacketInfo* packet) {
    DBGPRINT(LOG_APP, "OnSetRectInfo() is called.");
    SetThenGet(device, packet, apicmd::SetRect, "OnSetRectInfo(): Failed, due to incorrect size", OnGetRectInfo);
}

void OnGetRectInfo(CDeviceObject* device, tagPacketInfo*) {
    DBGPRINT(LOG_APP, "OnGetrectInfo() is called.");
    SendRecordOf(device, apicmd::GetRect);
}

// The controllers whose calibration the daemon applies itself take it from the image; for all
// others the daemon applies none and the records stay as they are.
// The reply says that the file was written: without it the front end's call times out and
// reports the failure, as for a refused set request.
void OnSyncData(CDeviceObject* device, tagPacketInfo*) {
    DBGPRINT(LOG_APP, "OnSyncData() is called.");
    const bool ownCalibration = (device->DevInterface == kDevInterfaceUSB && device->m_Controller.SeriesCode == 0) ||
                                (device->DevInterface == kDevInterfaceRS232 && device->m_Controller.SeriesCode <= 6);
    if (ownCalibration) {
        ConvertEEPROM2CalibInfo(device);
        device->m_bCalibValid = 1;
    } else {
        device->m_bCalibValid = 0;
    }
    // Logs and skips when the controller has no settings block; the calibration stays in effect.
    if (SaveAllCtrlParam(device) == 1) SendShortReply(device, apireply::Sync, nullptr, 0);
}

void OnSetReportMode(CDeviceObject* device, tagPacketInfo* packet) {
    DBGPRINT(LOG_APP, "OnSetReportMode() is called.");
    uint32_t mode = 0;
    if (!TakeRecord(packet, &mode, kReportModeWireSize, "OnSetReportMode(): Failed, due to incorrect size ")) return;
    device->ReportMode = static_cast<uint8_t>(mode & 0xFFu);
    OnGetReportMode(device, packet);
}

void OnGetReportMode(CDeviceObject* device, tagPacketInfo*) {
    DBGPRINT(LOG_APP, "OnGetReportMode() is called.");
    const uint8_t mode[kReportModeWireSize] = {device->ReportMode, 0, 0, 0};
    SendRecord(device, apireply::ReportMode, mode, sizeof(mode));
}

void OnGetScreenNo(CDeviceObject* device, tagPacketInfo*) {
    DBGPRINT(LOG_APP, "OnGetScreenNo() is called.");
    SendShortReply(device, apireply::ScreenNo, &device->m_ScreenNo, 1);
}

void OnSetBeepInfo(CDeviceObject* device, tagPacketInfo* packet) {
    DBGPRINT(LOG_APP, "OnSetBeepInfo() is called.");
    SetThenGet(device, packet, apicmd::SetBeep, "OnSetBeepInfo(): Failed, due to incorrect size", OnGetBeepInfo);
}

void OnGetBeepInfo(CDeviceObject* device, tagPacketInfo*) {
    DBGPRINT(LOG_APP, "OnGetbeepInfo() is called.");
    SendRecordOf(device, apicmd::GetBeep);
}

void OnGetFWVersion(CDeviceObject* device, tagPacketInfo*) {
    DBGPRINT(LOG_APP, "OnGetFWVersion() is called.");
    SendText(device, apireply::FWVersion, device->m_Controller.FWVersion);
}

void OnGetModelName(CDeviceObject* device, tagPacketInfo*) {
    DBGPRINT(LOG_APP, "OnGetModelName() is called.");
    SendText(device, apireply::ModelName, device->m_Controller.ModelName);
}

void OnGetTypeName(CDeviceObject* device, tagPacketInfo*) {
    DBGPRINT(LOG_APP, "OnGetTypeName() is called.");
    SendText(device, apireply::TypeName, device->m_Controller.TypeName);
}

// The image changes in the daemon only; its sum word comes computed from the front end.
void OnSetEEPROM(CDeviceObject* device, tagPacketInfo* packet) {
    DBGPRINT(LOG_APP, "OnSetEEPROM() is called.");
    uint8_t block = 0;
    if (!BlockNumber(packet, &block)) {
        DBGPRINT(LOG_APP, "Redirect SetEEPROM incorrect Addr = %d", block);
        return;
    }
    const uint8_t* bytes = packet->data + kAPIPayloadOffset + 1;
    for (int i = 0; i < kEEPROMBlockWords; ++i) {
        const int index = block * kEEPROMBlockWords + i;
        device->m_EEPROM.Word[index] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        DBGPRINT(LOG_APP, "OnSetEEPROM Addr = %d, Value = %X", index, device->m_EEPROM.Word[index]);
    }
    SendShortReply(device, apireply::SetEEPROMBlock, &block, 1);
}

void OnGetEEPROM(CDeviceObject* device, tagPacketInfo* packet) {
    DBGPRINT(LOG_APP, "OnGetEEPROM() is called.");
    uint8_t block = 0;
    if (!BlockNumber(packet, &block)) {
        DBGPRINT(LOG_APP, "OnGetEEPROM incorrect Addr = %d", block);
        return;
    }
    const uint8_t head[kAPIPayloadOffset + 1] = {packet->RequestHeader, kBlockBytes + kBlockReplyLength, kAPICmdDaemon,
                                                 apireply::GetEEPROMBlock, block};
    uint8_t words[kBlockBytes];
    for (int i = 0; i < kEEPROMBlockWords; ++i) {
        const uint16_t word = device->m_EEPROM.Word[block * kEEPROMBlockWords + i];
        words[2 * i] = static_cast<uint8_t>(word);
        words[2 * i + 1] = static_cast<uint8_t>(word >> 8);
    }
    if (device->WriteAppShmHead(head, sizeof(head), sizeof(words)) == sizeof(head)) {
        device->WriteDataToAppShm(words, sizeof(words));
    }
    for (int i = 0; i < kEEPROMBlockWords; ++i) {
        const int index = block * kEEPROMBlockWords + i;
        DBGPRINT(LOG_APP, "OnGetEEPROM Addr = %d, Value = %X", index, device->m_EEPROM.Word[index]);
    }
}

void OnSyncINIData(CDeviceObject* device, tagPacketInfo*) {
    DBGPRINT(LOG_APP, "OnSyncINIData() is called.");
    if (device->WriteINIfile() != 0) return;
    // The parameter file keeps some of these settings too and would bring old ones back.
    if (RefreshCtrlParam(device)) SendShortReply(device, apireply::SyncINI, nullptr, 0);
}
