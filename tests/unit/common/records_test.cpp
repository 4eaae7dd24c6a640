/*
 * Checks the EEPROM image helpers and the byte layout of the records exchanged with the daemon.
 * The image tests work with hand-computed checksums and grid positions. For the layouts, each
 * record type gets a table of fields, and ExpectLayout fills a buffer with a byte pattern, copies
 * it into the record and compares each member with the value LittleEndian decodes from the same
 * bytes. The tables also list the alignment bytes, so they must account for the whole size of a
 * record.
 */
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "EEPROMImage.h"
#include "TouchRecords.h"

namespace {

TEST(EEPROMImage, DefaultImageHasTheKnownChecksum) {
    tagEEPROMImage image;
    // Filled with junk first, so a word that EEPROMSetDefault fails to set cannot pass as zero.
    std::memset(&image, 0xA5, sizeof image);
    EEPROMSetDefault(&image);
    EXPECT_EQ(image.Word[eeprom::ChecksumWord], eeprom::DefaultChecksum);
    EXPECT_EQ(image.Word[0], 102);
    EXPECT_EQ(image.Word[2], 1945);
    EXPECT_EQ(image.Word[40], 1945);
    for (int w = eeprom::LinzFirst; w < eeprom::LinzFirst + eeprom::LinzWords; ++w) EXPECT_EQ(image.Word[w], 0) << w;
    for (int w = 41; w < eeprom::ChecksumWord; ++w) EXPECT_EQ(image.Word[w], 0) << w;
}

// Word 63 sums words 0 to 62 and nothing else, on top of 0x55, in 16 bits.
TEST(EEPROMImage, ChecksumSumsWordsZeroToSixtyTwo) {
    for (int w = 0; w < kEEPROMWords; ++w) {
        tagEEPROMImage image = tagEEPROMImage();
        image.Word[w] = 0x1234;
        // 0x55 + 0x1234 = 0x1289 for words 0 to 62. When the value sits in word 63 the sum stays
        // at the seed, so an old checksum does not feed into a new one.
        EXPECT_EQ(EEPROMChecksum(image.Word), w < 63 ? 0x1289 : 0x55) << "word " << w;
    }
    tagEEPROMImage image = tagEEPROMImage();
    image.Word[0] = 0xFFFF;
    image.Word[62] = 0x0001;
    // 0xFFFF + 1 overflows 16 bits to 0, which leaves only the seed.
    EXPECT_EQ(EEPROMChecksum(image.Word), 0x55);
}

TEST(EEPROMImage, GridPointMapsToColumnMajorEntry) {
    // Grid points count along rows of five, entries along columns: the entry is (k % 5) * 5 + k /
    // 5. Point 23 is column 3, row 4, so entry 3 * 5 + 4 = 19.
    const struct { int k, entry; } cases[] = {{0, 0}, {1, 5}, {4, 20}, {5, 1}, {6, 6}, {24, 24}, {23, 19}};
    for (const auto& c : cases) EXPECT_EQ(eeprom::LinzEntryOfGridPoint(c.k), c.entry) << c.k;
}

// Where the format puts each field of a record (alignment bytes included) and how wide and
// signed it is; read reads that field of the record.
template <class Record>
struct Field {
    std::string name;
    size_t offset;
    size_t width;
    bool isSigned;
    // Widened to 64 bits, so that signed and unsigned fields of any width here compare without
    // loss.
    std::function<int64_t(const Record&)> read;
};

// Decodes by hand, independent of the record types. The width must stay below 8, because the sign
// step shifts a 64-bit one by 8 * width.
int64_t LittleEndian(const unsigned char* bytes, size_t width, bool isSigned) {
    uint64_t value = 0;
    // Starts with the highest byte. The test comes before the decrement, so the unsigned index
    // stops after 0 without wrapping into the loop.
    for (size_t i = width; i-- > 0;) value = value << 8 | bytes[i];
    // Two's complement: the bytes FB FF give 65531, and taking away 65536 leaves -5.
    if (isSigned && (bytes[width - 1] & 0x80)) value -= uint64_t{1} << (8 * width);
    return static_cast<int64_t>(value);
}

// Request bytes copied into the record must read back as the format says: every field where
// its table puts it, in its width and sign, and the fields fill the record without a gap.
template <class Record>
void ExpectLayout(const std::vector<Field<Record>>& fields) {
    // The offset where the next field has to start. The fields must be listed in order, each
    // beginning where the one before ends; a gap or an overlap fails.
    size_t next = 0;
    for (const auto& f : fields) {
        EXPECT_EQ(f.offset, next) << f.name;
        next = f.offset + f.width;
    }
    EXPECT_EQ(next, sizeof(Record));
    unsigned char wire[sizeof(Record)];
    // Steps of 7 do not repeat a byte value within 256 bytes, so a field read from the wrong place
    // gives a different number.
    for (size_t i = 0; i < sizeof wire; ++i) wire[i] = static_cast<unsigned char>(0x11 + 7 * i);
    // Sets the top bit of each field's last byte. A member with the wrong signedness then widens
    // to another value: the bytes 11 98 are 38929 unsigned but -26607 signed.
    for (const auto& f : fields) wire[f.offset + f.width - 1] |= 0x80;  // the sign shows
    Record record;
    std::memcpy(&record, wire, sizeof record);
    for (const auto& f : fields)
        EXPECT_EQ(f.read(record), LittleEndian(wire + f.offset, f.width, f.isSigned)) << f.name;
}

template <class Record>
int64_t AlignOf(const Record& r) {
    // Both alignment bytes as one unsigned 16-bit value, low byte first; the shift binds tighter
    // than the or.
    return r.Align[0] | r.Align[1] << 8;
}

// Builds the table of the eight corner values for any record that starts with them. The corners
// function finds the tagCalInfo inside the record, so the same code serves tagCalInfo and
// tagLinzInfo.
template <class Record>
std::vector<Field<Record>> CornerFields(const tagCalInfo& (*corners)(const Record&)) {
    // The order matters, as offsets are handed out along it in steps of two: LLX at 0, URY at 14.
    const std::pair<const char*, int16_t tagCalInfo::*> members[] = {
        {"LLX", &tagCalInfo::LLX}, {"LLY", &tagCalInfo::LLY}, {"LRX", &tagCalInfo::LRX}, {"LRY", &tagCalInfo::LRY},
        {"ULX", &tagCalInfo::ULX}, {"ULY", &tagCalInfo::ULY}, {"URX", &tagCalInfo::URX}, {"URY", &tagCalInfo::URY}};
    std::vector<Field<Record>> fields;
    size_t offset = 0;
    for (const auto& m : members) {
        // A copy for the lambda to capture by value, since the stored reader outlives this loop
        // and the function.
        auto member = m.second;
        fields.push_back({m.first, offset, 2, true, [=](const Record& r) -> int64_t { return corners(r).*member; }});
        offset += 2;
    }
    return fields;
}

TEST(Records, FieldsLieWhereTheFormatPutsThem) {
    {
        // The trace names the record in failures raised inside ExpectLayout, and the braces end it
        // before the next record.
        SCOPED_TRACE("tagCalInfo");
        // The return type is spelled out because a lambda would otherwise return a copy and not
        // convert to the function pointer CornerFields takes.
        ExpectLayout(CornerFields<tagCalInfo>([](const tagCalInfo& r) -> const tagCalInfo& { return r; }));
    }
    {
        SCOPED_TRACE("tagLinzInfo");
        auto fields = CornerFields<tagLinzInfo>([](const tagLinzInfo& r) -> const tagCalInfo& { return r.Corner; });
        for (int e = 0; e < kLinzPoints; ++e) {
            // The corners take 16 bytes and each point four: point 3 has DX at 28 and DY at 30.
            const size_t at = 16 + 4 * static_cast<size_t>(e);
            fields.push_back({"DX " + std::to_string(e), at, 2, true,
                              [e](const tagLinzInfo& r) -> int64_t { return r.Delta[e].DX; }});
            fields.push_back({"DY " + std::to_string(e), at + 2, 2, true,
                              [e](const tagLinzInfo& r) -> int64_t { return r.Delta[e].DY; }});
        }
        ExpectLayout(fields);
    }
    {
        SCOPED_TRACE("tagEdgeInfo");
        typedef tagEdgeInfo R;
        // The record type is named because it cannot be deduced from a braced list. The two
        // alignment bytes at 18 fill the record up to 20, a multiple of its 4-byte members.
        ExpectLayout<R>({{"EdgeLeft", 0, 4, true, [](const R& r) -> int64_t { return r.EdgeLeft; }},
                         {"EdgeRight", 4, 4, true, [](const R& r) -> int64_t { return r.EdgeRight; }},
                         {"EdgeTop", 8, 4, true, [](const R& r) -> int64_t { return r.EdgeTop; }},
                         {"EdgeBottom", 12, 4, true, [](const R& r) -> int64_t { return r.EdgeBottom; }},
                         {"EdgeCompensate", 16, 2, false, [](const R& r) -> int64_t { return r.EdgeCompensate; }},
                         {"alignment", 18, 2, false, AlignOf<R>}});
    }
    {
        SCOPED_TRACE("tagRightClick");
        typedef tagRightClick R;
        // Here the alignment bytes lie inside the record: the enable word ends at 2, and the
        // 4-byte range must start at 4.
        ExpectLayout<R>(
            {{"RightClickEnable", 0, 2, false, [](const R& r) -> int64_t { return r.RightClickEnable; }},
             {"alignment", 2, 2, false, AlignOf<R>},
             {"RightClickRange", 4, 4, true, [](const R& r) -> int64_t { return r.RightClickRange; }},
             {"RightClickDuration", 8, 4, false, [](const R& r) -> int64_t { return r.RightClickDuration; }}});
    }
    {
        SCOPED_TRACE("tagHoldInfo");
        typedef tagHoldInfo R;
        ExpectLayout<R>({{"HoldFilterEnable", 0, 2, false, [](const R& r) -> int64_t { return r.HoldFilterEnable; }},
                         {"alignment", 2, 2, false, AlignOf<R>},
                         {"HoldRange", 4, 4, true, [](const R& r) -> int64_t { return r.HoldRange; }}});
    }
    {
        SCOPED_TRACE("tagrectinfo");
        typedef tagrectinfo R;
        // Two single bytes and two alignment bytes bring the first rectangle side to offset 4.
        ExpectLayout<R>({{"SplitRectMode", 0, 1, false, [](const R& r) -> int64_t { return r.SplitRectMode; }},
                         {"ScreenNo", 1, 1, false, [](const R& r) -> int64_t { return r.ScreenNo; }},
                         {"alignment", 2, 2, false, AlignOf<R>},
                         {"CustomRectLeft", 4, 4, true, [](const R& r) -> int64_t { return r.CustomRectLeft; }},
                         {"CustomRectRight", 8, 4, true, [](const R& r) -> int64_t { return r.CustomRectRight; }},
                         {"CustomRectTop", 12, 4, true, [](const R& r) -> int64_t { return r.CustomRectTop; }},
                         {"CustomRectBottom", 16, 4, true, [](const R& r) -> int64_t { return r.CustomRectBottom; }}});
    }
    {
        SCOPED_TRACE("tagBeepInfo");
        typedef tagBeepInfo R;
        ExpectLayout<R>({{"BeepState", 0, 1, false, [](const R& r) -> int64_t { return r.BeepState; }},
                         {"BeepDevice", 1, 1, false, [](const R& r) -> int64_t { return r.BeepDevice; }},
                         {"alignment", 2, 2, false, AlignOf<R>},
                         {"BeepFreq", 4, 4, true, [](const R& r) -> int64_t { return r.BeepFreq; }},
                         {"BeepLength", 8, 4, true, [](const R& r) -> int64_t { return r.BeepLength; }}});
    }
    {
        SCOPED_TRACE("tagPointInfo");
        typedef tagPointInfo R;
        // Five 4-byte values need no alignment bytes, so the record is 20 bytes long.
        ExpectLayout<R>({{"id", 0, 4, true, [](const R& r) -> int64_t { return r.id; }},
                         {"state", 4, 4, true, [](const R& r) -> int64_t { return r.state; }},
                         {"x", 8, 4, true, [](const R& r) -> int64_t { return r.x; }},
                         {"y", 12, 4, true, [](const R& r) -> int64_t { return r.y; }},
                         {"fifth value", 16, 4, true, [](const R& r) -> int64_t { return r.extra; }}});
    }
}

}  // namespace
