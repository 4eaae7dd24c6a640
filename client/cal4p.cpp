// The 4-point calibration: four targets near the corners, each the average of one touch, stored
// as the calibration corners of the controller's EEPROM image.
#include "cal4p.h"

#include <cstring>
#include <iterator>

#include "EEPROMImage.h"
#include "FrontDebug.h"
#include "ImageStore.h"
#include "linzmath.h"

const int TargetX[kCal4PTargets] = {102, 1945, 1945, 102};
const int TargetY[kCal4PTargets] = {1945, 1945, 102, 102};

namespace {

constexpr int kFrameLines[] = {102, 1945};

int PacketValue(const unsigned char* low) {
    return static_cast<int16_t>(static_cast<uint16_t>(low[0] | low[1] << 8)) >> 1;
}

void Redraw(CalMap* screen) {
    CDisplayLock lock(screen->m_pDisplay);
    screen->SendExposeEvent();
    if (screen->m_pDisplay) XFlush(screen->m_pDisplay);
}

void TouchSample(CalMap* screen, int x, int y) {
    screen->m_IdleTicks = 0;
    screen->m_bTouching = 1;
    if (screen->m_Progress <= kProgressFull - 1) {
        const int progress = ++screen->m_Progress;
        if (progress % 3 == 0 || progress == kProgressFull - 1) Redraw(screen);
    }
    if (screen->m_bSkipping) {
        if (screen->m_SkipLeft != 0 && --screen->m_SkipLeft == 0) {
            screen->m_bSkipping = 0;
            screen->m_SumX = 0;
            screen->m_SumY = 0;
            screen->m_SampleCount = 0;
        }
    } else if (screen->m_SampleCount < screen->m_SamplesPerPoint) {
        screen->SaveCurrentInput(x, y);
    }
}

void LiftOff(CalMap* screen) {
    screen->m_bTouching = 0;
    screen->m_Progress = 0;
    Redraw(screen);
    if (screen->m_SampleCount < screen->m_SamplesPerPoint) {
        // Lifted too early: the same target from the start.
        screen->m_SkipLeft = kDefaultSkip;
        screen->m_bSkipping = 1;
        screen->m_SampleCount = 0;
    } else if (screen->m_CurrentPoint >= screen->m_PointCount) {
        {
            CDisplayLock lock(screen->m_pDisplay);
            screen->SendQuitEvent();
            if (screen->m_pDisplay) XFlush(screen->m_pDisplay);
        }
        screen->m_bQuitSent = 1;
    } else {
        screen->m_bSkipping = 1;
        screen->m_SkipLeft = kDefaultSkip;
    }
}

}  // namespace

int CalGetPointCallback(void* user, unsigned char* packet) {
    if (!user) {
        FRONTLOG(DBG_CALIB, "<CCal4P> Callback Points Fail due to NULL Pointer");
        return 0;
    }
    CalMap* screen = static_cast<CalMap*>(user);
    const int status = packet[1];
    const int x = PacketValue(packet + 2);
    const int y = PacketValue(packet + 4);
    FRONTLOG(DBG_CALIB, "<CCal4P> DrawCallback Points:: state=%X, x=%d, y=%d", status, x, y);
    if (status & kPointTouchBit) {
        TouchSample(screen, x, y);
    } else {
        LiftOff(screen);
    }
    FRONTLOG(DBG_CALIB, "<CCal4P> Callback Points:: X = %d, Y = %d PointsRecved=%d", x, y, screen->m_SampleCount);
    return 1;
}

CCal4P::CCal4P(CPort* port, char const* displayName) : CalMap(port, displayName) { InitTargets(); }

CCal4P::CCal4P() : CalMap() { InitTargets(); }

CCal4P::~CCal4P() = default;

