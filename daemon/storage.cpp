#include "storage.h"

#include <unistd.h>

#include <array>
#include <cstring>
#include <mutex>
#include <string>

#include "DebugPrint.h"
#include "TempFile.h"
#include "device.h"

const tagStoragePaths kStoragePaths = {"/etc/TovinixL.ini", "/etc/TovinixL.tmp", "/etc/Tovinix"};
std::mutex g_StorageMutex;

namespace {

constexpr tagIDTable Entry(ParamBlockIds id, size_t size, long offset) {
    tagIDTable entry{};
    entry.ID = id;
    entry.Size = static_cast<int16_t>(size);
    entry.Offset = offset;
    return entry;
}

using ParamImage = std::array<uint8_t, kParamFileSize>;

// Where a block of the file lives in the device object; false for blocks it does not keep.
bool DeviceBlock(CDeviceObject* device, int id, void** place, int* capacity) {
    switch (id) {
        case kParamCalib: *place = &device->m_CalInfo; *capacity = sizeof device->m_CalInfo; return true;
        case kParamLinz: *place = &device->m_LinzInfo; *capacity = sizeof device->m_LinzInfo; return true;
        case kParamEdge: *place = &device->m_EdgeInfo; *capacity = sizeof device->m_EdgeInfo; return true;
        case kParamRightClick: *place = &device->m_RightClick; *capacity = sizeof device->m_RightClick; return true;
        case kParamHold: *place = &device->m_HoldInfo; *capacity = sizeof device->m_HoldInfo; return true;
        case kParamEEPROM: *place = &device->m_EEPROM; *capacity = sizeof device->m_EEPROM; return true;
        case kParamRect: *place = &device->m_RectInfo; *capacity = sizeof device->m_RectInfo; return true;
        case kParamSpare: *place = device->m_SpareBlock; *capacity = sizeof device->m_SpareBlock; return true;
        case kParamRotation: *place = &device->m_RotationRecord; *capacity = sizeof device->m_RotationRecord; return true;
        default: return false;
    }
}

// The file exactly as it will be written (header checksum still 0).
void BuildParamImage(CDeviceObject* device, ParamImage* image) {
    image->fill(0);
    tagParamFileHeader header = {};
    memcpy(header.Text, kParamFileText, sizeof header.Text);
    header.Entries = kParamEntries;
    memcpy(image->data(), &header, sizeof header);
    memcpy(image->data() + sizeof header, IdTable, sizeof IdTable);
    for (const tagIDTable& entry : IdTable) {
        void* place = nullptr;
        int capacity = 0;
        if (entry.ID == kParamBoundsBlock) {
            memcpy(image->data() + entry.Offset, &kParamBoundsValues, sizeof kParamBoundsValues);
        } else if (entry.Size > 0 && DeviceBlock(device, entry.ID, &place, &capacity)) {
            memcpy(image->data() + entry.Offset, place, static_cast<size_t>(entry.Size));
        }
    }
}

void LogCorners(const char* prefix, const tagCalInfo& c) {
    DBGPRINT(LOG_STORAGE, "%sLLX = %d, LLY = %d, LRX = %d, LRY = %d", prefix, c.LLX, c.LLY, c.LRX, c.LRY);
    DBGPRINT(LOG_STORAGE, "%sULX = %d, ULY = %d, URX = %d, URY = %d", prefix, c.ULX, c.ULY, c.URX, c.URY);
}

void LogEntry(const tagIDTable& entry) {
    DBGPRINT(LOG_STORAGE, "ID = %d, Size = %X, Offset = %X", entry.ID, static_cast<unsigned>(entry.Size),
             static_cast<unsigned>(entry.Offset));
}

void LogWrittenValues(CDeviceObject* device) {
    if (!(DebugLevel & LOG_STORAGE)) return;
    LogCorners("", device->m_CalInfo);
    LogCorners("", device->m_LinzInfo.Corner);
    const tagEdgeInfo& e = device->m_EdgeInfo;
    DebugPrint(LOG_STORAGE, "Left = %d, Right = %d, Top = %d, Bottom = %d, Switch = %d", e.EdgeLeft, e.EdgeRight,
               e.EdgeTop, e.EdgeBottom, e.EdgeCompensate);
    const tagRightClick& r = device->m_RightClick;
    DebugPrint(LOG_STORAGE, "Range = %d, Duration = %d, Switch = %d", r.RightClickRange,
               static_cast<int>(r.RightClickDuration), r.RightClickEnable);
    DebugPrint(LOG_STORAGE, "Range = %d, Switch = %d", device->m_HoldInfo.HoldRange, device->m_HoldInfo.HoldFilterEnable);
    const tagrectinfo& d = device->m_RectInfo;
    DebugPrint(LOG_STORAGE, "Mode = %d, ScreenNo = %d, Left = %d, Right = %d, Top = %d, Bottom = %d", d.SplitRectMode,
               d.ScreenNo, d.CustomRectLeft, d.CustomRectRight, d.CustomRectTop, d.CustomRectBottom);
    DebugPrint(LOG_STORAGE, "UpprtBound = %d, LowerBound = %d, Switch = %d", static_cast<int>(kParamBoundsValues.UpperBound),
               static_cast<int>(kParamBoundsValues.LowerBound), static_cast<int>(kParamBoundsValues.Switch));
    DebugPrint(LOG_STORAGE, "Rotation = %d", device->m_RotationRecord);
}

void LogLoadedValues(CDeviceObject* device) {
    if (!(DebugLevel & LOG_STORAGE)) return;
    LogCorners("<Calib> ", device->m_CalInfo);
    for (int k = 0; k < kLinzPoints; ++k) {
        const tagLinzDelta& d = device->m_LinzInfo.Delta[eeprom::LinzEntryOfGridPoint(k)];
        DebugPrint(LOG_STORAGE, "<Calib> No. %d, DX = %d, DY = %d", k, d.DX, d.DY);
    }
    LogCorners("<Calib> ", device->m_LinzInfo.Corner);
    for (int i = 0; i < eeprom::ChecksumWord; ++i) DebugPrint(LOG_STORAGE, " EEPROM[%d] = %X", i, device->m_EEPROM.Word[i]);
}

bool AnyDelta(const tagLinzInfo& linz) {
    for (const tagLinzDelta& d : linz.Delta) {
        if (d.DX != 0 || d.DY != 0) return true;
    }
    return false;
}

bool SameAsDefaultCorners(const uint16_t* words) {
    return memcmp(words, eeprom::DefaultCorners, sizeof eeprom::DefaultCorners) == 0;
}

tagCalInfo CornersOf(const uint16_t* words) {
    tagCalInfo c;
    static_assert(sizeof c == eeprom::CalibWords * sizeof(uint16_t), "eight corner words");
    memcpy(&c, words, sizeof c);
    return c;
}

int ReadEEPROMFromController(CDeviceObject* device) {
    if (device->m_pEEPROMReader) return device->m_pEEPROMReader(device, device->m_EEPROM.Word);
    return device->GetEEPROM(device->m_EEPROM.Word);
}

}  // namespace

