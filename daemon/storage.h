// The EEPROM image's meaning for the daemon, the calibration source and the parameter file: one
// binary file per controller with a byte-sum checksum, a table of typed blocks and the blocks.
#ifndef TOVINIX_DAEMON_STORAGE_H
#define TOVINIX_DAEMON_STORAGE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "EEPROMImage.h"
#include "TouchRecords.h"

class CDeviceObject;

// Where the settings file, its temporary file and the parameter files live.
struct tagStoragePaths {
    const char* SettingsFile;  // "/etc/TovinixL.ini"
    const char* TempFile;      // receives every rewrite of the settings file
    const char* ParamPrefix;   // parameter file = prefix, device figure, ".param"
};
extern const tagStoragePaths kStoragePaths;

// Held by every read and rewrite of the settings file and every parameter-file write: the device
// threads share the settings file, and with one block for all controllers also a parameter file.
extern std::mutex g_StorageMutex;

// Parameter file. Each build reads and writes its own layout: the checksum and the offsets are
// longs, so the 64-bit file is 574 bytes and the 32-bit one 458. Little-endian throughout.
constexpr char kParamFileText[12] = "Vexilo Inc.";
constexpr unsigned long kParamCheckSumSeed = 170;
constexpr int kParamEntries = 11;
constexpr int kParamPieceSize = 512;  // checksum reading piece; also the largest block read
constexpr bool kParamLong64 = sizeof(long) == 8;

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
constexpr long kParamRotationAt = kParamSpareAt + 12;
constexpr long kParamFileSize = kParamRotationAt + sizeof(uint16_t);
static_assert(kParamBlocksStart == (kParamLong64 ? 208 : 108), "blocks start after the table");
static_assert(kParamEEPROMAt == (kParamLong64 ? 380 : 280), "EEPROM block place");
static_assert(kParamSpareAt == (kParamLong64 ? 560 : 444), "spare block place");
static_assert(kParamFileSize == (kParamLong64 ? 574 : 458), "parameter file size");

// The table every file carries, the end entry last.
extern const tagIDTable IdTable[kParamEntries];

void UseDefaultEEPROM(CDeviceObject* device);
void UseDefaultCalib(CDeviceObject* device);
int CheckEEPROMCalib(CDeviceObject* device);  // 1 the image holds a calibration
bool EEPROMHoldsLinearization(const tagEEPROMImage& image);
void ConvertEEPROM2CalibInfo(CDeviceObject* device);

int ValidateCtrlParam(CDeviceObject* device);  // 1 the parameter file was loaded
int ValidateParam(void* destination, int capacity, const tagIDTable& entry, FILE* file);
int CheckFileCheckSum(FILE* file);  // 1 the stored checksum is right
int SaveAllCtrlParam(CDeviceObject* device);  // 1 written
unsigned long CalcCheckSum(CDeviceObject* device);
unsigned long CalcSubCheckSum(unsigned char* bytes, int count, unsigned long* sum);
// After a settings rewrite: a parameter file that exists is written again, so that the
// settings it also keeps do not go back to old values at the next start. False when it existed
// and could not be written.
bool RefreshCtrlParam(CDeviceObject* device);

#endif
