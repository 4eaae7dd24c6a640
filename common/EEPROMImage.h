// The 64-word EEPROM image: a controller's calibration and linearization as the whole system
// exchanges it. Little-endian 16-bit words wherever it is sent or stored.
#ifndef TOVINIX_COMMON_EEPROMIMAGE_H
#define TOVINIX_COMMON_EEPROMIMAGE_H

#include <cstdint>

constexpr int kEEPROMWords = 64;
constexpr int kEEPROMBytes = kEEPROMWords * 2;
constexpr int kEEPROMBlockWords = 16;  // the API moves the image in four blocks
constexpr int kEEPROMBlocks = kEEPROMWords / kEEPROMBlockWords;

namespace eeprom {
constexpr int CalibFirst = 0;  // words 0..7: LL x, LL y, LR x, LR y, UL x, UL y, UR x, UR y
constexpr int CalibWords = 8;
constexpr int LinzFirst = 8;          // words 8..32: grid point k = row * 5 + column
constexpr int LinzWords = 25;         //   low byte signed x delta, high byte signed y delta
constexpr int LinzCornerFirst = 33;   // words 33..40: corners measured for the linearization
constexpr int RightClickIdWord = 57;  // controller EEPROM of series 2: right-click report ID
constexpr int LinzFlagWord = 58;      // bit 0 set by the linearization screens
constexpr int ChecksumWord = 63;      // 0x55 + sum of words 0..62, 16-bit wrap-around
constexpr uint16_t ChecksumSeed = 0x55;
constexpr uint16_t DefaultChecksum = 0x404D;
constexpr uint16_t DefaultCorners[CalibWords] = {102, 102, 1945, 102, 102, 1945, 1945, 1945};

// The tagLinzInfo entry of grid point k (the image is row-major, the record column-major).
constexpr int LinzEntryOfGridPoint(int k) { return (k % 5) * 5 + k / 5; }
}  // namespace eeprom

struct tagEEPROMImage {
    uint16_t Word[kEEPROMWords];
};
static_assert(sizeof(tagEEPROMImage) == kEEPROMBytes, "the EEPROM image is 128 bytes");

// Word 63 for the given words 0..62.
inline uint16_t EEPROMChecksum(const uint16_t* words) {
    uint16_t sum = eeprom::ChecksumSeed;
    for (int i = 0; i < eeprom::ChecksumWord; ++i) sum = static_cast<uint16_t>(sum + words[i]);
    return sum;
}

// The default image: default corners twice, everything else zero, checksum filled in.
inline void EEPROMSetDefault(tagEEPROMImage* image) {
    *image = tagEEPROMImage();
    for (int i = 0; i < eeprom::CalibWords; ++i) {
        image->Word[eeprom::CalibFirst + i] = eeprom::DefaultCorners[i];
        image->Word[eeprom::LinzCornerFirst + i] = eeprom::DefaultCorners[i];
    }
    image->Word[eeprom::ChecksumWord] = EEPROMChecksum(image->Word);
}

#endif
