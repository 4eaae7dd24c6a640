/*
 * Decides where a device's calibration comes from and keeps its settings in a parameter file.
 * DevGetCalib prefers the controller's EEPROM image and turns to the file when that image holds
 * only defaults or the controller has no vendor report. Loading and saving both go through
 * tagParamRecords, a copy of the device's blocks, so the file code never works on the device
 * itself. Saves run one at a time under g_StorageMutex.
 */
#include "storage.h"

#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>

#include "DebugPrint.h"
#include "TempFile.h"
#include "device.h"

const tagStoragePaths kStoragePaths = {"/etc/TovinixL.ini", "/etc/TovinixL.tmp", "/etc/Tovinix"};
std::mutex g_StorageMutex;

namespace {

// The blocks the parameter file keeps, as the device holds them.
tagParamRecords ParamRecordsOf(const CDeviceObject* device) {
    // Must list the same blocks as StoreParamRecords; one missing on either side would be lost on
    // saving or loading.
    tagParamRecords r;
    r.CalInfo = device->m_CalInfo;
    r.LinzInfo = device->m_LinzInfo;
    r.EdgeInfo = device->m_EdgeInfo;
    r.RightClick = device->m_RightClick;
    r.HoldInfo = device->m_HoldInfo;
    r.EEPROM = device->m_EEPROM;
    r.RectInfo = device->m_RectInfo;
    memcpy(r.SpareBlock, device->m_ParamFile.SpareBlock, sizeof r.SpareBlock);
    r.RotationRecord = device->m_ParamFile.RotationRecord;
    return r;
}

void StoreParamRecords(const tagParamRecords& r, CDeviceObject* device) {
    device->m_CalInfo = r.CalInfo;
    device->m_LinzInfo = r.LinzInfo;
    device->m_EdgeInfo = r.EdgeInfo;
    device->m_RightClick = r.RightClick;
    device->m_HoldInfo = r.HoldInfo;
    device->m_EEPROM = r.EEPROM;
    device->m_RectInfo = r.RectInfo;
    memcpy(device->m_ParamFile.SpareBlock, r.SpareBlock, sizeof r.SpareBlock);
    device->m_ParamFile.RotationRecord = r.RotationRecord;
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

// A reader set on the device replaces GetEEPROM. Both fill the image in place, and DevGetCalib
// takes any result but 0 as a failure.
int ReadEEPROMFromController(CDeviceObject* device) {
    if (device->m_pEEPROMReader) return device->m_pEEPROMReader(device, device->m_EEPROM.Word);
    return device->GetEEPROM(device->m_EEPROM.Word);
}

}  // namespace

void UseDefaultEEPROM(CDeviceObject* device) { EEPROMSetDefault(&device->m_EEPROM); }

void UseDefaultCalib(CDeviceObject* device) {
    device->m_CalInfo = CornersOf(eeprom::DefaultCorners);
    device->m_LinzInfo = tagLinzInfo{};
    // Has to follow the reset of m_LinzInfo, which would wipe the corners again.
    device->m_LinzInfo.Corner = device->m_CalInfo;
    UseDefaultEEPROM(device);
}

// A single word other than zero is enough; a grid of zeros means no correction at any point.
bool EEPROMHoldsLinearization(const tagEEPROMImage& image) {
    for (int k = 0; k < eeprom::LinzWords; ++k) {
        if (image.Word[eeprom::LinzFirst + k] != 0) return true;
    }
    return false;
}

int CheckEEPROMCalib(CDeviceObject* device) {
    const tagEEPROMImage& image = device->m_EEPROM;
    // One departure from the defaults, in the calibration corners, the grid or the linearization
    // corners, makes the image count as calibrated.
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
        // The image stores the grid in another order than Delta, so the index is mapped.
        tagLinzDelta& delta = device->m_LinzInfo.Delta[eeprom::LinzEntryOfGridPoint(k)];
        // Each word packs two signed bytes, DX low and DY high: 0xFE03 gives DX = 3 and DY = -2.
        delta.DX = static_cast<int8_t>(word & 0xFF);
        delta.DY = static_cast<int8_t>(word >> 8);
    }
    device->m_LinzInfo.Corner = CornersOf(image.Word + eeprom::LinzCornerFirst);
    // Set both ways here, so an image without a grid switches linearization off; ValidateCtrlParam
    // only ever switches it on.
    device->m_LinzEnable = EEPROMHoldsLinearization(image) ? 1 : 0;
    DBGPRINT(LOG_STORAGE, "Convert CalibInfo Success");
}