const tagIDTable IdTable[kParamEntries] = {
    Entry(kParamCalib, sizeof(tagCalInfo), kParamCalibAt),
    Entry(kParamLinz, sizeof(tagLinzInfo), kParamLinzAt),
    Entry(kParamEdge, sizeof(tagEdgeInfo), kParamEdgeAt),
    Entry(kParamRightClick, sizeof(tagRightClick), kParamRightClickAt),
    Entry(kParamHold, sizeof(tagHoldInfo), kParamHoldAt),
    Entry(kParamEEPROM, kEEPROMBytes, kParamEEPROMAt),
    Entry(kParamRect, sizeof(tagrectinfo), kParamRectAt),
    Entry(kParamBoundsBlock, sizeof(tagParamBounds), kParamBoundsAt),
    Entry(kParamSpare, 12, kParamSpareAt),
    Entry(kParamRotation, sizeof(uint16_t), kParamRotationAt),
    tagIDTable{},
};

void UseDefaultEEPROM(CDeviceObject* device) { EEPROMSetDefault(&device->m_EEPROM); }

void UseDefaultCalib(CDeviceObject* device) {
    device->m_CalInfo = CornersOf(eeprom::DefaultCorners);
    device->m_LinzInfo = tagLinzInfo{};
    device->m_LinzInfo.Corner = device->m_CalInfo;
    UseDefaultEEPROM(device);
}

