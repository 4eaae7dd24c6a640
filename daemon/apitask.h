// The daemon commands a front end sends through the rings: dispatch and one handler each.
// All of them run in the controller's device thread.
#ifndef TOVINIX_DAEMON_APITASK_H
#define TOVINIX_DAEMON_APITASK_H

class CDeviceObject;
struct tagPacketInfo;

constexpr int kVersionReplyBytes = 20;  // the version text, zero-filled
constexpr int kReplyTextMax = 63;       // longest text a text reply carries

// Runs the handler of data[3] for a packet with command byte 0; anything else is ignored.
void DispatchAPICmd(CDeviceObject* device, tagPacketInfo* packet);
// The 4-byte reply head: request header, length + 2, 0, reply character. Written only when the
// length bytes that follow fit as well; 1 written, 0 not.
int SendPacketHeader(CDeviceObject* device, unsigned char reply, unsigned char length);

void OnGetVersion(CDeviceObject* device, tagPacketInfo* packet);
void OnSetCalInfo(CDeviceObject* device, tagPacketInfo* packet);
void OnGetCalInfo(CDeviceObject* device, tagPacketInfo* packet);
void OnSetLinzInfo(CDeviceObject* device, tagPacketInfo* packet);
void OnGetLinzInfo(CDeviceObject* device, tagPacketInfo* packet);
void OnSetEdgeInfo(CDeviceObject* device, tagPacketInfo* packet);
void OnGetEdgeInfo(CDeviceObject* device, tagPacketInfo* packet);
void OnSetRClickInfo(CDeviceObject* device, tagPacketInfo* packet);
void OnGetRClickInfo(CDeviceObject* device, tagPacketInfo* packet);
void OnSetHoldInfo(CDeviceObject* device, tagPacketInfo* packet);
void OnGetHoldInfo(CDeviceObject* device, tagPacketInfo* packet);
void OnSetBranchInfo(CDeviceObject* device, tagPacketInfo* packet);
void OnGetBranchInfo(CDeviceObject* device, tagPacketInfo* packet);
void OnSetRectInfo(CDeviceObject* device, tagPacketInfo* packet);
void OnGetRectInfo(CDeviceObject* device, tagPacketInfo* packet);
void OnSyncData(CDeviceObject* device, tagPacketInfo* packet);
void OnSetReportMode(CDeviceObject* device, tagPacketInfo* packet);
void OnGetReportMode(CDeviceObject* device, tagPacketInfo* packet);
void OnGetScreenNo(CDeviceObject* device, tagPacketInfo* packet);
void OnSetBeepInfo(CDeviceObject* device, tagPacketInfo* packet);
void OnGetBeepInfo(CDeviceObject* device, tagPacketInfo* packet);
void OnGetFWVersion(CDeviceObject* device, tagPacketInfo* packet);
void OnGetModelName(CDeviceObject* device, tagPacketInfo* packet);
void OnGetTypeName(CDeviceObject* device, tagPacketInfo* packet);
void OnSetEEPROM(CDeviceObject* device, tagPacketInfo* packet);
void OnGetEEPROM(CDeviceObject* device, tagPacketInfo* packet);
void OnSyncINIData(CDeviceObject* device, tagPacketInfo* packet);

#endif