void CDeviceObject::DevGetCalib() {
    // Cleared first, so that each path without usable calibration, the early return included,
    // leaves it at 0.
    m_bCalibValid = 0;
    DBGPRINT(LOG_INIT, "Entering %s", "DevGetCalib");
    if (!m_Descriptor.bVendorReport) {
        if (ValidateCtrlParam(this)) m_bCalibValid = 1;
    } else if (ReadEEPROMFromController(this) != 0) {
        DBGPRINT(LOG_MAIN, "GetEEPROM Fail!!");
        // A failed read does not fall back to the parameter file.
        return;
    } else if (CheckEEPROMCalib(this)) {
        // A USB controller calibrates its own points with the image it holds.
        if (DevInterface == kDevInterfaceRS232) {
            ConvertEEPROM2CalibInfo(this);
            m_bCalibValid = 1;
        }
    } else if (ValidateCtrlParam(this)) {
        // Reached when the image holds only defaults; the file may still have a calibration.
        m_bCalibValid = 1;
    }
    DBGPRINT(LOG_INIT, "Leaving %s", "DevGetCalib");
}

int ValidateCtrlParam(CDeviceObject* device) {
    DBGPRINT(LOG_PARAMFILE, "Entering %s", "ValidateCtrlParam");
    FILE* file = device->m_ParamFile.ParamFilePath[0] ? fopen(device->m_ParamFile.ParamFilePath, "rbe") : nullptr;
    if (!file) {
        DBGPRINT(LOG_PARAMFILE, "The Calibration file pointer is NULL.");
        return 0;
    }
    DBGPRINT(LOG_PARAMFILE, "The calib file: %s opened.", device->m_ParamFile.ParamFilePath);
    // Loading works on a copy that starts with the device's present values, so a file that is
    // refused leaves the device unchanged.
    tagParamRecords records = ParamRecordsOf(device);
    if (!LoadParamFile(file, &records)) {
        fclose(file);
        return 0;
    }
    StoreParamRecords(records, device);
    if (ParamLinzHasDeltas(device->m_LinzInfo)) device->m_LinzEnable = 1;
    LogLoadedParams(records);
    fclose(file);
    return 1;
}

// Builds the image from the device's present blocks as SaveAllCtrlParam does, so the sum is that
// of a file saved now.
unsigned long CalcCheckSum(CDeviceObject* device) {
    ParamImage image;
    BuildParamImage(ParamRecordsOf(device), &image);
    return ParamImageCheckSum(image);
}

int SaveAllCtrlParam(CDeviceObject* device) {
    const char* path = device->m_ParamFile.ParamFilePath;
    if (!path[0]) {
        DBGPRINT(LOG_STORAGE, "No settings block for this controller: parameter file not written");
        return 0;
    }
    const tagParamRecords records = ParamRecordsOf(device);
    ParamImage image;
    BuildParamImage(records, &image);
    tagParamFileHeader header;
    memcpy(&header, image.data(), sizeof header);

    // Two saves for the same path would use the same temporary name and mix their contents.
    std::lock_guard<std::mutex> lock(g_StorageMutex);
    // The image is written beside the target first, so a failed write leaves the existing
    // parameter file as it was.
    const std::string temp = std::string(path) + ".tmp";
    FILE* file = CreateTempFile(temp.c_str());
    if (!file) {
        DBGPRINT(LOG_STORAGE, "Failed to open file: %s", path);
        return 0;
    }
    DBGPRINT(LOG_STORAGE, "Header.CRC = %X", static_cast<unsigned>(header.CheckSum));
    LogParamTable();
    LogWrittenParams(records);
    // Written as one item, so a partial write gives 0 and is discarded.
    if (fwrite(image.data(), image.size(), 1, file) != 1) {
        DiscardTempFile(file, temp.c_str());
        DBGPRINT(LOG_STORAGE, "Failed to write file: %s", path);
        return 0;
    }
    return CommitTempFile(file, temp.c_str(), path) ? 1 : 0;
}

bool RefreshCtrlParam(CDeviceObject* device) {
    // Only a file that exists is rewritten; having none counts as success, and none is created
    // here.
    if (!device->m_ParamFile.ParamFilePath[0] || access(device->m_ParamFile.ParamFilePath, F_OK) != 0) return true;
    return SaveAllCtrlParam(device) == 1;
}
