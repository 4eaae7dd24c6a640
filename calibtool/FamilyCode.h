// The controller family code: the front ends' own numbering of the controller families, from
// the type and model names that the daemon reports.
#ifndef TOVINIX_CALIBTOOL_FAMILYCODE_H
#define TOVINIX_CALIBTOOL_FAMILYCODE_H

#include <cstdint>

constexpr uint8_t kFamilyUnknown = 0;
constexpr uint8_t kFamilyKelvan = 2;
constexpr int8_t kLastCalibratingFamily = 6;  // above it only the draw test is offered

struct tagFamilyMatch {
    uint8_t code;
    const char* logText;  // "<CCalib> Type: ..."
};

// The first row of the family table that the names match (case-sensitive substrings unless
// a row says otherwise); code 0 when none does.
tagFamilyMatch MatchFamily(const char* type, const char* model);

// The model text that the family of code 2 is shown under.
void RewriteKelvanModel(char* model, int size);

#endif
