// The EEPROM image rewrite that clears the linearization.
#ifndef TOVINIX_UTILITY_PROGRESS_H
#define TOVINIX_UTILITY_PROGRESS_H

#include <cstdint>

// What clearing the linearization makes of the image (64 words): without a linearization the
// default corners become the calibration; with one, its measured corners do (or the default
// corners when they are unusable), and the linearization goes. The checksum is filled in.
// Returns 1 when measured corners were unusable and the default ones were taken.
int ClearLinearizationImage(uint16_t* image);

#endif
