// The calibration tool's view of the controller family code: the family and its log line.
#ifndef TOVINIX_CALIBTOOL_FAMILYCODE_H
#define TOVINIX_CALIBTOOL_FAMILYCODE_H

#include <cstdint>

#include "ControllerFamily.h"

struct tagFamilyMatch {
    uint8_t code;
    const char* logText;  // "<CCalib> Type: ..."
};

// The family the texts match (see FindFamily) with the tool's log line for it.
tagFamilyMatch MatchFamily(const char* type, const char* model);

#endif
