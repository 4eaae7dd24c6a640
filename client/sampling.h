// Sampling the touches of a calibration run: the point callback all calibration screens share
// turns the stream of point packets into one averaged position per target. Each target takes
// one touch: its first samples are discarded, the next ones averaged, and the lift-off after
// them moves on to the next target.
#ifndef TOVINIX_CLIENT_SAMPLING_H
#define TOVINIX_CLIENT_SAMPLING_H

#include <atomic>
#include <cstdint>

constexpr int kProgressFull = 75;   // samples of one touch drawn as the arc
constexpr int kProgressTaken = 76;  // the target was taken: no arc
constexpr int kDefaultSkip = 25;
constexpr int kDefaultSamples = 50;

// A screen's sampling state: written by the callback on the port's receive thread, read by the
// drawing and the idle timer on other threads (hence the atomics). One record serves one run.
struct tagSampling {
    int64_t m_SumX = 0;  // sums of the accepted samples of the current target
    int64_t m_SumY = 0;
    int m_PointCount = 4;                // targets of the screen
    std::atomic<int> m_CurrentPoint{0};  // the target being measured
    int m_bSkipping = 1;                 // the first samples of a touch are being discarded
    int m_SampleCount = 0;               // samples accumulated for the current target
    int m_SamplesPerPoint = kDefaultSamples;
    int m_SkipLeft = kDefaultSkip;  // samples still to be discarded
    std::atomic<int16_t> m_bTouching{0};
    std::atomic<int> m_Progress{0};  // 0 to 75 drawn as an arc, 76 once the target is taken
};

class CalMap;

// One coordinate of a point packet: the signed 16-bit little-endian value at low, halved.
int PacketValue(const unsigned char* low);

// The point callback of the calibration screens: each kept sample goes to the screen's
// SaveCurrentInput. 0 when the screen is null, else 1.
int CalGetPointCallback(void* screen, unsigned char* packet);

// Adds one sample to the current target of a screen (its SaveCurrentInput). With the target's
// last sample, the average goes to take (the target's index, below targets, and the average x
// and y), the screen shows the next target and, after the last one, counts as completed.
typedef void (*TakeTarget)(CalMap* screen, int target, int32_t x, int32_t y);
void AverageSample(CalMap* screen, int x, int y, int targets, TakeTarget take);

#endif
