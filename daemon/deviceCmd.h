// What the report-descriptor scan found out about a controller (deviceCmd.cpp); the set-up,
// the calibration source and the decoder read it.
#ifndef TOVINIX_DAEMON_DEVICECMD_H
#define TOVINIX_DAEMON_DEVICECMD_H

#include <cstdint>

struct tagDescriptorInfo {
    uint8_t bVendorReport = 0;       // report ID 3 declared (always set for a serial controller)
    uint8_t bSetFeature = 0;         // report ID 5 declared
    int8_t ResolutionShift[4] = {};  // coordinate shift of reports 1, 2, 4 and 6
};

#endif
