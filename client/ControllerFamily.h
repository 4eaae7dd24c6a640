// The controller family code: the front ends' own numbering of the controller families, from
// the type and model texts that the daemon reports.
#ifndef TOVINIX_CLIENT_CONTROLLERFAMILY_H
#define TOVINIX_CLIENT_CONTROLLERFAMILY_H

#include <cstdint>

constexpr uint8_t kFamilyUnknown = 0;
constexpr uint8_t kFamilyKelvan = 2;
constexpr uint8_t kFamilyWsq3650 = 6;  // its filter is switched on around a calibration run
constexpr uint8_t kLastFamilyCode = 13;
// Families above this one are offered only the draw test: they cannot be calibrated.
constexpr int8_t kLastCalibratingFamily = 6;

struct tagControllerFamily {
    uint8_t code;
    const char* name;  // "KELVAN", ...; "UNKNOWN" for code 0
};

// The first row of the family table that the texts match (case-sensitive substrings unless
// a row says otherwise); code 0 when none does.
tagControllerFamily FindFamily(const char* type, const char* model);

// The name of a family code, "UNKNOWN" for a code no row has.
const char* FamilyName(uint8_t code);

// The model text that the family of code 2 is shown under; a buffer under 7 bytes stays.
void RewriteKelvanModel(char* model, int size);

#endif
