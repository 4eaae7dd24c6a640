// The idle timer of a calibration run: it redraws the window once a second and ends the run
// after 30 seconds without a touch; it counts only while the window exists.
#include <chrono>

#include "FrontDebug.h"
#include "calmap.h"

int CalMap::StartTimerThread() {
    FRONTLOG(DBG_CALIB, "<CalMap> StartTimerThread");
    if (m_bTimerRunning) {
        FRONTLOG(DBG_CALIB, "<CalMap> StartTimerThread has been created before");
        return 0;
    }
    if (!m_bWindowCreated) {
        // Counting before the window exists would end a run whose start waited on the daemon.
        m_Timer.wanted = true;
        return 1;
    }
    m_bTimerStop = 0;
    m_bTimerStopped = 0;
    if (pthread_create(&m_TimerThread, nullptr, TimerThreadRoutine, this) != 0) {
        m_bTimerStopped = 1;
        FRONTLOG(DBG_CALIB, "<CalMap> StartTimerThread Fail");
        return 0;
    }
    m_Timer.joinable = true;
    FRONTLOG(DBG_CALIB, "<CalMap> StartTimerThread Ok");
    m_bTimerRunning = 1;
    return 1;
}

void CalMap::StartWantedTimer() {
    if (m_Timer.wanted) StartTimerThread();
}

int CalMap::StopTimerThread() {
    FRONTLOG(DBG_CALIB, "<CalMap> StopReadThread");
    m_Timer.wanted = false;
    if (!m_Timer.joinable) {
        FRONTLOG(DBG_CALIB, "<CalMap> StopReadThread has been canceled before");
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(m_Timer.mutex);
        m_bTimerStop = 1;
    }
    m_Timer.cv.notify_all();
    pthread_join(m_TimerThread, nullptr);
    m_Timer.joinable = false;
    m_bTimerRunning = 0;
    FRONTLOG(DBG_CALIB, "<CalMap> Thread Canceled");
    return 1;
}

void* CalMap::TimerThreadRoutine(void* arg) {
    CalMap* screen = static_cast<CalMap*>(arg);
    FRONTLOG(DBG_CALIB, "<Timer> TimerThreadRoutine is running");
    std::unique_lock<std::mutex> lock(screen->m_Timer.mutex);
    while (!screen->m_bTimerStop) {
        if (screen->m_Timer.cv.wait_for(lock, std::chrono::seconds(1),
                                        [screen] { return screen->m_bTimerStop != 0; })) {
            break;
        }
        lock.unlock();
        screen->TimerTick();
        lock.lock();
    }
    FRONTLOG(DBG_CALIB, "<Timer> TimerThreadRoutine is not running");
    screen->m_bTimerRunning = 0;
    screen->m_bTimerStop = 0;
    screen->m_bTimerStopped = 1;
    return nullptr;
}

void CalMap::TimerTick() {
    if (m_bCompleted || m_bQuitSent || m_Sampling.m_bTouching || !m_bWindowCreated) return;
    int ticks;
    {
        // Not in the middle of a drawing: the blink and the bar of one picture show one tick.
        CDisplayLock lock(m_pDisplay);
        ticks = ++m_IdleTicks;
    }
    if (ticks < kIdleTicksToQuit) {
        CDisplayLock lock(m_pDisplay);
        SendExposeEvent();
        XFlush(m_pDisplay);
        FRONTLOG(DBG_CALIB, "<Timer>  Send EXPOSE event: count %d", ticks);
        return;
    }
    {
        CDisplayLock lock(m_pDisplay);
        SendQuitEvent();
        XFlush(m_pDisplay);
    }
    m_bQuitSent = 1;
    FRONTLOG(DBG_CALIB, "<Timer> Send QUIT event: count %d", ticks);
}
