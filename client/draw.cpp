// The draw test screen.
#include "draw.h"

#include <cstdlib>

#include "FrontDebug.h"
#include "sampling.h"

// Turns point packets into coloured tracks over a grid that also holds a Clear and a Quit cell.
// DrawPointCallback decodes a packet and hands it to DrawPoint, which takes the display lock,
// scales the position to pixels and picks DrawCorners or DrawTrack by contact id. Both keep
// positions in m_LastX and m_LastY, and DrawTrack uses m_Down to tell a first touch from a move.
// Lifting a finger inside Clear redraws the screen through OnDraw; inside Quit it sends the quit
// event.
const char CDrawTest::strClear[] = "Clear";
const char CDrawTest::strQuit[] = "Quit";

namespace {

// Columns count from 0 to 7. DrawHintText, IsClear and IsQuit place the same cells by eighths of
// the window instead of these constants, so a cell can be moved only by changing them all
// together.
constexpr int kClearColumn = 1;
constexpr int kQuitColumn = 6;
constexpr int kCellRow = 6;  // counted from the top: the second row from the bottom
constexpr int kFirstIgnoredId = 20;

}  // namespace

CDrawTest::CDrawTest(CPort* port, char const* displayName) : CalMap(port, displayName) {}

CDrawTest::CDrawTest() : CalMap() {}

CDrawTest::~CDrawTest() = default;

void CDrawTest::Run() { DoCalibration(DrawPointCallback); }

int CDrawTest::DoCalibration(PointCallback callback) {
    FRONTLOG(DBG_CALIB, "<CDrawTest> DoCalibration");
    return CalMap::DoCalibration(callback);
}

// Processed points (branch 2) for every family; the controller's format and filter stay.
void CDrawTest::SetReportFormat(unsigned long mode) {
    const unsigned long branch = mode == kBranchRawToApp ? kBranchProcToApp : mode;
    if (m_pPort) SetBranchValue(branch);
}

int CDrawTest::OnPoint() { return 1; }

void CDrawTest::OnDraw() {
    if (!m_pDisplay) return;
    // DrawCorners and DrawTrack call OnDraw while DrawPoint already holds this lock, and
    // DrawHintText takes it once more, so the lock has to allow nesting within one thread.
    CDisplayLock lock(m_pDisplay);
    ResetDrawArea();
    const int w = m_Right;
    const int h = m_Bottom;
    const double cw = w / static_cast<double>(kDrawGridCells);
    const double ch = h / static_cast<double>(kDrawGridCells);
    XSetForeground(m_pDisplay, m_GC, m_Pixel[kColorWhite]);
    XSetLineAttributes(m_pDisplay, m_GC, 1, LineSolid, CapRound, JoinRound);
    for (int i = 0; i <= kDrawGridCells; ++i) {
        const int y = static_cast<int>(i * ch);
        XDrawLine(m_pDisplay, m_Window, m_GC, 0, y, w, y);
    }
    XDrawLine(m_pDisplay, m_Window, m_GC, w - 1, h, w - 1, 0);
    for (int i = 0; i <= kDrawGridCells; ++i) {
        const int x = static_cast<int>(i * cw);
        XDrawLine(m_pDisplay, m_Window, m_GC, x, 0, x, h);
    }
    XDrawLine(m_pDisplay, m_Window, m_GC, w, h - 1, 0, h - 1);
    XSetForeground(m_pDisplay, m_GC, m_Pixel[kColorBlue]);
    // The fill starts one pixel inside the cell and is one pixel smaller, so the grid lines stay
    // visible. With w = 1024 and h = 768 a cell is 128 x 96: Clear is filled from (129, 577) with
    // 127 x 95 pixels.
    const int cellY = static_cast<int>(kCellRow * ch) + 1;
    const unsigned cellW = static_cast<unsigned>(static_cast<int>(cw) - 1);
    const unsigned cellH = static_cast<unsigned>(static_cast<int>(ch) - 1);
    XFillRectangle(m_pDisplay, m_Window, m_GC, static_cast<int>(kClearColumn * cw) + 1, cellY, cellW, cellH);
    XFillRectangle(m_pDisplay, m_Window, m_GC, static_cast<int>(kQuitColumn * cw) + 1, cellY, cellW, cellH);
    DrawHintText();
    CalMap::OnDraw();
}

void CDrawTest::DrawHintText() {
    if (!m_pDisplay) return;
    CDisplayLock lock(m_pDisplay);
    const int w = m_Right - m_Left;
    const int h = m_Bottom - m_Top;
    const int y = h - h / 8 - h / 16;
    XSetForeground(m_pDisplay, m_GC, m_Pixel[kColorWhite]);
    XDrawString(m_pDisplay, m_Window, m_GC, w / 8 + w / 32, y, strClear, 5);
    XDrawString(m_pDisplay, m_Window, m_GC, w - w / 8 - w / 16 - w / 32, y, strQuit, 4);
}

// The bounds are strict, so a point on the border is outside. In a 1024 x 768 window at the
// origin, Clear takes 128 < px < 256 and 576 < py < 672.
int CDrawTest::IsClear(int px, int py) {
    const int w = m_Right - m_Left;
    const int h = m_Bottom - m_Top;
    return m_Left + w / 8 < px && px < m_Left + w / 4 && m_Bottom - h / 4 < py && py < m_Bottom - h / 8;
}

