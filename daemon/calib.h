// Calibration maths of the point pipeline: the 4-point mapping onto the calibrated frame, the
// 5 x 5 linearization and the edge-band stretch. Integers only; divisions truncate toward zero.
#ifndef TOVINIX_DAEMON_CALIB_H
#define TOVINIX_DAEMON_CALIB_H

#include <cstdint>

#include "TouchRecords.h"

// Span of the calibrated frame (102 .. 1945).
constexpr int kCalibSpan = kCalibHigh - kCalibLow;

// Maps the quadrilateral of the measured corners onto the calibrated frame, with two triangles
// that share the diagonal LL-UR. Corners that make no triangle turn every point into (0, 0).
void Calibration4Pt(int32_t* x, int32_t* y, const tagCalInfo& cal);

// Subtracts the correction interpolated from the linearization grid.
void Calibration25Pt(int32_t* x, int32_t* y, const tagLinzInfo& linz);

// Stretches (percent above 100) or shrinks the bands outside the calibrated frame, then clamps
// to the controller's range; nothing at all when the switch is off.
void EdgeCompensate(int32_t* x, int32_t* y, const tagEdgeInfo& edge);

// Lowest 32 bits of a wide value as a signed value, without relying on an out-of-range cast.
int32_t Wrap32(int64_t value);

inline int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : value > high ? high : value;
}

#endif
