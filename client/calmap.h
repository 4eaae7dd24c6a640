// The full-screen window every calibration screen and the draw test derive from: one run on a
// CPort switches the controller's point flow, covers the default X screen, takes the points from
// the port's receive thread and sets everything back at the end.
#ifndef TOVINIX_CLIENT_CALMAP_H
#define TOVINIX_CLIENT_CALMAP_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include <X11/Xlib.h>
#include <pthread.h>

#include "CPort.h"

constexpr int kColorCount = 20;
constexpr int kScreenScale = 2048;      // controller units on each axis
constexpr int kIdleTicksToQuit = 30;    // idle seconds that end a run
constexpr int kQuitKeycode = 81;        // the key the screens send themselves to end the loop
constexpr long kScreenEventMask = 0xA047;
constexpr int kProgressFull = 75;       // samples of one touch drawn as the arc
constexpr int kProgressTaken = 76;      // the target was taken: no arc
constexpr int kDefaultSkip = 25;
constexpr int kDefaultSamples = 50;
constexpr int kTargetRadius = 24;       // a calibration target's cross and arc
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

// The run's watch over signals, the loss of the window and Esc before the window is up: the
// watcher thread and what it may do in each phase of the run (calmap.cpp).
struct tagSignalWatch {
    int pipe[2] = {-1, -1};  // the signal handler's and the run's bytes to the watcher
    pthread_t thread = pthread_t();
    bool running = false;             // the watcher thread was started and not joined yet
    bool ownSignals = false;          // this run holds the process-wide signal dispositions
    std::mutex mutex;                 // the phase below against the watcher's ending of the run
    bool windowUp = false;            // the event loop may run: it is ended through the window
    bool cancelled = false;           // the run was ended during its start: requests cut short
    Display* startDisplay = nullptr;  // the watcher's own connection for Esc during the start
    bool startLost = false;           // that connection broke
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
    // for no reply: the last word to the daemon when the X connection is lost.
    void WriteRestorePackets();

    int m_bOwnPort;
    char m_DevicePath[64];
    const char* m_pDisplayName;
    CPort* m_pPort;
    Display* m_pDisplay;
    GC m_GC;
    XFontStruct* m_pFont;
    Window m_Window;
    Window m_RootWindow;
    int32_t m_Left, m_Right, m_Top, m_Bottom;
    int m_bHookRegistered;
    unsigned long m_Pixel[kColorCount];
    int m_ScreenNo;
    int64_t m_SumX, m_SumY;
    int m_PointCount;
    std::atomic<int> m_CurrentPoint;
    int m_bSkipping;
    int m_SampleCount;
    int m_SamplesPerPoint;
    int m_SkipLeft;
    std::atomic<int> m_bCompleted;
    std::atomic<int> m_bQuit;
    std::atomic<int16_t> m_bWindowCreated;
    pthread_t m_TimerThread;
    std::atomic<int16_t> m_bTimerRunning;
    std::atomic<int16_t> m_bTimerStop;
    std::atomic<int16_t> m_bTimerStopped;
    std::atomic<int> m_IdleTicks;
    std::atomic<int16_t> m_bQuitSent;
    std::atomic<int16_t> m_bTouching;
    std::atomic<int> m_Progress;

    // Run state beyond the screen's own members.
    std::atomic<int> m_bAbandoned;     // Esc or a signal: nothing is stored, whatever was taken
    int m_bTimerWanted;                // the timer starts once the window exists
    int m_bTimerJoinable;
    int m_bKeyboardGrabbed;
    Cursor m_Cursor;
    Window m_WakeWindow;                // wakes the event loop when the window is gone
    std::atomic<int> m_bFormatChanged;  // the run set format 0 (USB families above 1)
    std::atomic<int> m_bFilterChanged;  // the run set filter 1 (USB family 6)
    std::atomic<int> m_bBranchChanged;  // the daemon's branch value may not be 0
    std::mutex m_TimerMutex;
    std::condition_variable m_TimerCv;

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
    void InitMembers();
    void TimerTick();
    int GrabKeyboard();
    void StartSignalWatch();
    void StopSignalWatch();
    static void* SignalWatchRoutine(void* screen);
    void HandleKeyPress(XKeyEvent* key);
    void WakeLoop();
    // The start: screen number, report format and window; false when the run cannot go on.
    bool StartRun();
    bool OpenRunWindow();
    void EndRun(bool usable);
    // Ends the run from the watcher: through the window once it is up, else by cutting the
    // start's requests short.
    void AbandonRun();
    void WatchSignals();
    void OpenStartDisplay();
    bool StartEscapePressed();
    void CloseStartDisplay();

    tagSignalWatch m_Watch;
};

#endif
