// The parameter file's format: one binary file per controller with a byte-sum checksum, a table
// of typed blocks and the blocks. Built from and loaded into a plain record of the kept blocks;
// the device's storage wraps these with its own records and its file.
#ifndef TOVINIX_DAEMON_PARAMFILE_H
#define TOVINIX_DAEMON_PARAMFILE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "EEPROMImage.h"
#include "TouchRecords.h"

// Each build reads and writes its own layout: the checksum and the offsets are longs, so the
// 64-bit file is 574 bytes and the 32-bit one 458. Little-endian throughout.
constexpr char kParamFileText[12] = "Vexilo Inc.";
constexpr unsigned long kParamCheckSumSeed = 170;
constexpr int kParamEntries = 11;
constexpr int kParamPieceSize = 512;  // checksum reading piece; also the largest block read
constexpr bool kParamLong64 = sizeof(long) == 8;
constexpr int kParamSpareSize = 12;

struct tagParamFileHeader {
    char Text[12];
#if __SIZEOF_LONG__ == 8
    uint8_t Align1[4];
#endif
    unsigned long CheckSum;  // 170 + every byte after the header, wrapping
    int16_t Entries;
    uint8_t Align2[sizeof(long) - 2];
};

struct tagIDTable {
    int16_t ID;
    int16_t Size;
#if __SIZEOF_LONG__ == 8
    uint8_t Align[4];
#endif
    long Offset;  // from the start of the file
};

static_assert(sizeof(tagParamFileHeader) == (kParamLong64 ? 32 : 20), "parameter file header");
static_assert(offsetof(tagParamFileHeader, CheckSum) == (kParamLong64 ? 16 : 12), "checksum place");
static_assert(offsetof(tagParamFileHeader, Entries) == (kParamLong64 ? 24 : 16), "entry count place");
static_assert(sizeof(tagIDTable) == (kParamLong64 ? 16 : 8), "block-table entry");
static_assert(offsetof(tagIDTable, Offset) == (kParamLong64 ? 8 : 4), "block offset place");

enum ParamBlockIds : int16_t {
    kParamCalib = 0,
    kParamLinz = 1,
    kParamEdge = 2,
    kParamRightClick = 3,
    kParamHold = 4,
    kParamEEPROM = 5,
    kParamRect = 6,
    kParamBoundsBlock = 7,
    kParamSpare = 9,
    kParamRotation = 10,
};

// Fixed values of the bounds block; nothing in the system changes them.
struct tagParamBounds {
    long UpperBound;
    long LowerBound;
    long Switch;
};
constexpr tagParamBounds kParamBoundsValues = {36, 1, 1};

constexpr long kParamBlocksStart = sizeof(tagParamFileHeader) + kParamEntries * sizeof(tagIDTable);
constexpr long kParamCalibAt = kParamBlocksStart;
constexpr long kParamLinzAt = kParamCalibAt + sizeof(tagCalInfo);
constexpr long kParamEdgeAt = kParamLinzAt + sizeof(tagLinzInfo);
constexpr long kParamRightClickAt = kParamEdgeAt + sizeof(tagEdgeInfo);
constexpr long kParamHoldAt = kParamRightClickAt + sizeof(tagRightClick);
constexpr long kParamEEPROMAt = kParamHoldAt + sizeof(tagHoldInfo);
constexpr long kParamRectAt = kParamEEPROMAt + kEEPROMBytes;
constexpr long kParamBoundsAt = kParamRectAt + sizeof(tagrectinfo);
constexpr long kParamSpareAt = kParamBoundsAt + sizeof(tagParamBounds) + sizeof(long);  // a zero word between
constexpr long kParamRotationAt = kParamSpareAt + kParamSpareSize;
constexpr long kParamFileSize = kParamRotationAt + sizeof(uint16_t);
static_assert(kParamBlocksStart == (kParamLong64 ? 208 : 108), "blocks start after the table");
static_assert(kParamEEPROMAt == (kParamLong64 ? 380 : 280), "EEPROM block place");
static_assert(kParamSpareAt == (kParamLong64 ? 560 : 444), "spare block place");
static_assert(kParamFileSize == (kParamLong64 ? 574 : 458), "parameter file size");

// The table every file carries, the end entry last.
extern const tagIDTable IdTable[kParamEntries];

// The blocks a parameter file keeps, as the controller holds them.
struct tagParamRecords {
    tagCalInfo CalInfo;
    tagLinzInfo LinzInfo;
    tagEdgeInfo EdgeInfo;
    tagRightClick RightClick;
    tagHoldInfo HoldInfo;
    tagEEPROMImage EEPROM;
    tagrectinfo RectInfo;
    uint8_t SpareBlock[kParamSpareSize];
    uint16_t RotationRecord;
};

using ParamImage = std::array<uint8_t, kParamFileSize>;

// Where block id lives in records; false for blocks they do not keep (the bounds block, ids
// 8, below 0 and above 10).
bool ParamBlockPlace(tagParamRecords* records, int id, void** place, int* capacity);

// The file exactly as it is written, its checksum filled in.
void BuildParamImage(const tagParamRecords& records, ParamImage* image);
// 170 plus every byte of image after its header.
unsigned long ParamImageCheckSum(const ParamImage& image);

unsigned long CalcSubCheckSum(unsigned char* bytes, int count, unsigned long* sum);
// 1 the stored checksum is right; file at its start.
int CheckFileCheckSum(FILE* file);
// Copies one block of file into destination: 1 copied, 0 skipped (bad size, or the file holds
// fewer bytes); the destination bytes beyond the block keep their values.
int ValidateParam(void* destination, int capacity, const tagIDTable& entry, FILE* file);
// Checks file's checksum and, when it is right, loads every block its table names into
// records (blocks it cannot read keep their values): 1 loaded, 0 not.
int LoadParamFile(FILE* file, tagParamRecords* records);
// True when any of the 25 delta pairs is not 0.
bool ParamLinzHasDeltas(const tagLinzInfo& linz);

// The traces of a write and of a load (the table, then the values).
void LogParamTable();
void LogWrittenParams(const tagParamRecords& records);
void LogLoadedParams(const tagParamRecords& records);

#endif
