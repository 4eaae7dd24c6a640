// The serial probe: finds the maker's controllers on serial ports by talking to them (the
// challenge exchange of the firmware, else the IAP query of the boot firmware), at the
// configured rate or at 9600, 19200 and 57600 baud. The port methods belong to CManager
// (manager.h); the reply parser and its state are shared by all probes of the main thread.
#ifndef TOVINIX_DAEMON_SERIALPROBE_H
#define TOVINIX_DAEMON_SERIALPROBE_H

#include <cstdint>

#include "ProbeReply.h"
#include "SerialChallenge.h"

constexpr int kProbeReadSize = 64;
constexpr int kProbeFirstByteMs = 500;  // wait for the first byte of a reply
constexpr long kProbeReadPauseSeconds = 1;
constexpr uint64_t kProbeReplyDeadlineMs = 2000;  // a chatty port cannot hold the scan loop
constexpr long kProbeRatePauseMs = 5;
constexpr int kSerialScanPorts = 10;
constexpr int kProbeRates[] = {9600, 19200, 57600};

extern tagTK_Encription m_Encroption;
extern tagProbeParsing m_Parsing;

// Fills the challenge from the clock and its answer; the command character of the frame.
// The exchange's logic is ProbeReply.h; these use the probe's shared records.
char GenerateChallengeCode(tagTK_Encription* record);
// 0 a good reply frame came within the waits, -1 not.
int WaitDeviceResponse(int fd);
// 1 when these bytes completed a good frame (the rest of them are dropped), 0 otherwise.
int Parse232CmdPacket(unsigned char* data, int count);
// Judges the frame just completed in m_Parsing.
void DispatchCmd();

#endif
