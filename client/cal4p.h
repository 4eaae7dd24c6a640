// The 4-point calibration screen and the sampling callback all calibration screens share.
#ifndef TOVINIX_CLIENT_CAL4P_H
#define TOVINIX_CLIENT_CAL4P_H

#include <cstdint>

#include "calmap.h"

constexpr int kCal4PTargets = 4;

// Targets in controller units: lower left, lower right, upper right, upper left.
extern const int TargetX[kCal4PTargets];
extern const int TargetY[kCal4PTargets];

// Turns the point packets of a run into one averaged position per target; the screen files each
// kept sample through its SaveCurrentInput.
int CalGetPointCallback(void* screen, unsigned char* packet);

class CCal4P : public CalMap {
public:
    CCal4P(CPort* port, char const* displayName);
    CCal4P();
    ~CCal4P() override;

    void Run() override;
    int DoCalibration(PointCallback callback) override;
    void OnDraw() override;
    void CalCalInfo() override;
    void UpdateCalibInfo() override;
    int OnPoint() override;
    void SaveCurrentInput(int x, int y) override;

    int16_t m_Corners[8];  // LL x, LL y, LR x, LR y, UR x, UR y, UL x, UL y
    int32_t m_AvgX[kCal4PTargets];
    int32_t m_AvgY[kCal4PTargets];

private:
    void InitTargets();
    int StoreCorners();
};

#endif
