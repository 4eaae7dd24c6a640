// The per-controller byte rings, the API packet and the point packet that cross between the
// daemon and the front ends.
#ifndef TOVINIX_COMMON_PORTFIFO_H
#define TOVINIX_COMMON_PORTFIFO_H

#include <cstddef>
#include <cstdint>

constexpr int kFifoDataSize = 512;
constexpr int kFifoSegmentSize = 524;
constexpr int kFifoShmMode = 0666;
// The application-to-daemon ring's key is the daemon-to-application key plus a pointer's size.
constexpr int kA2DKeyDistance = static_cast<int>(sizeof(void*));

// One ring in one segment. Empty when ReadIndex == WriteIndex; full when
// (WriteIndex + 1) % Size == ReadIndex, so one byte always stays free. The producer stores a
// byte before it advances WriteIndex; the consumer takes a byte before it advances ReadIndex.
struct tagPortFIFO {
    int32_t ReadIndex;   // written by the consumer only
    int32_t WriteIndex;  // written by the producer only
    int32_t Size;        // kFifoDataSize
    uint8_t Data[kFifoDataSize];
};
static_assert(sizeof(tagPortFIFO) == kFifoSegmentSize, "a ring segment is 524 bytes");
static_assert(offsetof(tagPortFIFO, WriteIndex) == 4, "ring layout");
static_assert(offsetof(tagPortFIFO, Size) == 8, "ring layout");
static_assert(offsetof(tagPortFIFO, Data) == 12, "ring layout");

// Command header: first byte of every controller command and reply, API packet and point packet.
constexpr uint8_t kCmdHeaderUSB = 0x03;  // USB report ID 3
constexpr uint8_t kCmdHeaderRS232 = 0x0A;

// API packet: [0] header, [1] length of what follows, [2] command (0: the daemon itself),
// [3] daemon command or reply character, [4..] payload.
constexpr int kAPIPacketMax = 128;
constexpr int kAPIPayloadOffset = 4;
constexpr int kAPIMaxLength = kAPIPacketMax - 2;  // largest length byte that fits
enum APIPacketIndex { kPktHeader = 0, kPktLength = 1, kPktCommand = 2, kPktChar = 3 };
constexpr uint8_t kAPICmdDaemon = 0;

// Daemon command characters (requests) and their reply characters.
namespace apicmd {
constexpr char GetVersion = '0';
constexpr char SetCalib = '1', GetCalib = '2';
constexpr char SetLinz = '3', GetLinz = '4';
constexpr char SetEdge = '5', GetEdge = '6';
constexpr char SetRightClick = '7', GetRightClick = '8';
constexpr char SetHold = '9', GetHold = ';';
constexpr char SetBranch = '=', GetBranch = '<';
constexpr char SetRect = '@', GetRect = '?';
constexpr char SyncData = 'C';
constexpr char SetReportMode = 'D', GetReportMode = 'E';
constexpr char GetScreenNo = 'F';
constexpr char SetBeep = 'G', GetBeep = 'H';
constexpr char GetFWVersion = 'I', GetModelName = 'J', GetTypeName = 'K';
constexpr char SetEEPROMBlock = 'L', GetEEPROMBlock = 'M';
constexpr char SyncINI = 'N';
}  // namespace apicmd

namespace apireply {
constexpr char Version = '0';
constexpr char Calib = '1', Linz = '2', Edge = '3', RightClick = '4', Hold = '5';
constexpr char Branch = '6', Rect = '7', Sync = ';', ReportMode = '<', ScreenNo = '=';
constexpr char Beep = '>', FWVersion = '@', ModelName = 'A', TypeName = 'B';
constexpr char SetEEPROMBlock = 'C', GetEEPROMBlock = 'D', SyncINI = 'E';
}  // namespace apireply

// Point packet: one contact for a front end.
//   [0] header (0x0A serial, else 0x03), [1] 0x80 | id << 2 | touching,
//   [2..3] 2x as little-endian 16 bits, [4..5] 2y the same.
constexpr int kPointPacketSize = 6;
constexpr uint8_t kPointStatusBit = 0x80;
constexpr uint8_t kPointTouchBit = 0x01;
constexpr int kPointIdShift = 2;
constexpr uint8_t kPointIdMask = 0x1F;

#endif
