#include "ParamFile.h"

#include <cstring>

#include "DebugPrint.h"

namespace {

// The entry starts zeroed because its alignment bytes go into the file and its checksum too.
constexpr tagIDTable Entry(ParamBlockIds id, size_t size, long offset) {
    tagIDTable entry{};
    entry.ID = id;
    entry.Size = static_cast<int16_t>(size);
    entry.Offset = offset;
    return entry;
}

void LogCorners(const char* prefix, const tagCalInfo& c) {
    DBGPRINT(LOG_STORAGE, "%sLLX = %d, LLY = %d, LRX = %d, LRY = %d", prefix, c.LLX, c.LLY, c.LRX, c.LRY);
    DBGPRINT(LOG_STORAGE, "%sULX = %d, ULY = %d, URX = %d, URY = %d", prefix, c.ULX, c.ULY, c.URX, c.URY);
}

void LogEntry(const tagIDTable& entry) {
    DBGPRINT(LOG_STORAGE, "ID = %d, Size = %X, Offset = %X", entry.ID, static_cast<unsigned>(entry.Size),
             static_cast<unsigned>(entry.Offset));
}

}  // namespace

// A further entry needs a higher kParamEntries, which moves every block, as the blocks start right
// after the table. The blank end entry has ID 0, the same as kParamCalib; its Size of 0 is what
// keeps it from counting as a calibration block.
const tagIDTable IdTable[kParamEntries] = {
    Entry(kParamCalib, sizeof(tagCalInfo), kParamCalibAt),
    Entry(kParamLinz, sizeof(tagLinzInfo), kParamLinzAt),
    Entry(kParamEdge, sizeof(tagEdgeInfo), kParamEdgeAt),
    Entry(kParamRightClick, sizeof(tagRightClick), kParamRightClickAt),
    Entry(kParamHold, sizeof(tagHoldInfo), kParamHoldAt),
    Entry(kParamEEPROM, kEEPROMBytes, kParamEEPROMAt),
    Entry(kParamRect, sizeof(tagrectinfo), kParamRectAt),
    Entry(kParamBoundsBlock, sizeof(tagParamBounds), kParamBoundsAt),
    Entry(kParamSpare, kParamSpareSize, kParamSpareAt),
    Entry(kParamRotation, sizeof(uint16_t), kParamRotationAt),
    tagIDTable{},
};

bool ParamBlockPlace(tagParamRecords* r, int id, void** place, int* capacity) {
    switch (id) {
        case kParamCalib:
            *place = &r->CalInfo;
            *capacity = sizeof r->CalInfo;
            return true;
        case kParamLinz:
            *place = &r->LinzInfo;
            *capacity = sizeof r->LinzInfo;
            return true;
        case kParamEdge:
            *place = &r->EdgeInfo;
            *capacity = sizeof r->EdgeInfo;
            return true;
        case kParamRightClick:
            *place = &r->RightClick;
            *capacity = sizeof r->RightClick;
            return true;
        case kParamHold:
            *place = &r->HoldInfo;
            *capacity = sizeof r->HoldInfo;
            return true;
        case kParamEEPROM:
            *place = &r->EEPROM;
            *capacity = sizeof r->EEPROM;
            return true;
        case kParamRect:
            *place = &r->RectInfo;
            *capacity = sizeof r->RectInfo;
            return true;
        case kParamSpare:
            *place = r->SpareBlock;
            *capacity = sizeof r->SpareBlock;
            return true;
        case kParamRotation:
            *place = &r->RotationRecord;
            *capacity = sizeof r->RotationRecord;
            return true;
        default: return false;
    }
}

void BuildParamImage(const tagParamRecords& records, ParamImage* image) {
    // Gaps such as the zero word before the spare block are not written below, so they get their
    // zeros here.
    image->fill(0);
    tagParamFileHeader header = {};
    memcpy(header.Text, kParamFileText, sizeof header.Text);
    header.Entries = kParamEntries;
    memcpy(image->data() + sizeof header, IdTable, sizeof IdTable);
    tagParamRecords source = records;  // ParamBlockPlace hands out writable places
    for (const tagIDTable& entry : IdTable) {
        void* place = nullptr;
        int capacity = 0;
        if (entry.ID == kParamBoundsBlock) {
            memcpy(image->data() + entry.Offset, &kParamBoundsValues, sizeof kParamBoundsValues);
        } else if (entry.Size > 0 && ParamBlockPlace(&source, entry.ID, &place, &capacity)) {
            memcpy(image->data() + entry.Offset, place, static_cast<size_t>(entry.Size));
        }
    }
    // The sum covers the table and the blocks but not the header, so it is taken once they are in
    // place, and the header goes in last.
    header.CheckSum = ParamImageCheckSum(*image);
    memcpy(image->data(), &header, sizeof header);
}

unsigned long ParamImageCheckSum(const ParamImage& image) {
    ParamImage bytes = image;
    unsigned long sum = kParamCheckSumSeed;
    const size_t header = sizeof(tagParamFileHeader);
    return CalcSubCheckSum(bytes.data() + header, static_cast<int>(bytes.size() - header), &sum);
}

unsigned long CalcSubCheckSum(unsigned char* bytes, int count, unsigned long* sum) {
    // Adds to the caller's sum, so a file can be summed in pieces: from 170, the bytes 1 and 2
    // give 173, and a next piece holding 3 gives 176.
    for (int i = 0; i < count; ++i) *sum += bytes[i];
    return *sum;
}