int CDrawTest::IsQuit(int px, int py) {
    const int w = m_Right - m_Left;
    const int h = m_Bottom - m_Top;
    return m_Right - w / 4 < px && px < m_Right - w / 8 && m_Bottom - h / 4 < py && py < m_Bottom - h / 8;
}

// The whole point under the display's lock: the event loop's redraw shares the GC and the
// window rectangle.
void CDrawTest::DrawPoint(int status, int x, int y) {
    CDisplayLock lock(m_pDisplay);
    const int id = (status >> kPointIdShift) & kPointIdMask;
    const bool touching = (status & kPointTouchBit) != 0;
    FRONTLOG(DBG_CALIB, "<CDrawTest> State = %X ContactID = %d ", status, id);
    const int px = PixelX(x);
    const int py = PixelY(y);
    // The rectangle ids lie above kFirstIgnoredId, so they have to be tested first. An id that
    // reaches DrawTrack is below 20, the length of the arrays it indexes there.
    if (id == kFirstCornerId || id == kSecondCornerId) {
        DrawCorners(id, touching, px, py);
    } else if (id >= kFirstIgnoredId) {
        return;
    } else {
        DrawTrack(id, touching, px, py);
    }
    if (m_pDisplay) XFlush(m_pDisplay);
}

// Contact 30 starts a rectangle (in the place of contact 0's last point), contact 31 draws it.
void CDrawTest::DrawCorners(int id, bool touching, int px, int py) {
    FRONTLOG(DBG_CALIB, "<CDrawTest> Received multi-touch event ");
    if (id == kFirstCornerId) {
        if (!touching) return;
        OnDraw();
        m_LastX[0] = px;
        m_LastY[0] = py;
        FRONTLOG(DBG_CALIB, "<CDrawTest> Update first point: X = %d, Y = %d and clear display", px, py);
        return;
    }
    // While the second contact stays down, further packets add rectangles without erasing the
    // earlier ones; its lift redraws the screen.
    if (!touching) {
        OnDraw();
        return;
    }
    FRONTLOG(DBG_CALIB, "<CDrawTest> Update second point: X = %d, Y = %d and draw a rectangle", px, py);
    if (!m_pDisplay) return;
    // From the smaller corner with the absolute size, whichever way the second point lies.
    const int left = px < m_LastX[0] ? px : m_LastX[0];
    const int top = py < m_LastY[0] ? py : m_LastY[0];
    // XDrawRectangle takes unsigned sizes, and a negative difference would wrap to a huge one.
    // First point (300, 200), second (100, 260): left 100, top 200, width 200, height 60.
    const unsigned width = static_cast<unsigned>(std::abs(m_LastX[0] - px));
    const unsigned height = static_cast<unsigned>(std::abs(py - m_LastY[0]));
    XSetForeground(m_pDisplay, m_GC, m_Pixel[kColorYellow]);
    XSetLineAttributes(m_pDisplay, m_GC, kTrackWidth, LineSolid, CapRound, JoinRound);
    XDrawRectangle(m_pDisplay, m_Window, m_GC, left, top, width, height);
}

void CDrawTest::DrawTrack(int id, bool touching, int px, int py) {
    if (touching) {
        // A first touch has no earlier position to join, so it gets a black cross; later packets
        // draw a segment from the last point. The contacts and the grid share one GC, hence the
        // colour and width are set again for each segment.
        if (m_Down[id]) {
            if (m_pDisplay) {
                XSetForeground(m_pDisplay, m_GC, m_Pixel[id]);
                XSetLineAttributes(m_pDisplay, m_GC, kTrackWidth, LineSolid, CapRound, JoinRound);
                XDrawLine(m_pDisplay, m_Window, m_GC, m_LastX[id], m_LastY[id], px, py);
            }
        } else {
            DrawCross(px, py, kDrawCrossRadius, m_Pixel[kColorBlack], 1);
        }
        m_Down[id] = 1;
        m_LastX[id] = px;
        m_LastY[id] = py;
        return;
    }
    if (m_Down[id]) {
        DrawCross(px, py, kDrawCrossRadius, m_Pixel[kColorRed], 1);
        if (m_pDisplay) {
            XSetForeground(m_pDisplay, m_GC, m_Pixel[id]);
            XDrawLine(m_pDisplay, m_Window, m_GC, m_LastX[id], m_LastY[id], px, py);
        }
        // The cells act on the lift, and only for a contact that was down. The test comes after
        // the closing segment, so Clear wipes that too. Other fingers keep their m_Down and last
        // point, and their tracks go on from there.
        if (IsClear(px, py)) {
            OnDraw();
        } else if (IsQuit(px, py)) {
            SendQuitEvent();
        }
    }
    m_Down[id] = 0;
}

int DrawPointCallback(void* user, unsigned char* packet) {
    if (!user) {
        FRONTLOG(DBG_CALIB, "<CDrawTest> Callback Points Fail due to NULL Pointer");
        return 0;
    }
    const int status = packet[1];
    // A packet without this bit is skipped but still answered with 1; 0 is kept for a null user
    // pointer.
    if (!(status & kPointStatusBit)) return 1;
    const int x = PacketValue(packet + 2);
    const int y = PacketValue(packet + 4);
    static_cast<CDrawTest*>(user)->DrawPoint(status, x, y);
    FRONTLOG(DBG_CALIB, "<CDrawTest> DrawCallback Points:: state=%X, (x,y)=(%d,%d)", status, x, y);
    return 1;
}
