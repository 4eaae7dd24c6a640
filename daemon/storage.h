// The EEPROM image's meaning for the daemon, the calibration source and the parameter file: one
// binary file per controller with a byte-sum checksum, a table of typed blocks and the blocks.
#ifndef TOVINIX_DAEMON_STORAGE_H
#define TOVINIX_DAEMON_STORAGE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "DeviceLimits.h"
#include "EEPROMImage.h"
#include "ParamFile.h"
#include "TouchRecords.h"

class CDeviceObject;

// A controller's parameter file: its device figure (the settings-file block number, -1 none),
// the file's path (empty without a block), and the file's spare and rotation blocks, kept to be
// written back as they were read.
struct tagParamFileState {
    int8_t DeviceFigure = -1;
    char ParamFilePath[kDevicePathSize] = {};
    uint8_t SpareBlock[kParamSpareSize] = {};
    uint16_t RotationRecord = 0;
};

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

void UseDefaultEEPROM(CDeviceObject* device);
void UseDefaultCalib(CDeviceObject* device);
int CheckEEPROMCalib(CDeviceObject* device);  // 1 the image holds a calibration
bool EEPROMHoldsLinearization(const tagEEPROMImage& image);
void ConvertEEPROM2CalibInfo(CDeviceObject* device);

// The parameter file's format is ParamFile.h; these read and write the device's own file.
int ValidateCtrlParam(CDeviceObject* device);  // 1 the parameter file was loaded
int SaveAllCtrlParam(CDeviceObject* device);   // 1 written
unsigned long CalcCheckSum(CDeviceObject* device);
// After a settings rewrite: a parameter file that exists is written again, so that the
// settings it also keeps do not go back to old values at the next start. False when it existed
// and could not be written.
bool RefreshCtrlParam(CDeviceObject* device);

#endif
