// The front end's side of one controller's rings, for tests: finds the controller in the
// manager table, attaches both rings by the entry's keys, writes requests and reads the packets
// that come back, framed as a front end frames them (bit 7 of byte 1: a 6-byte point packet,
// else byte 1 is the length of what follows). Written from the record layouts alone.
#ifndef TOVINIX_TOOLS_RINGCLIENT_H
#define TOVINIX_TOOLS_RINGCLIENT_H

#include <string>

#include "Hex.h"
#include "LineLog.h"
#include "Script.h"

struct tagPortFIFO;

class RingClient {
public:
    explicit RingClient(LineLog& log) : m_Log(log) {}
    ~RingClient() { Detach(); }
    void AddCommands(Script& script);

private:
    bool Attach(const Words& words, std::string& error);
    bool Send(const Bytes& bytes, std::string& error);
    // One whole packet within ms; false (error set) on time-out.
    bool ReadPacket(int ms, Bytes& packet, std::string& error);
    bool Expect(const Words& words, size_t first, std::string& error);
    bool Poke(const Words& words, std::string& error);
    void TakeAvailable();
    bool Resync(std::string& error);
    bool WaitTaken(int ms, std::string& error);
    void Detach();
    bool Attached(std::string& error) const;

    LineLog& m_Log;
    tagPortFIFO* m_D2A = nullptr;  // daemon to application: we consume
    tagPortFIFO* m_A2D = nullptr;  // application to daemon: we produce
    Bytes m_Pending;               // taken from the ring, not yet framed
};

#endif
