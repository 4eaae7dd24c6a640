// Framing of the daemon-to-application ring, the assembly of a USB controller's long text
// reply, and the routing of complete frames to the point callback or to the waiting request.
#include <cstdio>
#include <cstring>

#include "CPort.h"
#include "FrontDebug.h"

namespace {

constexpr unsigned char kTextQueries[] = {'D', 'E', 'F'};  // firmware version, model, type
constexpr int kShortUSBFrame = 4;                          // USB frames up to this length byte may be merged
constexpr int kFirstTextPiece = 5;                         // text bytes the first piece brings, with its head

bool IsTextQuery(unsigned char command) { return std::memchr(kTextQueries, command, sizeof kTextQueries) != nullptr; }

// The first report of a controller's long text carries the text's length and up to two of its
// bytes, so its length byte is 2 + min(length, 2). The daemon's own assembled text replies
// (length byte = text length + 1) of up to three bytes would otherwise pass for one.
bool IsFirstTextPiece(const unsigned char* frame) {
    const int carried = frame[3] < 2 ? frame[3] : 2;
    return frame[1] == 2 + carried;
}

void LogFrame(const unsigned char* frame, int length) {
    char line[48 + kPortBufferSize * 4];
    int used = snprintf(line, sizeof line, "<CPort> Enter MergeCommandPacket");
    // MergeCommandPacket logs before it checks the length, so the loop bounds itself: each byte
    // adds four characters, and stopping five short of the end leaves room for one more byte and
    // the terminating zero.
    for (int i = 0; i < length && used < static_cast<int>(sizeof line) - 5; ++i) {
        used += snprintf(line + used, sizeof line - used, "[%02X]", frame[i]);
    }
    DebugPrint(DBG_COMMAND, "%s", line);
}

}  // namespace

// Takes bytes from the ring until one frame is complete and returns its size, or 0 when the ring
// runs dry first. A partial frame then stays in frame and the three counters, so the caller must
// pass the same ones again. Bytes behind a complete frame stay in the ring for the next call.
int CPort::ParseInputAndDispatch(unsigned char* frame, int capacity, int* inFrame, int* expectedLength,
                                 int* byteCount) {
    unsigned char b;
    while (Read(&b, 1) == 1) {
        if (!*inFrame) {
            if (b != m_CmdHeader) continue;  // the rest of a USB report, or noise
            *inFrame = 1;
            *expectedLength = 0;
            *byteCount = 1;
            frame[0] = b;
            continue;
        }
        // An expected length of 0 means that the length byte is still to come. A zero byte here
        // therefore changes nothing, and the byte after it is tried as the length.
        if (*expectedLength == 0) {
            *byteCount = 2;
            // Tested before the size limit because this byte is then a point packet's status, not
            // a length; the packet has a fixed size of 4 + 2 = 6 bytes.
            if (b & kPointStatusBit) {
                *expectedLength = kPointPacketLength;
                frame[1] = b;
            } else if (b > kMaxFrameLength || b + 3 > capacity) {
                // Longer than any reply and than the buffers: wait for the next header.
                *inFrame = 0;
                FRONTLOG(DBG_THREAD, "<CPort> Abandon a frame of Length=%d", b);
                continue;
            } else {
                *expectedLength = b;  // 0 leaves the next byte to be the length
                frame[1] = b;
            }
            FRONTLOG(DBG_THREAD, "<CPort> Receive a Length=%d", *expectedLength);
            continue;
        }
        frame[(*byteCount)++] = b;
        // The length byte counts neither the header nor itself: with a length byte of 3 the frame
        // is complete at 5 bytes, and the zero goes to frame[5].
        if (*byteCount == *expectedLength + 2) {
            const int length = *byteCount;
            frame[length] = 0;
            *inFrame = 0;
            *expectedLength = 0;
            *byteCount = 0;
            return length;
        }
    }
    return 0;
}

