// The shared point callback of the calibration screens and its sample averager.
#include "sampling.h"

#include "FrontDebug.h"
#include "calmap.h"

namespace {

void Redraw(CalMap* screen) {
    CDisplayLock lock(screen->m_pDisplay);
    screen->SendExposeEvent();
    if (screen->m_pDisplay) XFlush(screen->m_pDisplay);
}

void TouchSample(CalMap* screen, int x, int y) {
    tagSampling& s = screen->m_Sampling;
    screen->m_IdleTicks = 0;
    s.m_bTouching = 1;
    if (s.m_Progress <= kProgressFull - 1) {
        const int progress = ++s.m_Progress;
        if (progress % 3 == 0 || progress == kProgressFull - 1) Redraw(screen);
    }
    if (s.m_bSkipping) {
        if (s.m_SkipLeft != 0 && --s.m_SkipLeft == 0) {
            s.m_bSkipping = 0;
            s.m_SumX = 0;
            s.m_SumY = 0;
            s.m_SampleCount = 0;
        }
    } else if (s.m_SampleCount < s.m_SamplesPerPoint) {
        screen->SaveCurrentInput(x, y);
    }
}

void LiftOff(CalMap* screen) {
    tagSampling& s = screen->m_Sampling;
    s.m_bTouching = 0;
    s.m_Progress = 0;
    Redraw(screen);
    if (s.m_SampleCount < s.m_SamplesPerPoint) {
        // Lifted too early: the same target from the start.
        s.m_SkipLeft = kDefaultSkip;
        s.m_bSkipping = 1;
        s.m_SampleCount = 0;
    } else if (s.m_CurrentPoint >= s.m_PointCount) {
        {
            CDisplayLock lock(screen->m_pDisplay);
            screen->SendQuitEvent();
            if (screen->m_pDisplay) XFlush(screen->m_pDisplay);
        }
        screen->m_bQuitSent = 1;
    } else {
        s.m_bSkipping = 1;
        s.m_SkipLeft = kDefaultSkip;
    }
}

}  // namespace

int PacketValue(const unsigned char* low) {
    return static_cast<int16_t>(static_cast<uint16_t>(low[0] | low[1] << 8)) >> 1;
}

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
    FRONTLOG(DBG_CALIB, "<CCal4P> Callback Points:: X = %d, Y = %d PointsRecved=%d", x, y,
             screen->m_Sampling.m_SampleCount);
    return 1;
}

void AverageSample(CalMap* screen, int x, int y, int targets, TakeTarget take) {
    tagSampling& s = screen->m_Sampling;
    s.m_SumX += x;
    s.m_SumY += y;
    ++s.m_SampleCount;
    const int samples = s.m_SamplesPerPoint;
    if (samples == 0 || s.m_SampleCount != samples) return;
    s.m_Progress = kProgressTaken;
    const int current = s.m_CurrentPoint;
    if (current < s.m_PointCount && current < targets) {
        take(screen, current, static_cast<int32_t>(s.m_SumX / samples), static_cast<int32_t>(s.m_SumY / samples));
        s.m_CurrentPoint = current + 1;
        screen->OnDraw();
    }
    if (s.m_CurrentPoint == s.m_PointCount) screen->m_bCompleted = 1;
}