bool EEPROMHoldsLinearization(const tagEEPROMImage& image) {
    for (int k = 0; k < eeprom::LinzWords; ++k) {
        if (image.Word[eeprom::LinzFirst + k] != 0) return true;
    }
    return false;
}

int CheckEEPROMCalib(CDeviceObject* device) {
    const tagEEPROMImage& image = device->m_EEPROM;
    int holds = !SameAsDefaultCorners(image.Word + eeprom::CalibFirst) || EEPROMHoldsLinearization(image) ||
                !SameAsDefaultCorners(image.Word + eeprom::LinzCornerFirst);
    DBGPRINT(LOG_STORAGE, "CheckEEPROMCalib return=%d", holds);
    return holds;
}

void ConvertEEPROM2CalibInfo(CDeviceObject* device) {
    const tagEEPROMImage& image = device->m_EEPROM;
    device->m_CalInfo = CornersOf(image.Word + eeprom::CalibFirst);
    for (int k = 0; k < eeprom::LinzWords; ++k) {
        uint16_t word = image.Word[eeprom::LinzFirst + k];
        tagLinzDelta& delta = device->m_LinzInfo.Delta[eeprom::LinzEntryOfGridPoint(k)];
        delta.DX = static_cast<int8_t>(word & 0xFF);
        delta.DY = static_cast<int8_t>(word >> 8);
    }
    device->m_LinzInfo.Corner = CornersOf(image.Word + eeprom::LinzCornerFirst);
    device->m_LinzEnable = EEPROMHoldsLinearization(image) ? 1 : 0;
    DBGPRINT(LOG_STORAGE, "Convert CalibInfo Success");
}

void CDeviceObject::DevGetCalib() {
    m_bCalibValid = 0;
    DBGPRINT(LOG_INIT, "Entering %s", "DevGetCalib");
    if (!m_Descriptor.bVendorReport) {
        if (ValidateCtrlParam(this)) m_bCalibValid = 1;
    } else if (ReadEEPROMFromController(this) != 0) {
        DBGPRINT(LOG_MAIN, "GetEEPROM Fail!!");
        return;
    } else if (CheckEEPROMCalib(this)) {
        // A USB controller calibrates its own points with the image it holds.
        if (DevInterface == kDevInterfaceRS232) {
            ConvertEEPROM2CalibInfo(this);
            m_bCalibValid = 1;
        }
    } else if (ValidateCtrlParam(this)) {
        m_bCalibValid = 1;
    }
    DBGPRINT(LOG_INIT, "Leaving %s", "DevGetCalib");
}

unsigned long CalcSubCheckSum(unsigned char* bytes, int count, unsigned long* sum) {
    for (int i = 0; i < count; ++i) *sum += bytes[i];
    return *sum;
}

int CheckFileCheckSum(FILE* file) {
    tagParamFileHeader header;
    if (fread(&header, sizeof header, 1, file) != 1) return 0;
    unsigned long sum = kParamCheckSumSeed;
    unsigned char piece[kParamPieceSize];
    size_t got;
    do {
        got = fread(piece, 1, sizeof piece, file);
        CalcSubCheckSum(piece, static_cast<int>(got), &sum);
    } while (got == sizeof piece);
    DBGPRINT(LOG_HOOK, "Header CRC=%ld, File CheckSum=%ld", static_cast<long>(header.CheckSum), static_cast<long>(sum));
    return !ferror(file) && sum == header.CheckSum;
}

