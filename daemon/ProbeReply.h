// The serial probe's side of the challenge exchange: the challenge and its answer from a clock
// value, and the reply parser that judges each frame a port sends while it is probed. The port
// I/O stays with the probe (serialProbe.cpp).
#ifndef TOVINIX_DAEMON_PROBEREPLY_H
#define TOVINIX_DAEMON_PROBEREPLY_H

#include <cstdint>

#include "SerialChallenge.h"

constexpr int kProbeFrameSize = 64;

enum ProbeParseState : uint8_t { kProbeWaitFrame = 0, kProbeInFrame = 1 };

// The reply parser's state; lasts from one read to the next, across the exchanges and rates
// of one port check.
struct tagProbeParsing {
    uint8_t State;
    uint8_t ExpectedLength;  // 0 until the length byte came
    uint8_t Judgement;       // 1 good, 0 not
    uint8_t Count;
    uint8_t Frame[kProbeFrameSize];
};

// Fills the challenge from the clock value millis and its answer; the command character of the
// challenge frame.
char MakeChallenge(tagTK_Encription* record, uint64_t millis);

// Judges the frame just completed in state against the answer expected in record.
void JudgeProbeFrame(tagProbeParsing& state, const tagTK_Encription& record);
// 1 when these bytes completed a good frame (the rest of them are dropped), 0 otherwise; an
// incomplete frame stays in state for the next read.
int ParseProbeReply(tagProbeParsing& state, const tagTK_Encription& record, const unsigned char* data, int count);

#endif
