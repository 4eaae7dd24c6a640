// The draw test: every finger draws its track in a colour of its own over an 8 x 8 grid, from
// the points the daemon has processed; a "Clear" cell wipes the tracks, a "Quit" cell ends it.
#ifndef TOVINIX_CLIENT_DRAW_H
#define TOVINIX_CLIENT_DRAW_H

#include <cstdint>

#include "calmap.h"

constexpr int kDrawContacts = 20;    // contacts that draw tracks
constexpr int kFirstCornerId = 30;   // a rectangle between two points: its first corner
constexpr int kSecondCornerId = 31;  //   and its second
constexpr int kDrawCrossRadius = 3;
constexpr int kTrackWidth = 2;
constexpr int kDrawGridCells = 8;

class CDrawTest : public CalMap {
public:
    CDrawTest(CPort* port, char const* displayName);
    CDrawTest();
    ~CDrawTest() override;

    void Run() override;
    int DoCalibration(PointCallback callback) override;
    void SetReportFormat(unsigned long mode) override;
    void OnDraw() override;
    int OnPoint() override;

    void DrawHintText();
    int IsClear(int px, int py);
    int IsQuit(int px, int py);
    void DrawPoint(int status, int x, int y);

    static const char strClear[];
    static const char strQuit[];

    int32_t m_LastX[kDrawContacts] = {};  // pixel position of each contact's last point
    int32_t m_LastY[kDrawContacts] = {};
    int32_t m_Down[kDrawContacts] = {};  // 1 while the contact touches

private:
    void DrawCorners(int id, bool touching, int px, int py);
    void DrawTrack(int id, bool touching, int px, int py);
};

int DrawPointCallback(void* screen, unsigned char* packet);

#endif
