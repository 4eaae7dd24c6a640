/*
 * Accepts only frames that begin with a reply header, then copies a short reply whole or joins the
 * reports of a long one in the reply buffer. The caller's state and buffer carry the progress from
 * call to call, so both must be the same ones until the reply is done. Continuations are appended
 * in the order they arrive, as no position in them is checked.
 */
#include "ReplyAssembly.h"

#include <algorithm>
#include <cstring>

#include "DebugPrint.h"
#include "ReportDecoder.h"

namespace {

constexpr uint8_t kReplyFirmware = 'D';
constexpr uint8_t kReplyModel = 'E';
constexpr uint8_t kReplyType = 'F';
constexpr int16_t kAnySubCommand = -1;

// A byte of the packet, 0 past its end (the layouts are fixed, the reads are not).
uint8_t At(const uint8_t* data, int count, int index) { return index < count ? data[index] : 0; }

}  // namespace

int AssembleReply(tagReplyAssembly& state, uint8_t (&reply)[kCommandBufSize], const uint8_t* data, int count) {
    DBGPRINT(LOG_HOOK, "MergeCommandPacket CurIndex=%d, RealLen=%d", state.CurIndex, state.RealLen);
    const uint8_t head = At(data, count, 0);
    const uint8_t length = At(data, count, 1);
    const uint8_t command = At(data, count, 2);
    // The state is left as it is here, so a stray frame does not end a long reply under way.
    if (!IsReplyHeader(head)) {
        DBGPRINT(LOG_HOOK, "Error Command Packet");
        return -1;
    }
    const int whole = std::min(count, kCommandBufSize);
    if (head == kCmdHeaderRS232 || length > kLongReplyMaxLen) {
        state = {};
        std::memcpy(reply, data, static_cast<size_t>(whole));
        return whole;
    }
    if (command == kReplyFirmware || command == kReplyModel || command == kReplyType) {
        // The byte at index 3 counts the text after the three leading bytes. With 10 there, total
        // is 13: this report brings 5 bytes, and two continuations of length 5 bring 4 each.
        const int total = At(data, count, 3) + 3;
        if (total > kCommandBufSize) {
            DBGPRINT(LOG_HOOK, "Drop long reply of %d bytes", total);
            state = {};
            return -1;
        }
        std::memset(reply, 0, sizeof(reply));
        const uint8_t first[5] = {head, static_cast<uint8_t>(At(data, count, 3) + 1), command, At(data, count, 4),
                                  At(data, count, 5)};
        std::memcpy(reply, first, std::min<size_t>(length + 1u, sizeof(first)));
        state = tagReplyAssembly{5, total, 1};
        DBGPRINT(LOG_HOOK, "First curIndex=%d, RealLen=%d", state.CurIndex, state.RealLen);
    } else if (state.CurIndex == 0) {
        state = {};
        std::memcpy(reply, data, static_cast<size_t>(whole));
        DBGPRINT(LOG_HOOK, "Normal format");
        return whole;
    } else if (state.CurIndex < state.RealLen) {
        if (command != 0 || state.LongReply != 1 || length < 1) {
            state = {};
            return -1;
        }
        const int room = kCommandBufSize - state.CurIndex;
        // Bounded by the payload announced, the room left and the bytes really read. CurIndex
        // still advances by the announced payload, so bytes that did not come stay 0 from the
        // memset.
        const int take = std::min({length - 1, room, std::max(count - 3, 0)});
        if (take > 0) std::memcpy(reply + state.CurIndex, data + 3, static_cast<size_t>(take));
        state.CurIndex += length - 1;
        DBGPRINT(LOG_HOOK, "2nd CurIndex=%d, RealLen=%d", state.CurIndex, state.RealLen);
    }
    if (state.CurIndex >= state.RealLen) {
        DBGPRINT(LOG_HOOK, "Complete");
        // The last report may carry CurIndex past the end; the announced total is what counts.
        const int done = state.RealLen;
        state = {};
        return done;
    }
    DBGPRINT(LOG_HOOK, "Incomplete");
    return 0;
}

bool ReplyHookMatches(const tagReplyHook& hook, int16_t command, int16_t subCommand) {
    if (hook.Command == 0 || hook.Command != command) return false;
    return hook.SubCommand == kAnySubCommand || hook.SubCommand == subCommand;
}
