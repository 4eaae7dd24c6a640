// The challenge with which the daemon recognises a serial controller running the maker's
// firmware, and the two answers such a controller gives. The daemon's serial probe and the
// simulated controller both use these definitions, so they cannot drift apart.
//
// The exchange: the daemon sends 0x0A, 0x05, C, c0, c1, c2, c3 with challenge bytes c0..c3
// (0..127 each) and command character C ('1' or '2'); the controller answers
// 0x0A, 0x05, '1', a0, a1, a2, a3 with the answer bytes of derivation C.
//
//   challenge from the clock: ci = bits 7i..7i+6 of the millisecond clock value
//   which derivation:         '1' when c0 is even, '2' when c0 is odd
//   derivation '1' (key 1):   ai = ci XOR m_Mask[(c((i+1) mod 4) + i) mod 8]
//   derivation '2' (key 2):   ai = (3 ci + c(3-i) + 0x11 (i+1)) mod 128
//
// Test vectors (challenge -> command, answer), all hexadecimal:
//   clock 0x0000000   -> challenge 00 00 00 00, '1', answer 35 6B 1E 72
//   clock 0x3FF3A6B   -> challenge 6B 74 7C 1F, '2', answer 71 7A 1B 0C
//   key 1 of 10 20 30 40 -> 25 4B 2E 32 (whatever c0 says)
//   key 2 of 10 20 30 40 -> 01 32 63 14
#ifndef TOVINIX_COMMON_SERIALCHALLENGE_H
#define TOVINIX_COMMON_SERIALCHALLENGE_H

#include <cstdint>

// Bytes 0..3 the answer the controller must give, bytes 4..7 the challenge sent.
struct tagTK_Encription {
    uint8_t Answer[4];
    uint8_t Challenge[4];
};
static_assert(sizeof(tagTK_Encription) == 8, "the challenge record is 8 bytes");

constexpr uint8_t kChallengeHeader = 0x0A;
constexpr uint8_t kChallengeLength = 0x05;
constexpr char kChallengeKey1 = '1';
constexpr char kChallengeKey2 = '2';
constexpr char kChallengeAnswer = '1';  // the command character of every answer frame

// The table of key 1; each entry below 128 so that the answers stay 7-bit.
constexpr uint8_t m_Mask[8] = {0x35, 0x6B, 0x1E, 0x72, 0x49, 0x27, 0x5C, 0x03};

inline void ChallengeFromClock(tagTK_Encription* record, uint64_t millis) {
    for (int i = 0; i < 4; ++i) record->Challenge[i] = static_cast<uint8_t>((millis >> (7 * i)) & 0x7F);
}

inline char ChallengeCommand(const tagTK_Encription* record) {
    return (record->Challenge[0] & 1) == 0 ? kChallengeKey1 : kChallengeKey2;
}

inline void GenerateKey1(tagTK_Encription* record) {
    const uint8_t* c = record->Challenge;
    for (int i = 0; i < 4; ++i) record->Answer[i] = static_cast<uint8_t>(c[i] ^ m_Mask[(c[(i + 1) % 4] + i) % 8]);
}

inline void GenerateKey2(tagTK_Encription* record) {
    const uint8_t* c = record->Challenge;
    for (int i = 0; i < 4; ++i) record->Answer[i] = static_cast<uint8_t>((3 * c[i] + c[3 - i] + 0x11 * (i + 1)) % 128);
}

// The controller's side: fills the answer for the challenge already in the record; false
// when the command character names no derivation.
inline bool AnswerChallenge(char command, tagTK_Encription* record) {
    if (command == kChallengeKey1) {
        GenerateKey1(record);
    } else if (command == kChallengeKey2) {
        GenerateKey2(record);
    } else {
        return false;
    }
    return true;
}

#endif
