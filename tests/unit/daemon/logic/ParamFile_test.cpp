// The parameter file's format over plain records: the image byte for byte, reading it back, the
// checksum, and damaged or short files.
#include "ParamFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FileOfBytes.h"

namespace {

// Checks the parameter file as a byte image: a header, a table of eleven entries, then the blocks
// they point to. Written turns records into such an image and Load reads one over the default
// records, so a block that was not loaded shows its defaults. The layout depends on the size of
// long, the type's width being used for the checksum, the offsets and the bounds. The damage tests
// must call FixCheckSum after changing bytes, or the loader would refuse the whole file.
constexpr bool k64 = sizeof(long) == 8;
// With an 8-byte long the 12 bytes of text are padded to 16 for the checksum, the count stands at
// 24 and the header is filled up to 32. With a 4-byte long these places are 12, 16 and 20.
constexpr size_t kHeader = k64 ? 32 : 20;
constexpr size_t kEntrySize = k64 ? 16 : 8;
constexpr size_t kCheckSumAt = k64 ? 16 : 12;
constexpr size_t kEntriesAt = k64 ? 24 : 16;

// The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended where char is signed,
// which would set the higher bits of the value.
uint64_t LittleEndian(const std::string& bytes, size_t at, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value |= uint64_t(uint8_t(bytes[at + i])) << (8 * i);
    return value;
}
void PutLittleEndian(std::string* bytes, size_t at, size_t width, uint64_t value) {
    for (size_t i = 0; i < width; ++i) (*bytes)[at + i] = char(value >> (8 * i));
}
// Starts at 170 and adds the bytes behind the header as unsigned values. With a 4-byte long the
// sum is cut to 32 bits, the width of the stored field.
uint64_t SumAfterHeader(const std::string& bytes) {
    uint64_t sum = 170;
    for (size_t i = kHeader; i < bytes.size(); ++i) sum += uint8_t(bytes[i]);
    return k64 ? sum : sum & 0xFFFFFFFFu;
}
void FixCheckSum(std::string* bytes) { PutLittleEndian(bytes, kCheckSumAt, sizeof(long), SumAfterHeader(*bytes)); }

// Gives the record's raw memory, so a comparison also covers the members that the fixtures set
// with {}.
template <typename T>
std::string BytesOf(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// Records whose every block differs from the defaults.
tagParamRecords Calibrated() {
    tagParamRecords r{};
    r.CalInfo = tagCalInfo{111, 112, 1901, 113, 114, 1902, 1903, 1904};
    // These corners differ from CalInfo's, so a mix-up of the two blocks would show.
    r.LinzInfo.Corner = tagCalInfo{121, 122, 1911, 123, 124, 1912, 1913, 1914};
    for (int i = 0; i < kLinzPoints; ++i) r.LinzInfo.Delta[i] = tagLinzDelta{int16_t(i - 12), int16_t(3 * i)};
    r.EdgeInfo = tagEdgeInfo{90, 91, 92, 93, 1, {}};
    r.RightClick = tagRightClick{0, {}, 25, 900};
    r.HoldInfo = tagHoldInfo{0, {}, 33};
    r.RectInfo = tagrectinfo{kSplitCustom, 2, {}, 10, 1000, 20, 2000};
    // Word 1 becomes 0x0101 + 7 = 0x0108, the value the damage test looks for.
    for (int i = 0; i < kEEPROMWords; ++i) r.EEPROM.Word[i] = uint16_t(0x0101 * i + 7);
    for (int i = 0; i < kParamSpareSize; ++i) r.SpareBlock[i] = uint8_t(0xA0 + i);
    r.RotationRecord = 0x1234;
    return r;
}

// What a fresh controller holds: the default corners, a default image, all else zero.
tagParamRecords Defaults() {
    tagParamRecords r{};
    memcpy(&r.CalInfo, eeprom::DefaultCorners, sizeof r.CalInfo);
    r.LinzInfo.Corner = r.CalInfo;
    EEPROMSetDefault(&r.EEPROM);
    return r;
}

std::string Written(const tagParamRecords& records) {
    ParamImage image;
    BuildParamImage(records, &image);
    return std::string(image.begin(), image.end());
}

// Loads bytes into the defaults: the result and the records afterwards.
int Load(const std::string& bytes, tagParamRecords* records) {
    *records = Defaults();
    File file = FileOf(bytes);
    // -1 means that the temporary file could not be made, so a test cannot take it for the
    // loader's 0 or 1.
    return file ? LoadParamFile(file.get(), records) : -1;
}

struct Entry {
    int id, size;
    long offset64, offset32;
};
// The first block starts behind the table, at 32 + 11 * 16 = 208, and the next at 208 + 16 = 224.
// After id 7 there is a gap, because its size counts three longs and a fourth follows: 528 + 24 +
// 8 = 560. No entry has id 8.
const Entry kTable[] = {{0, 16, 208, 108}, {1, 116, 224, 124}, {2, 20, 340, 240}, {3, 12, 360, 260},
                        {4, 8, 372, 272},  {5, 128, 380, 280}, {6, 20, 508, 408}, {7, k64 ? 24 : 12, 528, 428},
                        {9, 12, 560, 444}, {10, 2, 572, 456},  {0, 0, 0, 0}};

TEST(ParamImage, LayoutSizeOffsetsAndCheckSum) {
    const tagParamRecords records = Calibrated();
    const std::string file = Written(records);
    ASSERT_EQ(file.size(), k64 ? 574u : 458u);
    // The length is passed so that the closing zero byte is compared too.
    EXPECT_EQ(file.substr(0, 12), std::string("Vexilo Inc.\0", 12));
    EXPECT_EQ(LittleEndian(file, kCheckSumAt, sizeof(long)), SumAfterHeader(file));
    // The count includes the all-zero entry that ends the table.
    EXPECT_EQ(LittleEndian(file, kEntriesAt, 2), 11u);
    const std::vector<size_t> zeros =
        k64 ? std::vector<size_t>{12, 13, 14, 15, 26, 27, 28, 29, 30, 31} : std::vector<size_t>{18, 19};
    for (size_t at : zeros) EXPECT_EQ(file[at], 0) << "header byte " << at;
    for (size_t i = 0; i < 11; ++i) {
        const size_t at = kHeader + i * kEntrySize;
        EXPECT_EQ(LittleEndian(file, at, 2), uint64_t(kTable[i].id)) << "entry " << i;
        EXPECT_EQ(LittleEndian(file, at + 2, 2), uint64_t(kTable[i].size)) << "entry " << i;
        // The offset is the last field of an entry, so it is found from the entry's end for both
        // sizes of long.
        EXPECT_EQ(LittleEndian(file, at + kEntrySize - sizeof(long), sizeof(long)),
                  uint64_t(k64 ? kTable[i].offset64 : kTable[i].offset32))
            << "entry " << i;
        if (k64) {
            EXPECT_EQ(LittleEndian(file, at + 4, 4), 0u) << "entry " << i;
        }
    }
    // Takes the index in kTable and not the id: block(8) is the entry with id 9.
    auto block = [&](int i) {
        return file.substr(size_t(k64 ? kTable[i].offset64 : kTable[i].offset32), size_t(kTable[i].size));
    };
    EXPECT_EQ(block(0), BytesOf(records.CalInfo));
    EXPECT_EQ(block(1), BytesOf(records.LinzInfo));
    EXPECT_EQ(block(2), BytesOf(records.EdgeInfo));
    EXPECT_EQ(block(3), BytesOf(records.RightClick));
    EXPECT_EQ(block(4), BytesOf(records.HoldInfo));
    EXPECT_EQ(block(5), BytesOf(records.EEPROM));
    EXPECT_EQ(block(6), BytesOf(records.RectInfo));
    const size_t bounds = size_t(k64 ? 528 : 428);
    EXPECT_EQ(LittleEndian(file, bounds, sizeof(long)), 36u);
    EXPECT_EQ(LittleEndian(file, bounds + sizeof(long), sizeof(long)), 1u);
    EXPECT_EQ(LittleEndian(file, bounds + 2 * sizeof(long), sizeof(long)), 1u);
    // The fourth long lies beyond the size in its entry, so block(7) would not cover it.
    EXPECT_EQ(file.substr(bounds + 3 * sizeof(long), sizeof(long)), std::string(sizeof(long), '\0'));
    EXPECT_EQ(block(8), BytesOf(records.SpareBlock));
    EXPECT_EQ(LittleEndian(file, file.size() - 2, 2), 0x1234u);
    ParamImage image;
    BuildParamImage(records, &image);
    EXPECT_EQ(ParamImageCheckSum(image), SumAfterHeader(file));
}

TEST(ParamImage, ReadingBackRestoresEveryKeptBlock) {
    const tagParamRecords saved = Calibrated();
    tagParamRecords loaded;
    ASSERT_EQ(Load(Written(saved), &loaded), 1);
    EXPECT_EQ(BytesOf(loaded), BytesOf(saved));
    EXPECT_TRUE(ParamLinzHasDeltas(loaded.LinzInfo));
    EXPECT_FALSE(ParamLinzHasDeltas(Defaults().LinzInfo));
}

TEST(ParamImage, AnyChangedByteAfterTheHeaderInvalidatesTheFile) {
    const std::string good = Written(Calibrated());
    const tagParamRecords defaults = Defaults();
    // These are the first byte of the table, another one in its first entry, one inside the second
    // block and the last byte of the file.
    for (size_t at : {kHeader, kHeader + 5, size_t(k64 ? 300 : 200), good.size() - 1}) {
        std::string bad = good;
        // Flipping one bit changes the byte by 16 up or down, so the sum cannot stay the same.
        bad[at] = char(bad[at] ^ 0x10);
        tagParamRecords records;
        EXPECT_EQ(Load(bad, &records), 0) << "byte " << at;
        EXPECT_EQ(BytesOf(records), BytesOf(defaults)) << "byte " << at << ": nothing of it loaded";
    }
    std::string stored = good;  // the stored checksum one off
    PutLittleEndian(&stored, kCheckSumAt, sizeof(long), SumAfterHeader(good) + 1);
    tagParamRecords records;
    EXPECT_EQ(Load(stored, &records), 0);
    std::string text = good;  // the header's text takes no part in the checksum
    text[0] = 'X';
    EXPECT_EQ(Load(text, &records), 1);
}

// One kind of damage and the blocks that still load after it. calibLoaded watches the first value
// of CalInfo and calibTailLoaded its last, which tells a partly filled block from a whole one.
struct DamageCase {
    const char* name;
    void (*damage)(std::string* file);  // the checksum is made right again afterwards
    bool calibLoaded, calibTailLoaded, edgeLoaded, eepromLoaded;
};

// The size of entry i is at EntryAt(i) + 2, and its offset one long before EntryAt(i + 1):
// EntryAt(3) - sizeof(long) is the offset of entry 2, the edge block.
size_t EntryAt(int i) { return kHeader + size_t(i) * kEntrySize; }

class DamagedParamFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedParamFile, LoadsTheBlocksItCan) {
    std::string file = Written(Calibrated());
    GetParam().damage(&file);
    FixCheckSum(&file);
    tagParamRecords records;
    // An entry that cannot be used is skipped and the result is still 1, so the result does not
    // tell that some blocks kept their defaults.
    EXPECT_EQ(Load(file, &records), 1);
    const tagParamRecords defaults = Defaults();
    EXPECT_EQ(records.CalInfo.LLX == 111, GetParam().calibLoaded);
    EXPECT_EQ(records.CalInfo.URY == 1904, GetParam().calibTailLoaded);
    if (!GetParam().calibTailLoaded) {
        EXPECT_EQ(records.CalInfo.URY, defaults.CalInfo.URY);
    }
    EXPECT_EQ(records.EdgeInfo.EdgeLeft == 90, GetParam().edgeLoaded);
    EXPECT_EQ(records.EEPROM.Word[1] == 0x0108, GetParam().eepromLoaded);
}

// Sizes and the entry count act as signed 16-bit numbers: 0xFFF0 is a size of -16 and the block is
// skipped, and a count of 0xFFFF is -1 and loads nothing, while 0x7FFF still loads the real
// entries. CutInsideTheTable leaves entry 0 whole, but its block lies past the end. HeaderAlone
// has a checksum of 170 and counts as a valid file without blocks.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedParamFile,
    ::testing::Values(
        DamageCase{"BlockOfSize600", [](std::string* f) { PutLittleEndian(f, EntryAt(2) + 2, 2, 600); }, true, true,
                   false, true},
        // The file holds the 600 bytes, but no block is larger than 512.
        DamageCase{"BlockOfSize600WithItsBytesThere",
                   [](std::string* f) {
                       // With an 8-byte long the block would end at 340 + 600 = 940, inside the
                       // 574 + 700 = 1274 bytes, so only the size limit can refuse it.
                       PutLittleEndian(f, EntryAt(2) + 2, 2, 600);
                       f->append(700, '\x5A');
                   },
                   true, true, false, true},
        DamageCase{"NegativeSize", [](std::string* f) { PutLittleEndian(f, EntryAt(2) + 2, 2, 0xFFF0); }, true, true,
                   false, true},
        DamageCase{"SizeZero", [](std::string* f) { PutLittleEndian(f, EntryAt(0) + 2, 2, 0); }, false, false, true,
                   true},
        // A block shorter than its record fills the record's start; the rest keeps its value.
        DamageCase{"SizeBelowTheRecord", [](std::string* f) { PutLittleEndian(f, EntryAt(0) + 2, 2, 4); }, true, false,
                   true, true},
        // A longer one fills the record and no further.
        DamageCase{"SizeAboveTheRecord", [](std::string* f) { PutLittleEndian(f, EntryAt(0) + 2, 2, 40); }, true, true,
                   true, true},
        DamageCase{"OffsetPastTheEnd",
                   [](std::string* f) { PutLittleEndian(f, EntryAt(3) - sizeof(long), sizeof(long), 5000); }, true,
                   true, false, true},
        DamageCase{"NegativeOffset",
                   [](std::string* f) { PutLittleEndian(f, EntryAt(3) - sizeof(long), sizeof(long), uint64_t(-8)); },
                   true, true, false, true},
        DamageCase{"IdOfTheBoundsBlock", [](std::string* f) { PutLittleEndian(f, EntryAt(0), 2, 7); }, false, false,
                   true, true},
        DamageCase{"UnknownId", [](std::string* f) { PutLittleEndian(f, EntryAt(0), 2, 8); }, false, false, true, true},
        DamageCase{"IdAboveTen", [](std::string* f) { PutLittleEndian(f, EntryAt(0), 2, 11); }, false, false, true,
                   true},
        DamageCase{"NegativeId", [](std::string* f) { PutLittleEndian(f, EntryAt(0), 2, 0xFFFF); }, false, false, true,
                   true},
        // The EEPROM entry names the edge block's place: the image gets the edge bytes.
        DamageCase{"WrongOffset",
                   [](std::string* f) {
                       PutLittleEndian(f, EntryAt(6) - sizeof(long), sizeof(long), uint64_t(k64 ? 340 : 240));
                   },
                   true, true, true, false},
        DamageCase{"HugeEntryCount", [](std::string* f) { PutLittleEndian(f, kEntriesAt, 2, 0x7FFF); }, true, true,
                   true, true},
        DamageCase{"NegativeEntryCount", [](std::string* f) { PutLittleEndian(f, kEntriesAt, 2, 0xFFFF); }, false,
                   false, false, false},
        DamageCase{"NoEntries", [](std::string* f) { PutLittleEndian(f, kEntriesAt, 2, 0); }, false, false, false,
                   false},
        DamageCase{"CutInsideTheEEPROMBlock", [](std::string* f) { f->resize(k64 ? 400 : 300); }, true, true, true,
                   false},
        DamageCase{"CutInsideTheTable", [](std::string* f) { f->resize(kHeader + kEntrySize + 3); }, false, false,
                   false, false},
        DamageCase{"HeaderAlone", [](std::string* f) { f->resize(kHeader); }, false, false, false, false}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// One byte less than the header gives 0, whereas exactly the header gives 1 in the HeaderAlone
// case.
TEST(ParamImage, FileShorterThanItsHeaderIsNotLoaded) {
    const std::string good = Written(Calibrated());
    for (size_t size : {size_t(0), size_t(1), kHeader - 1}) {
        tagParamRecords records;
        EXPECT_EQ(Load(good.substr(0, size), &records), 0) << size << " bytes";
        EXPECT_EQ(BytesOf(records), BytesOf(Defaults())) << size << " bytes";
    }
}

}  // namespace
