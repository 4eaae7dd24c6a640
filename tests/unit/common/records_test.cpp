#include <cstring>

#include <gtest/gtest.h>

#include "EEPROMImage.h"
#include "ShareMem.h"
#include "TouchRecords.h"

namespace {

TEST(EEPROMImage, DefaultImageHasTheKnownChecksum) {
    tagEEPROMImage image;
    std::memset(&image, 0xA5, sizeof image);
    EEPROMSetDefault(&image);
    EXPECT_EQ(image.Word[eeprom::ChecksumWord], eeprom::DefaultChecksum);
    EXPECT_EQ(image.Word[0], 102);
    EXPECT_EQ(image.Word[2], 1945);
    EXPECT_EQ(image.Word[40], 1945);
    for (int w = eeprom::LinzFirst; w < eeprom::LinzFirst + eeprom::LinzWords; ++w) EXPECT_EQ(image.Word[w], 0) << w;
    for (int w = 41; w < eeprom::ChecksumWord; ++w) EXPECT_EQ(image.Word[w], 0) << w;
}

TEST(EEPROMImage, ChecksumWrapsAtSixteenBits) {
    tagEEPROMImage image = tagEEPROMImage();
    EXPECT_EQ(EEPROMChecksum(image.Word), 0x55);
    image.Word[0] = 0xFFFF;
    image.Word[62] = 0x0001;
    EXPECT_EQ(EEPROMChecksum(image.Word), 0x55);
    image.Word[63] = 0x1234;  // the checksum word itself takes no part
    EXPECT_EQ(EEPROMChecksum(image.Word), 0x55);
}

TEST(EEPROMImage, GridPointMapsToColumnMajorEntry) {
    const struct { int k, entry; } cases[] = {{0, 0}, {1, 5}, {4, 20}, {5, 1}, {6, 6}, {24, 24}, {23, 19}};
    for (const auto& c : cases) EXPECT_EQ(eeprom::LinzEntryOfGridPoint(c.k), c.entry) << c.k;
}

TEST(Records, ValueInitialisationZeroesAlignmentBytes) {
    tagBeepInfo beep;
    std::memset(&beep, 0xFF, sizeof beep);
    beep = tagBeepInfo();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&beep);
    for (size_t i = 0; i < sizeof beep; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST(ShareMem, CheckWordWrapsLikeTheStoredField) {
    EXPECT_EQ(ManagerCheckWord(1000), 1000 + kCheckWordOffset);
    EXPECT_EQ(ManagerCheckWord(0x7FFFFFFF), static_cast<int32_t>(0x7FFFFFFFu + 0x13572468u));
}

}  // namespace
