// The linearization screen that the 9-point and the 25-point screens are: it measures points of
// a 5 x 5 grid over the screen and stores each grid point's correction in the EEPROM image. Its
// grid kind tells which points it measures and how it makes the result of them.
#ifndef TOVINIX_CLIENT_LINZSCREEN_H
#define TOVINIX_CLIENT_LINZSCREEN_H

#include <cstdint>

#include "calmap.h"
#include "linzmath.h"

// What tells the two linearization screens apart.
struct tagLinzKind {
    const char* tag;          // log prefix, "<CLinz9Cal>"
    const char* runLine;      // the line DoCalibration logs
    int targets;              // 9 or 25
    const int* gridOfTarget;  // grid point of each target; null: the target's own index
    const int* lines;         // grid lines in controller units, the same on both axes
    int lineCount;
    int (*result)(int* measuredX, int* measuredY, int16_t* corner, tagLinzDelta* delta);
};

struct tagLinzState {
    int16_t corner[linz::kCornerValues];  // LL x, LL y, LR x, LR y, UR x, UR y, UL x, UL y
    tagLinzDelta delta[kLinzPoints];      // entry column * 5 + row
    int32_t measuredX[kLinzPoints];       // averaged x of each grid point, then its correction
    int32_t measuredY[kLinzPoints];
};

class CLinzScreen : public CalMap {
public:
    CLinzScreen(const tagLinzKind& kind, CPort* port, char const* displayName);
    explicit CLinzScreen(const tagLinzKind& kind);
    ~CLinzScreen() override;

    void Run() override;
    int DoCalibration(PointCallback callback) override;
    void OnDraw() override;
    void CalCalInfo() override;
    void UpdateCalibInfo() override;
    int OnPoint() override;
    void SaveCurrentInput(int x, int y) override;

    tagLinzState m_Linz;

private:
    void InitGrid();
    // The current target in controller units; false when there is none (past the last target).
    bool CurrentTarget(int target[2]) const;
    int GridPointOf(int target) const;
    static void TakeTarget(CalMap* screen, int target, int32_t x, int32_t y);
    int StoreLinearization();

    const tagLinzKind& m_Kind;
};

#endif
