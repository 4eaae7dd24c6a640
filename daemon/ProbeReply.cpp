/*
 * Prepares a challenge for a device and picks the reply out of a byte stream. MakeChallenge fills
 * the record, which must be kept until the reply is judged. ParseProbeReply gathers frames across
 * calls in the caller's parsing state, so a frame may arrive split, and JudgeProbeFrame decides on
 * each complete one.
 */
#include "ProbeReply.h"

#include <cstring>

#include "DebugPrint.h"
#include "PortFifo.h"

namespace {

constexpr int kAnswerFirst = 3;  // answer bytes 3..6 of the reply frame
constexpr uint8_t kAnswerMinLength = 5;

void StartFrame(tagProbeParsing& p, uint8_t header) {
    p.State = kProbeInFrame;
    p.Judgement = 0;
    p.ExpectedLength = 0;
    p.Count = 0;
    // Judging reads bytes 2 to 4 even of a 3-byte frame, so bytes left from an earlier frame must
    // not remain.
    std::memset(p.Frame, 0, sizeof(p.Frame));
    p.Frame[p.Count++] = header;
}

}  // namespace

char MakeChallenge(tagTK_Encription* record, uint64_t millis) {
    ChallengeFromClock(record, millis);
    const char command = ChallengeCommand(record);
    AnswerChallenge(command, record);
    return command;
}

void JudgeProbeFrame(tagProbeParsing& state, const tagTK_Encription& record) {
    DBGPRINT(LOG_DATA, "Entering %s", "DispatchCmd");
    const uint8_t* frame = state.Frame;
    state.Judgement = 0;
    switch (frame[2]) {
        case '9':
            DBGPRINT(LOG_DATA, "IAP Support return: Recv Data Butter[3]=%x, Buffer[4]=%x", frame[3], frame[4]);
            if (frame[3] != 0 || frame[4] != 0) {
                state.Judgement = 1;
                DBGPRINT(LOG_SCAN, "Target device is bootloader");
            }
            break;
        case 'A':
            state.Judgement = 1;
            DBGPRINT(LOG_SCAN, "Get 0x41 Cmd");
            break;
        case kChallengeAnswer:
            DBGPRINT(LOG_DATA, "Get Security Code");
            // A length of 5 means 7 bytes in all, just enough to hold answer bytes 3..6.
            if (frame[1] >= kAnswerMinLength &&
                std::memcmp(frame + kAnswerFirst, record.Answer, sizeof(record.Answer)) == 0) {
                state.Judgement = 1;
                DBGPRINT(LOG_SCAN, "Compare correct.");
            }
            break;
        default: break;
    }
}

int ParseProbeReply(tagProbeParsing& p, const tagTK_Encription& record, const unsigned char* data, int count) {
    DBGPRINT(LOG_SCAN, "Entering %s", "Parse232CmdPacket");
    for (int i = 0; i < count; ++i) {
        const uint8_t byte = data[i];
        if (p.State != kProbeInFrame) {
            if (byte == kCmdHeaderRS232) StartFrame(p, byte);  // anything else between frames is dropped
            continue;
        }
        if (p.ExpectedLength == 0) {
            // A length byte of 0 leaves nothing to complete the frame: look for the next header.
            if (byte == 0) {
                p.State = kProbeWaitFrame;
                continue;
            }
            // The length byte does not count the header or itself. The cap keeps Count inside
            // Frame; the rest of a longer frame is then handled as bytes between frames.
            const int length = byte + 2;
            p.ExpectedLength = static_cast<uint8_t>(length < kProbeFrameSize ? length : kProbeFrameSize);
            p.Frame[p.Count++] = byte;
            continue;
        }
        p.Frame[p.Count++] = byte;
        if (p.Count < p.ExpectedLength) continue;
        p.State = kProbeWaitFrame;
        p.ExpectedLength = 0;
        p.Count = 0;
        JudgeProbeFrame(p, record);
        // Stops at the first accepted frame and leaves the rest of data unread.
        if (p.Judgement == 1) return 1;
    }
    return 0;
}
