// Controller replies into the reply buffer: a short reply is taken whole; a long text reply
// (firmware, model, type) comes in reports of at most 4 payload bytes and is assembled until
// its announced length is reached.
#ifndef TOVINIX_DAEMON_REPLYASSEMBLY_H
#define TOVINIX_DAEMON_REPLYASSEMBLY_H

#include <cstdint>

#include "DeviceLimits.h"

constexpr int kLongReplyMaxLen = 4;  // length byte of every report of a long text reply

// The long reply under way: bytes so far, bytes in all, and whether one is under way.
struct tagReplyAssembly {
    int32_t CurIndex;
    int32_t RealLen;
    int32_t LongReply;
};

// Command and reply pair a hook waits for; SubCommand -1 matches any.
struct tagReplyHook {
    int16_t Command;
    int16_t SubCommand;
};

// Returns the length of a whole reply now in reply, 0 while a long reply is incomplete, -1 for
// a frame that is no reply or breaks the long reply under way.
int AssembleReply(tagReplyAssembly& state, uint8_t (&reply)[kCommandBufSize], const uint8_t* data, int count);

// An unregistered hook (command 0) matches nothing.
bool ReplyHookMatches(const tagReplyHook& hook, int16_t command, int16_t subCommand);

#endif
