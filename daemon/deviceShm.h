// The daemon's side of a controller's two rings and the assembly of the API packets a front end
// writes into them.
//
// The ring headers live in memory that every local user may write. The daemon therefore keeps
// the indices it owns (the daemon-to-application write index, the application-to-daemon read
// index) to itself and only publishes them, takes the ring size as the constant it created the
// ring with, and checks every index the other side writes before it uses it.
#ifndef TOVINIX_DAEMON_DEVICESHM_H
#define TOVINIX_DAEMON_DEVICESHM_H

#include <cstdint>

#include "PortFifo.h"

class CDeviceObject;

constexpr int kAppShmPassBytes = 64;    // bytes taken from the application-to-daemon ring a pass
constexpr int kApiMinDaemonLength = 2;  // command byte and command character
// A branch value other than 0 falls back to 0 when no front end was attached this long.
constexpr uint64_t kBranchOrphanMs = 2000;
constexpr uint64_t kAttachCheckMs = 250;
// A packet that got no further byte for this long was left by a front end that died mid-write.
constexpr uint64_t kUnfinishedPacketMs = 500;

// The API packet being assembled.
struct tagPacketInfo {
    uint8_t data[kAPIPacketMax];
    int32_t ExpectedLength;  // the length byte; 0 while it has not been taken
    int32_t Count;           // bytes stored in data
    uint8_t RequestHeader;   // header of the packet being (or last) assembled
    int32_t Assembling;      // 0 waiting for a command header, 1 inside a packet
};

// One side's view of one ring: the segment, the index this side owns and whether the other
// side's index was out of range when last looked at (so that it is logged once).
struct tagRingSide {
    tagPortFIFO* Fifo = nullptr;
    int32_t Own = 0;
    bool BadIndexLogged = false;
};

// A device's side of its two rings (deviceShm.cpp): the segments, the index each side owns,
// the API packet being assembled and the clocks of the front-end checks.
struct tagDeviceRings {
    tagPacketInfo PacketInfo = {};
    void* pAppToDaemonFifo = nullptr;
    void* pDaemonToAppFifo = nullptr;
    int32_t AppToDaemonShmID = -1;
    int32_t DaemonToAppShmID = -1;
    tagRingSide DaemonToAppRing;
    tagRingSide AppToDaemonRing;
    uint64_t FrontEndSeenMs = 0;
    uint64_t AttachCheckMs = 0;
    uint64_t AppByteMs = 0;  // when the last byte of the packet being assembled came
    // What a front end's controller commands left changed until it sets them back itself: the
    // report format away from its normal value, the filter switched on. A front end that goes
    // away without setting them back has them set back by the orphaned-branch fallback.
    bool FormatChanged = false;
    bool FilterChanged = false;
};

// Notes in the rings' record what a pass-through controller command (packet from its header)
// changes in the controller or sets back.
void NoteControllerCommand(tagDeviceRings& rings, const uint8_t* packet, int count);

// True when something besides the daemon is attached to either ring segment (-1: none).
bool FrontEndAttached(int32_t daemonToAppId, int32_t appToDaemonId);

// Writes the header of a new ring (size, read index, write index, in this order) and resets
// the side's own index.
void RingInit(tagRingSide& side);
// Free bytes of the daemon-to-application ring as its producer sees them; -1 when the
// consumer's read index is out of range (the ring then counts as full).
int RingRoom(tagRingSide& producer);
// Stores all count bytes and publishes the write index, or stores nothing; returns count or 0.
int RingPut(tagRingSide& producer, const uint8_t* data, int count);
// Takes up to max bytes and publishes the read index; an out-of-range write index of the
// producer counts as an empty ring.
int RingTake(tagRingSide& consumer, uint8_t* out, int max);

// Feeds the bytes of one pass to the device's packet assembly; runs a complete daemon command.
// 1 when a complete pass-through packet waits in the device's packet record, else 0.
int ParseDataFromAppShm(CDeviceObject* device, char* data, int count);

// "[%02X]" per byte; out must hold 4 * count + 1 characters.
void DumpBytes(const uint8_t* data, int count, char* out);

// The base key of an object's rings: the low 32 bits of its address, never 0 for either ring.
uint32_t RingKeyBase(const void* object);

#endif