int CheckFileCheckSum(FILE* file) {
    tagParamFileHeader header;
    if (fread(&header, sizeof header, 1, file) != 1) return 0;
    unsigned long sum = kParamCheckSumSeed;
    unsigned char piece[kParamPieceSize];
    size_t got;
    // A short piece ends the loop. The 64-bit file has 542 bytes after its header, read as 512 and
    // 30; an exact multiple of 512 takes one more read of 0 bytes.
    do {
        got = fread(piece, 1, sizeof piece, file);
        CalcSubCheckSum(piece, static_cast<int>(got), &sum);
    } while (got == sizeof piece);
    DBGPRINT(LOG_HOOK, "Header CRC=%ld, File CheckSum=%ld", static_cast<long>(header.CheckSum), static_cast<long>(sum));
    // A read error also ends the loop with a short piece, so a matching sum alone is not enough.
    return !ferror(file) && sum == header.CheckSum;
}

int ValidateParam(void* destination, int capacity, const tagIDTable& entry, FILE* file) {
    // These values come from the file; the upper limit keeps the read inside block.
    if (entry.Size <= 0 || entry.Size > kParamPieceSize || entry.Offset < 0) return 0;
    if (fseek(file, entry.Offset, SEEK_SET) != 0) return 0;
    unsigned char block[kParamPieceSize];
    if (fread(block, 1, static_cast<size_t>(entry.Size), file) != static_cast<size_t>(entry.Size)) return 0;
    // Reading into block first leaves destination untouched when the file is too short. With a
    // capacity of 12, a block of 20 bytes gives its first 12, and one of 8 leaves the last 4 as
    // they were.
    memcpy(destination, block, static_cast<size_t>(entry.Size < capacity ? entry.Size : capacity));
    return 1;
}

int LoadParamFile(FILE* file, tagParamRecords* records) {
    if (!CheckFileCheckSum(file)) {
        DBGPRINT(LOG_STORAGE, "File checksum is invalid.");
        return 0;
    }
    tagParamFileHeader header;
    // The checksum pass left the file at its end. The entry count is the file's own; 0 or a
    // negative one loads nothing and still returns 1.
    rewind(file);
    int entries = fread(&header, sizeof header, 1, file) == 1 ? header.Entries : 0;
    for (int i = 0; i < entries; ++i) {
        // Each entry is sought afresh because ValidateParam moves the file position. On 64-bit,
        // entry 2 is at 32 + 2 * 16 = 64.
        tagIDTable entry;
        // Entries past the end of the file: none of the rest can be read either.
        if (fseek(file, static_cast<long>(sizeof header + sizeof entry * i), SEEK_SET) != 0 ||
            fread(&entry, sizeof entry, 1, file) != 1) {
            break;
        }
        LogEntry(entry);
        void* place = nullptr;
        int capacity = 0;
        if (ParamBlockPlace(records, entry.ID, &place, &capacity)) ValidateParam(place, capacity, entry, file);
    }
    return 1;
}

// The corners do not count: a record with nothing but corners set gives false.
bool ParamLinzHasDeltas(const tagLinzInfo& linz) {
    for (const tagLinzDelta& d : linz.Delta) {
        if (d.DX != 0 || d.DY != 0) return true;
    }
    return false;
}

void LogParamTable() {
    for (const tagIDTable& entry : IdTable) LogEntry(entry);
}

void LogWrittenParams(const tagParamRecords& records) {
    if (!(DebugLevel & LOG_STORAGE)) return;
    LogCorners("", records.CalInfo);
    LogCorners("", records.LinzInfo.Corner);
    const tagEdgeInfo& e = records.EdgeInfo;
    DebugPrint(LOG_STORAGE, "Left = %d, Right = %d, Top = %d, Bottom = %d, Switch = %d", e.EdgeLeft, e.EdgeRight,
               e.EdgeTop, e.EdgeBottom, e.EdgeCompensate);
    const tagRightClick& r = records.RightClick;
    DebugPrint(LOG_STORAGE, "Range = %d, Duration = %d, Switch = %d", r.RightClickRange,
               static_cast<int>(r.RightClickDuration), r.RightClickEnable);
    DebugPrint(LOG_STORAGE, "Range = %d, Switch = %d", records.HoldInfo.HoldRange, records.HoldInfo.HoldFilterEnable);
    const tagrectinfo& d = records.RectInfo;
    DebugPrint(LOG_STORAGE, "Mode = %d, ScreenNo = %d, Left = %d, Right = %d, Top = %d, Bottom = %d", d.SplitRectMode,
               d.ScreenNo, d.CustomRectLeft, d.CustomRectRight, d.CustomRectTop, d.CustomRectBottom);
    DebugPrint(LOG_STORAGE, "UpprtBound = %d, LowerBound = %d, Switch = %d",
               static_cast<int>(kParamBoundsValues.UpperBound), static_cast<int>(kParamBoundsValues.LowerBound),
               static_cast<int>(kParamBoundsValues.Switch));
    DebugPrint(LOG_STORAGE, "Rotation = %d", records.RotationRecord);
}

void LogLoadedParams(const tagParamRecords& records) {
    if (!(DebugLevel & LOG_STORAGE)) return;
    LogCorners("<Calib> ", records.CalInfo);
    for (int k = 0; k < kLinzPoints; ++k) {
        const tagLinzDelta& d = records.LinzInfo.Delta[eeprom::LinzEntryOfGridPoint(k)];
        DebugPrint(LOG_STORAGE, "<Calib> No. %d, DX = %d, DY = %d", k, d.DX, d.DY);
    }
    LogCorners("<Calib> ", records.LinzInfo.Corner);
    for (int i = 0; i < eeprom::ChecksumWord; ++i)
        DebugPrint(LOG_STORAGE, " EEPROM[%d] = %X", i, records.EEPROM.Word[i]);
}