int ValidateParam(void* destination, int capacity, const tagIDTable& entry, FILE* file) {
    if (entry.Size <= 0 || entry.Size > kParamPieceSize || entry.Offset < 0) return 0;
    if (fseek(file, entry.Offset, SEEK_SET) != 0) return 0;
    unsigned char block[kParamPieceSize];
    if (fread(block, 1, static_cast<size_t>(entry.Size), file) != static_cast<size_t>(entry.Size)) return 0;
    memcpy(destination, block, static_cast<size_t>(entry.Size < capacity ? entry.Size : capacity));
    return 1;
}

int ValidateCtrlParam(CDeviceObject* device) {
    DBGPRINT(LOG_PARAMFILE, "Entering %s", "ValidateCtrlParam");
    FILE* file = device->m_ParamFilePath[0] ? fopen(device->m_ParamFilePath, "rbe") : nullptr;
    if (!file) {
        DBGPRINT(LOG_PARAMFILE, "The Calibration file pointer is NULL.");
        return 0;
    }
    DBGPRINT(LOG_PARAMFILE, "The calib file: %s opened.", device->m_ParamFilePath);
    if (!CheckFileCheckSum(file)) {
        DBGPRINT(LOG_STORAGE, "File checksum is invalid.");
        fclose(file);
        return 0;
    }
    tagParamFileHeader header;
    rewind(file);
    int entries = fread(&header, sizeof header, 1, file) == 1 ? header.Entries : 0;
    for (int i = 0; i < entries; ++i) {
        tagIDTable entry;
        // Entries past the end of the file: none of the rest can be read either.
        if (fseek(file, static_cast<long>(sizeof header + sizeof entry * i), SEEK_SET) != 0 ||
            fread(&entry, sizeof entry, 1, file) != 1) {
            break;
        }
        LogEntry(entry);
        void* place = nullptr;
        int capacity = 0;
        if (DeviceBlock(device, entry.ID, &place, &capacity)) ValidateParam(place, capacity, entry, file);
    }
    if (AnyDelta(device->m_LinzInfo)) device->m_LinzEnable = 1;
    LogLoadedValues(device);
    fclose(file);
    return 1;
}

unsigned long CalcCheckSum(CDeviceObject* device) {
    ParamImage image;
    BuildParamImage(device, &image);
    unsigned long sum = kParamCheckSumSeed;
    const size_t header = sizeof(tagParamFileHeader);
    return CalcSubCheckSum(image.data() + header, static_cast<int>(image.size() - header), &sum);
}

int SaveAllCtrlParam(CDeviceObject* device) {
    const char* path = device->m_ParamFilePath;
    if (!path[0]) {
        DBGPRINT(LOG_STORAGE, "No settings block for this controller: parameter file not written");
        return 0;
    }
    ParamImage image;
    BuildParamImage(device, &image);
    tagParamFileHeader header;
    memcpy(&header, image.data(), sizeof header);
    header.CheckSum = CalcCheckSum(device);
    memcpy(image.data(), &header, sizeof header);

    std::lock_guard<std::mutex> lock(g_StorageMutex);
    const std::string temp = std::string(path) + ".tmp";
    FILE* file = CreateTempFile(temp.c_str());
    if (!file) {
        DBGPRINT(LOG_STORAGE, "Failed to open file: %s", path);
        return 0;
    }
    DBGPRINT(LOG_STORAGE, "Header.CRC = %X", static_cast<unsigned>(header.CheckSum));
    for (const tagIDTable& entry : IdTable) LogEntry(entry);
    LogWrittenValues(device);
    if (fwrite(image.data(), image.size(), 1, file) != 1) {
        DiscardTempFile(file, temp.c_str());
        DBGPRINT(LOG_STORAGE, "Failed to write file: %s", path);
        return 0;
    }
    return CommitTempFile(file, temp.c_str(), path) ? 1 : 0;
}

bool RefreshCtrlParam(CDeviceObject* device) {
    if (!device->m_ParamFilePath[0] || access(device->m_ParamFilePath, F_OK) != 0) return true;
    return SaveAllCtrlParam(device) == 1;
}