void CCal4P::InitTargets() {
    m_PointCount = kCal4PTargets;
    m_CurrentPoint = 0;
    std::memset(m_Corners, 0, sizeof m_Corners);
    std::memset(m_AvgX, 0, sizeof m_AvgX);
    std::memset(m_AvgY, 0, sizeof m_AvgY);
}

void CCal4P::Run() { RunWithTimer(CalGetPointCallback); }

int CCal4P::DoCalibration(PointCallback callback) {
    FRONTLOG(DBG_CALIB, "<CCal4P> DoCalibration");
    return CalMap::DoCalibration(callback);
}

int CCal4P::OnPoint() { return 1; }

void CCal4P::SaveCurrentInput(int x, int y) {
    m_SumX += x;
    m_SumY += y;
    ++m_SampleCount;
    if (m_SamplesPerPoint == 0 || m_SampleCount != m_SamplesPerPoint) return;
    m_Progress = kProgressTaken;
    const int current = m_CurrentPoint;
    if (current < m_PointCount && current < kCal4PTargets) {
        m_AvgX[current] = static_cast<int32_t>(m_SumX / m_SamplesPerPoint);
        m_AvgY[current] = static_cast<int32_t>(m_SumY / m_SamplesPerPoint);
        m_CurrentPoint = current + 1;
        FRONTLOG(DBG_CALIB, "<CCal4P> Show Next Point:: %d", current + 1);
        OnDraw();
    }
    if (m_CurrentPoint == m_PointCount) m_bCompleted = 1;
}

void CCal4P::OnDraw() {
    // Read once: the receive thread moves it on.
    const int current = m_CurrentPoint;
    const bool shown = current < m_PointCount && current < kCal4PTargets;
    const int target[2] = {shown ? TargetX[current] : 0, shown ? TargetY[current] : 0};
    DrawTargetScreen(kFrameLines, static_cast<int>(std::size(kFrameLines)), shown ? target : nullptr);
}

void CCal4P::CalCalInfo() {
    for (int i = 0; i < kCal4PTargets; ++i) {
        m_Corners[2 * i] = static_cast<int16_t>(m_AvgX[i]);
        m_Corners[2 * i + 1] = static_cast<int16_t>(m_AvgY[i]);
    }
    FRONTLOG(DBG_CALIB, "<CCal4P> LL=(%d,%d)", m_Corners[0], m_Corners[1]);
    FRONTLOG(DBG_CALIB, "<CCal4P> LR=(%d,%d)", m_Corners[2], m_Corners[3]);
    FRONTLOG(DBG_CALIB, "<CCal4P> UL=(%d,%d)", m_Corners[6], m_Corners[7]);
    FRONTLOG(DBG_CALIB, "<CCal4P> UR=(%d,%d)", m_Corners[4], m_Corners[5]);
}

void CCal4P::UpdateCalibInfo() {
    if (!m_pPort) return;
    if (StoreCorners() != 0) m_bCompleted = 0;
}

// 0 when the corners were stored everywhere; otherwise nothing of them is.
int CCal4P::StoreCorners() {
    if (!CornersHaveArea(m_Corners)) {
        FRONTLOG(DBG_CALIB, "<CCal4P> The corners enclose no area: nothing stored");
        return -1;
    }
    // The image's order: LL, LR, UL, UR.
    const int16_t corners[8] = {m_Corners[0], m_Corners[1], m_Corners[2], m_Corners[3],
                                m_Corners[6], m_Corners[7], m_Corners[4], m_Corners[5]};
    tagImageStore store = {"<CCal4P>", DBG_CALIB, nullptr, nullptr};
    store.edit = [&corners](uint16_t* image) {
        // A linearized image keeps its calibration with the linearization's corners.
        const int first = ImageHasLinearization(image) ? eeprom::LinzCornerFirst : eeprom::CalibFirst;
        for (int i = 0; i < eeprom::CalibWords; ++i) image[first + i] = static_cast<uint16_t>(corners[i]);
        return true;
    };
    return StoreImage(m_pPort, store);
}
