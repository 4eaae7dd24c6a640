// The 25-point linearization screen: every point of the 5 x 5 grid measured.
#ifndef TOVINIX_CLIENT_CAL25P_H
#define TOVINIX_CLIENT_CAL25P_H

#include "cal9p.h"

class CLinz25Cal : public CalMap {
public:
    CLinz25Cal(CPort* port, char const* displayName);
    CLinz25Cal();
    ~CLinz25Cal() override;

    void Run() override;
    int DoCalibration(PointCallback callback) override;
    void OnDraw() override;
    void CalCalInfo() override;
    void UpdateCalibInfo() override;
    int OnPoint() override;
    void SaveCurrentInput(int x, int y) override;

    tagLinzState m_Linz;
};

#endif
