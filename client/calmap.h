// The full-screen window every calibration screen and the draw test derive from: one run on a
// CPort switches the controller's point flow, covers the default X screen, takes the points from
// the port's receive thread and sets everything back at the end.
#ifndef TOVINIX_CLIENT_CALMAP_H
#define TOVINIX_CLIENT_CALMAP_H

#include <atomic>
#include <cstdint>

#include <X11/Xlib.h>
#include <pthread.h>

#include "CPort.h"
#include "IdleTimer.h"
#include "SignalWatch.h"
#include "sampling.h"

constexpr int kColorCount = 20;
constexpr int kScreenScale = 2048;    // controller units on each axis
constexpr int kIdleTicksToQuit = 30;  // idle seconds that end a run
constexpr int kQuitKeycode = 81;      // the key the screens send themselves to end the loop
constexpr long kScreenEventMask = 0xA047;
constexpr int kTargetRadius = 24;  // a calibration target's cross and arc
constexpr int kFrameLineWidth = 2;
constexpr int kCrossLineWidth = 5;

extern const char* const ColorName[kColorCount];
enum ScreenColor {
    kColorYellow = 0,
    kColorRed = 1,
    kColorBlue = 4,
    kColorBlack = 8,
    kColorWhite = 9,
    kColorBackground = 19,
};

typedef int (*PointCallback)(void* screen, unsigned char* packet);

// Holds the display's lock for one drawing sequence (nesting is allowed); no-op without a display.
class CDisplayLock {
public:
    explicit CDisplayLock(Display* display) : m_pDisplay(display) {
        if (m_pDisplay) XLockDisplay(m_pDisplay);
    }
    ~CDisplayLock() {
        if (m_pDisplay) XUnlockDisplay(m_pDisplay);
    }
    CDisplayLock(const CDisplayLock&) = delete;
    CDisplayLock& operator=(const CDisplayLock&) = delete;

private:
    Display* m_pDisplay;
};

// Three threads share the display connection: the caller's runs the event loop, the port's
// receive thread draws from the point callback, the idle timer sends events. Every drawing
// sequence holds CDisplayLock; while the loop waits for events, the other threads make no
// request that waits for a reply (libX11 does not allow that).
class CalMap {
public:
    CalMap(CPort* port, char const* displayName);
    CalMap();
    CalMap(const CalMap&) = delete;
    CalMap& operator=(const CalMap&) = delete;

    virtual ~CalMap();
    virtual void Run();
    virtual int DoCalibration(PointCallback callback);
    virtual void SetReportFormat(unsigned long mode);
    virtual void EventMessageLoop();
    virtual void OnDraw();
    virtual void CalCalInfo();
    virtual void UpdateCalibInfo();
    virtual int OnPoint();
    virtual void SaveCurrentInput(int x, int y);

    void DrawCross(int x, int y, int r, unsigned long pixel, int width);
    void DrawProgress(int x, int y, int r, unsigned long pixel, int n);
    void UpdateTimer(int w, int h);
    void SendQuitEvent();
    void SendExposeEvent();
    int CreateWindow();
    void DestroyWindow();
    void RegisterPointHook(PointCallback callback);
    void UnRegsterPointHook();
    int StartTimerThread();
    int StopTimerThread();
    void CalcRect();
    Cursor CreateEmptyCursor();
    void LoadFont();
    void SetFont();
    void CreateGC();
    void AllocateColor();
    void UnLoadFont();
    static void* TimerThreadRoutine(void* screen);

    // Screen geometry: a controller value on each axis to the window's pixel.
    int PixelX(int t) const;
    int PixelY(int t) const;
    // Sets the branch value; a failed reset to 0 is tried once more and reported.
    int SetBranchValue(unsigned long value);
    // Writes branch 0 (and the format and filter a run changed) straight into the ring, waiting
    // for no reply: the last word to the daemon when the X connection is lost, or when the
    // daemon kept a start waiting that was then ended.
    void WriteRestorePackets();

    CPort* m_pPort = nullptr;
    Display* m_pDisplay = nullptr;
    GC m_GC = nullptr;
    Window m_Window = 0;
    int32_t m_Left = 0, m_Right = 0, m_Top = 0, m_Bottom = 0;
    unsigned long m_Pixel[kColorCount] = {};
    tagSampling m_Sampling;  // the shared point callback's (sampling.cpp)
    std::atomic<int> m_bCompleted{0};
    std::atomic<int> m_bQuit{0};
    std::atomic<int16_t> m_bWindowCreated{0};
    std::atomic<int> m_IdleTicks{0};
    std::atomic<int16_t> m_bQuitSent{0};

protected:
    // A calibration run: the idle timer (unless the port has none) around DoCalibration.
    void RunWithTimer(PointCallback callback);
    // The window rectangle back at the window's own size from (0, 0), and the window cleared;
    // the caller holds the display's lock.
    void ResetDrawArea();
    // A calibration screen's picture: the frame lines (controller units, the same on both
    // axes), the target at target[0], target[1] in controller units (none when null) with the
    // touch's progress, and the idle timer.
    void DrawTargetScreen(const int* lines, int lineCount, const int* target);

private:
    // What the run changed in the daemon and the controller, and has not set back yet.
    struct tagDaemonChanges {
        std::atomic<int> branch{0};  // the branch value may not be 0
        std::atomic<int> format{0};  // format 0 was asked for (USB families above 1)
        std::atomic<int> filter{0};  // the filter was switched on (USB family 6)
    };

    // The run (calmap.cpp).
    // The start: screen number, report format and window; false when the run cannot go on.
    bool StartRun();
    bool OpenRunWindow();
    void EndRun(bool usable);
    int GrabKeyboard();
    void HandleKeyPress(XKeyEvent* key);
    void WakeLoop();

    // The idle timer (IdleTimer.cpp): one tick, and the start it was asked for before the
    // window existed.
    void TimerTick();
    void StartWantedTimer();

    // The signal watch (SignalWatch.cpp).
    void StartSignalWatch();
    void StopSignalWatch();  // joins the watcher: nothing ends the run from outside any more
    void EndSignalWatch();   // the process-wide handlers back, a caught signal raised again
    static void* SignalWatchRoutine(void* screen);
    void WatchSignals();
    // Ends the run from the watcher: through the window once it is up, else by cutting the
    // start's requests short.
    void AbandonRun();
    // The window is up: the watcher ends the run through it from now on; false when the run
    // was ended already.
    bool EnterWindowPhase();
    void WatchWindowDisplay(Display* display);
    void ForgetWindowDisplay(Display* closed);
    void OpenStartDisplay();
    bool StartEscapePressed();
    void CloseStartDisplay();

    int m_bOwnPort = 0;
    char m_DevicePath[64] = {};
    const char* m_pDisplayName = nullptr;
    XFontStruct* m_pFont = nullptr;
    Window m_RootWindow = 0;
    int m_bHookRegistered = 0;
    int m_ScreenNo = 0;
    pthread_t m_TimerThread = pthread_t();
    std::atomic<int16_t> m_bTimerRunning{0};
    std::atomic<int16_t> m_bTimerStop{0};
    std::atomic<int16_t> m_bTimerStopped{1};
    tagIdleTimer m_Timer;  // IdleTimer.cpp

    std::atomic<int> m_bAbandoned{0};  // Esc or a signal: nothing is stored, whatever was taken
    int m_bKeyboardGrabbed = 0;
    Cursor m_Cursor = 0;
    Window m_WakeWindow = 0;  // wakes the event loop when the window is gone
    tagDaemonChanges m_Changed;
    tagSignalWatch m_Watch;  // SignalWatch.cpp
};

#endif