// Leaves a complete frame in m_RxBuf and returns its size; 0 means that a long text still lacks
// pieces, -1 that the frame was refused. The merge counters belong to the caller and must be kept
// between calls.
int CPort::MergeCommandPacket(unsigned char* frame, int* mergeIndex, int* mergeTotal, int length, int* merging) {
    if (DbgLevel & DBG_COMMAND) LogFrame(frame, length);
    if (length < 3 || length > kPortBufferSize) return -1;
    const auto reset = [&]() {
        *mergeIndex = 0;
        *mergeTotal = 0;
        *merging = 0;
    };
    // Also ends a merge under way, since the frame overwrites the text gathered so far in m_RxBuf.
    // The rest is zeroed so that no bytes of an earlier frame remain behind it.
    const auto passWhole = [&]() {
        reset();
        std::memcpy(m_RxBuf, frame, length);
        std::memset(m_RxBuf + length, 0, kPortBufferSize - length);
        return length;
    };
    if (frame[0] != kCmdHeaderUSB && frame[0] != kCmdHeaderRS232) {
        FRONTLOG(DBG_COMMAND, "<CPort> Error Packet");
        return -1;
    }
    if (frame[0] == kCmdHeaderRS232) return passWhole();
    if (frame[1] > kShortUSBFrame || (frame[1] & kPointStatusBit)) return passWhole();
    // Tested before the merge state, so a new first piece restarts the assembly even when an
    // earlier text was left incomplete.
    if (IsTextQuery(frame[2]) && IsFirstTextPiece(frame)) {
        const int total = frame[3] + 3;
        if (total > kPortBufferSize) {
            FRONTLOG(DBG_COMMAND, "<CPort> Refuse a text of %d bytes", total);
            reset();
            return -1;
        }
        // Rebuilds the head as if the text had come in one frame: for a text of 10 bytes the
        // length byte becomes 11 and the total 13, which is again length byte + 2.
        const unsigned char head[6] = {
            kCmdHeaderUSB, static_cast<unsigned char>(frame[3] + 1), frame[2], frame[4], frame[5], 0};
        std::memset(m_RxBuf, 0, kPortBufferSize);
        // Copies the three head bytes and the 0 to 2 text bytes carried. For a text of up to 2
        // bytes the total is at most 5, so the index of 5 already completes it below.
        std::memcpy(m_RxBuf, head, frame[1] + 1);
        *mergeIndex = kFirstTextPiece;
        *mergeTotal = total;
        *merging = 1;
    } else if (*mergeIndex == 0) {
        return passWhole();
    } else if (*mergeIndex < *mergeTotal) {
        // A later piece has a zero in the command position and its text from byte 3 on. The text
        // of 10 bytes goes on with pieces of 3, 3 and 2, moving the index from 5 to 8, 11 and 13.
        const int piece = frame[1] - 1;
        if (frame[2] != 0 || !*merging || piece < 0 || *mergeIndex + piece > kPortBufferSize) {
            reset();
            return -1;
        }
        std::memcpy(m_RxBuf + *mergeIndex, frame + 3, piece);
        *mergeIndex += piece;
    }
    if (*mergeIndex < *mergeTotal) return 0;
    const int total = *mergeTotal;
    reset();
    return total;
}

// Here length is the frame's length byte, not its size, because the point status bit is looked for
// in it. Point packets count as hooked without any table entry.
int CPort::CheckHookCmd(short length, short command, short subCommand) {
    if (length & kPointStatusBit) {
        FRONTLOG(DBG_COMMAND, "<CPort> Get Hook Command");
        return 1;
    }
    int found = 0;
    pthread_mutex_lock(&m_CallbackMutex);
    for (const tagHookCmd& hook : m_HookCmd) {
        if (hook.used && hook.command == command && (hook.subCommand == -1 || hook.subCommand == subCommand)) {
            found = 1;
            break;
        }
    }
    pthread_mutex_unlock(&m_CallbackMutex);
    if (found) FRONTLOG(DBG_COMMAND, "<CPort> Get Hook Command");
    return found;
}

