// What the daemon finds out about a controller (deviceCmd.cpp): the report-descriptor scan,
// the IAP query, the text queries and the series code. The set-up, the calibration source, the
// decoder and the API handlers read it.
#ifndef TOVINIX_DAEMON_DEVICECMD_H
#define TOVINIX_DAEMON_DEVICECMD_H

#include <cstdint>

#include "DeviceLimits.h"

constexpr uint8_t kIapFirmware = 1;
constexpr uint8_t kIapBootFirmware = 2;
constexpr uint8_t kIapNone = 3;

struct tagControllerInfo {
    char TypeName[kDeviceTextSize] = {};
    char ModelName[kDeviceTextSize] = {};
    char FWVersion[kDeviceTextSize] = {};
    uint8_t IAPType = kIapFirmware;
    int32_t SeriesCode = 0;  // 0 not identified, 20 boot firmware
};

struct tagDescriptorInfo {
    uint8_t bVendorReport = 0;       // report ID 3 declared (always set for a serial controller)
    uint8_t bSetFeature = 0;         // report ID 5 declared
    int8_t ResolutionShift[4] = {};  // coordinate shift of reports 1, 2, 4 and 6
};

#endif
