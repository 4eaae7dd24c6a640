// The 4-point calibration screen.
#ifndef TOVINIX_CLIENT_CAL4P_H
#define TOVINIX_CLIENT_CAL4P_H

#include <cstdint>

#include "calmap.h"

constexpr int kCal4PTargets = 4;

// Targets in controller units: lower left, lower right, upper right, upper left.
extern const int TargetX[kCal4PTargets];
extern const int TargetY[kCal4PTargets];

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

    int16_t m_Corners[8] = {};  // LL x, LL y, LR x, LR y, UR x, UR y, UL x, UL y
    int32_t m_AvgX[kCal4PTargets] = {};
    int32_t m_AvgY[kCal4PTargets] = {};

private:
    static void TakeTarget(CalMap* screen, int target, int32_t x, int32_t y);
    int StoreCorners();
};

#endif