void CPort::HandleCallback() {
    FRONTLOG(DBG_COMMAND, "<CPort> Enter HandleCallback()");
    pthread_mutex_lock(&m_CallbackMutex);
    // The callback runs with the mutex held, which is what makes UnRegisterHookCallBack wait for
    // it. It gets m_RxBuf itself, not a copy, so it must take what it needs before returning.
    if (m_pCallback) m_pCallback(m_pUserData, m_RxBuf);
    pthread_mutex_unlock(&m_CallbackMutex);
    FRONTLOG(DBG_COMMAND, "<CPort> Leave HandleCallback()");
}

int CPort::RegisterHookCallBack(void* userData, PortCallback callback) {
    FRONTLOG(DBG_COMMAND, "<CPort> Enter RegisterHookCallBack()");
    // Both pointers change under one lock, so HandleCallback cannot pair a new callback with the
    // old user data.
    pthread_mutex_lock(&m_CallbackMutex);
    m_pUserData = userData;
    m_pCallback = callback;
    pthread_mutex_unlock(&m_CallbackMutex);
    return userData && callback ? 1 : 0;
}

// Once this returns, the callback is not running and will not be called again.
int CPort::UnRegisterHookCallBack() {
    FRONTLOG(DBG_COMMAND, "<CPort> Enter UnRegisterHookCallBack()");
    pthread_mutex_lock(&m_CallbackMutex);
    m_pUserData = nullptr;
    m_pCallback = nullptr;
    pthread_mutex_unlock(&m_CallbackMutex);
    return 1;
}

// Returns 0 when the entry was added, -1 while m_bThreadRunning is 0, and -2 when all 32 slots are
// in use. Duplicates are not looked for: the same pair registered twice takes two slots.
int CPort::RegisterHookCommand(short command, short subCommand) {
    FRONTLOG(DBG_COMMAND, "<CPort> Enter RegisterHookCommand()");
    int result = -1;
    if (m_bThreadRunning) {
        result = -2;
        pthread_mutex_lock(&m_CallbackMutex);
        for (int i = 0; i < kMaxHookCmd; ++i) {
            if (m_HookCmd[i].used) continue;
            m_HookCmd[i].used = 1;
            m_HookCmd[i].command = command;
            m_HookCmd[i].subCommand = subCommand;
            FRONTLOG(DBG_COMMAND, "<CPort> Add new hook command ok #%d.", i + 1);
            result = 0;
            break;
        }
        pthread_mutex_unlock(&m_CallbackMutex);
    }
    FRONTLOG(DBG_COMMAND, "<CPort> Leave RegisterHookCommand with ret=%d", result);
    return result;
}

int CPort::UnregisterHookCommand(short command, short subCommand) {
    FRONTLOG(DBG_COMMAND, "<CPort> Enter UnregisterHookCommand()");
    pthread_mutex_lock(&m_CallbackMutex);
    for (tagHookCmd& hook : m_HookCmd) {
        // The sub-command is compared exactly: -1 is no wildcard here and removes only an entry
        // registered with -1. One entry goes per call, so a pair registered twice must be
        // unregistered twice.
        if (hook.command == command && hook.subCommand == subCommand) {
            hook = tagHookCmd();
            break;
        }
    }
    pthread_mutex_unlock(&m_CallbackMutex);
    FRONTLOG(DBG_COMMAND, "<CPort> Leave UnregisterHookCommand with ret=%d", 0);
    return 0;
}

// Leaves the callback registered, and point packets still reach it, as CheckHookCmd accepts them
// without the table.
int CPort::ClearHookCommand() {
    FRONTLOG(DBG_COMMAND, "<CPort> Enter ClearHookCommand()");
    pthread_mutex_lock(&m_CallbackMutex);
    for (tagHookCmd& hook : m_HookCmd) hook = tagHookCmd();
    pthread_mutex_unlock(&m_CallbackMutex);
    FRONTLOG(DBG_COMMAND, "<CPort> Leave ClearHookCommand");
    return 0;
}
