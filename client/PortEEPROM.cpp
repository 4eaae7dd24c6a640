// The 64-word EEPROM image as a whole: the controller's own, word by word, and the daemon's
// copy, in four blocks. Word 63 is 0x55 plus the 16-bit sum of words 0 to 62.
#include "CPort.h"
#include "FrontDebug.h"

namespace {

// Moves whole EEPROM images between a caller's array and either the controller, one word per
// request, or the daemon, one block per request. Both readers add up the words as they arrive and
// succeed only when the total equals the stored checksum; both writers work the checksum out
// themselves. The first failing request ends the call with -1, so by then an image may be partly
// filled or partly written.
int LeaveImage(const char* name, int result) {
    FRONTLOG(DBG_COMMAND, "<CPort> Leave %s %d", name, result);
    return result;
}

}  // namespace

// Word 63 is compared with the sum but not put into image, so the caller receives words 0 to 62.
// The sum wraps at 16 bits: 0x55 + 0xFFFF gives 0x0054.
int CPort::GetEEPROM(unsigned short* image) {
    FRONTLOG(DBG_COMMAND, "<CPort> Enter GetEEPROM()");
    uint16_t sum = eeprom::ChecksumSeed;
    for (int index = 0; index < eeprom::ChecksumWord; ++index) {
        unsigned short word = 0;
        if (GetEEPROMData(static_cast<unsigned char>(index), &word) != 0) return LeaveImage("GetEEPROM", -1);
        image[index] = word;
        sum = static_cast<uint16_t>(sum + word);
    }
    unsigned short stored = 0;
    if (GetEEPROMData(eeprom::ChecksumWord, &stored) != 0 || stored != sum) return LeaveImage("GetEEPROM", -1);
    return LeaveImage("GetEEPROM", 0);
}

// The caller's image[63] is ignored. The checksum goes out last, once the words it covers have
// been accepted.
int CPort::SetEEPROM(unsigned short* image) {
    FRONTLOG(DBG_COMMAND, "<CPort> Enter SetEEPROM()");
    uint16_t sum = eeprom::ChecksumSeed;
    for (int index = 0; index < eeprom::ChecksumWord; ++index) {
        if (SetEEPROMData(static_cast<unsigned char>(index), image[index]) != 0) return LeaveImage("SetEEPROM", -1);
        sum = static_cast<uint16_t>(sum + image[index]);
    }
    if (SetEEPROMData(eeprom::ChecksumWord, sum) != 0) return LeaveImage("SetEEPROM", -1);
    return LeaveImage("SetEEPROM", 0);
}

int CPort::GetDaemonEEPROM(unsigned short* image) {
    FRONTLOG(DBG_COMMAND, "<CPort> Enter GetDaemonEEPROM()");
    uint16_t sum = eeprom::ChecksumSeed;
    for (int block = 0; block < kEEPROMBlocks; ++block) {
        unsigned short* words = image + block * kEEPROMBlockWords;
        if (GetDaemonEEPROMData(static_cast<unsigned char>(block), words) != 0) {
            return LeaveImage("GetDaemonEEPROM", -1);
        }
        for (int i = 0; i < kEEPROMBlockWords; ++i) {
            const int index = block * kEEPROMBlockWords + i;
            // The last block brings the checksum word as well, which must stay out of its own sum.
            if (index != eeprom::ChecksumWord) sum = static_cast<uint16_t>(sum + words[i]);
            FRONTLOG(DBG_COMMAND, "<CPort> GetDaemonEEPROM [%d]:%X", index, words[i]);
        }
    }
    return LeaveImage("GetDaemonEEPROM", image[eeprom::ChecksumWord] == sum ? 0 : -1);
}

int CPort::SetDaemonEEPROM(unsigned short* image) {
    FRONTLOG(DBG_COMMAND, "<CPort> Enter SetDaemonEEPROM()");
    uint16_t sum = eeprom::ChecksumSeed;
    for (int block = 0; block < kEEPROMBlocks; ++block) {
        unsigned short* words = image + block * kEEPROMBlockWords;
        for (int i = 0; i < kEEPROMBlockWords; ++i) {
            const int index = block * kEEPROMBlockWords + i;
            // Index 63 is the last one reached, so the sum is complete here, and it is in place
            // before its block is sent. This changes the caller's image: with words 0 to 62 zero,
            // word 63 becomes 0x55.
            if (index == eeprom::ChecksumWord) {
                words[i] = sum;
            } else {
                sum = static_cast<uint16_t>(sum + words[i]);
            }
            FRONTLOG(DBG_COMMAND, "<CPort> SetDaemonEEPROM [%d]:%X", index, words[i]);
        }
        if (SetDaemonEEPROMData(static_cast<unsigned char>(block), words) != 0) {
            return LeaveImage("SetDaemonEEPROM", -1);
        }
    }
    return LeaveImage("SetDaemonEEPROM", 0);
}
