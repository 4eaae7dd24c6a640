// The 9-point linearization screen, and what it shares with the 25-point one: both measure
// points of a 5 x 5 grid over the screen and store each grid point's correction in the EEPROM
// image.
#ifndef TOVINIX_CLIENT_CAL9P_H
#define TOVINIX_CLIENT_CAL9P_H

#include <cstdint>

#include "calmap.h"
#include "linzmath.h"

// What tells the two linearization screens apart.
struct tagLinzKind {
    const char* tag;           // log prefix, "<CLinz9Cal>"
    int targets;               // 9 or 25
    const int* gridOfTarget;   // grid point of each target; null: the target's own index
    const int* lines;          // grid lines in controller units, the same on both axes
    int lineCount;
    int (*result)(int* measuredX, int* measuredY, int16_t* corner, tagLinzDelta* delta);
};

// The members and the steps the two screens share; each screen is a CalMap with one of these.
struct tagLinzState {
    int16_t corner[linz::kCornerValues];  // LL x, LL y, LR x, LR y, UR x, UR y, UL x, UL y
    tagLinzDelta delta[kLinzPoints];      // entry column * 5 + row
    int32_t measuredX[kLinzPoints];       // averaged x of each grid point, then its correction
    int32_t measuredY[kLinzPoints];
};

void LinzInit(CalMap* screen, const tagLinzKind& kind, tagLinzState* state);
// The current target in controller units; false when there is none (past the last target).
bool LinzTarget(const CalMap& screen, const tagLinzKind& kind, int target[2]);
void LinzSaveInput(CalMap* screen, const tagLinzKind& kind, tagLinzState* state, int x, int y);
void LinzResult(CalMap* screen, const tagLinzKind& kind, tagLinzState* state);
void LinzStore(CalMap* screen, const tagLinzKind& kind, const tagLinzState& state);

class CLinz9Cal : public CalMap {
public:
    CLinz9Cal(CPort* port, char const* displayName);
    CLinz9Cal();
    ~CLinz9Cal() override;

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
