// The calibration window: one run on a port, the X window, the event loop and the idle timer.
#include "calmap.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "FrontDebug.h"
#include "RunSignals.h"

const char* const ColorName[kColorCount] = {
    "YELLOW", "RED",     "Orange",  "GREEN",   "BLUE",    "PURPLE",  "BROWN",
    "#006400", "BLACK",  "WHITE",   "PINK",    "GRAY",    "#8B0000", "#FFB6C1",
    "#FFD700", "#C0C0C0", "#9ACD32", "#FF00FF", "#ADD8E6", "#40C0C0",
};

namespace {

constexpr int kGrabTries = 20;       // about 1 s in all
constexpr int kGrabPauseMs = 50;
constexpr int kDrainPolls = 250;     // 1 ms each: the daemon takes a packet within a few passes
constexpr char kWatchLost = 'L';     // the window was destroyed under the run
constexpr char kWatchStarted = 'W';  // the window is up: Esc now reaches it
constexpr char kWatchStartKey = 'K';  // the start's connection is there: watch it for Esc
constexpr char kWatchEnd = 'E';

// One run at a time owns the process-wide handlers; a nested run leaves them alone.
std::atomic<CalMap*> g_ActiveScreen{nullptr};
std::atomic<Display*> g_ActiveDisplay{nullptr};  // the window's connection
std::atomic<Display*> g_StartDisplay{nullptr};   // the watcher's connection during the start
std::atomic<int> g_WatchFd{-1};
XErrorHandler g_PreviousErrorHandler = nullptr;
XIOErrorHandler g_PreviousIOHandler = nullptr;
bool g_XHandlersInstalled = false;

void TellWatcher(int fd, char byte) {
    if (fd < 0) return;
    while (write(fd, &byte, 1) < 0 && errno == EINTR) {}
}

bool IsRunDisplay(Display* display) {
    return display && (display == g_ActiveDisplay.load() || display == g_StartDisplay.load());
}

// Protocol errors on the run's own connections are logged and ignored (a drawing call that
// fails must not end the process with the branch value left set); others go where they went.
// A window destroyed by another client ends the run: nothing could reach or leave it.
int ScreenErrorHandler(Display* display, XErrorEvent* error) {
    if (IsRunDisplay(display)) {
        FRONTLOG(DBG_CALIB, "<CalMap> X error %d on request %d ignored", error->error_code, error->request_code);
        CalMap* screen = g_ActiveScreen.load();
        if (screen && display == g_ActiveDisplay.load() &&
            (error->error_code == BadWindow || error->error_code == BadDrawable) &&
            error->resourceid == screen->m_Window) {
            TellWatcher(g_WatchFd.load(), kWatchLost);
        }
        return 0;
    }
    return g_PreviousErrorHandler ? g_PreviousErrorHandler(display, error) : 0;
}

// The connection is gone and the previous handler will end the process: tell the daemon first.
// The start's own connection only ends the watch for Esc (see StartDisplayLost).
int ScreenIOErrorHandler(Display* display) {
    if (display && display == g_StartDisplay.load()) return 0;
    CalMap* screen = g_ActiveScreen.load();
    if (screen && display == g_ActiveDisplay.load()) screen->WriteRestorePackets();
    if (g_PreviousIOHandler) return g_PreviousIOHandler(display);
    _exit(1);
}

// Called in place of exit() when the start's connection breaks; its calls then return.
void StartDisplayLost(Display*, void* lost) { *static_cast<bool*>(lost) = true; }

bool InstallXHandlers(CalMap* screen) {
    CalMap* none = nullptr;
    if (!g_ActiveScreen.compare_exchange_strong(none, screen)) return false;
    g_PreviousErrorHandler = XSetErrorHandler(ScreenErrorHandler);
    g_PreviousIOHandler = XSetIOErrorHandler(ScreenIOErrorHandler);
    g_XHandlersInstalled = true;
    return true;
}

void RestoreXHandlers(CalMap* screen) {
    if (g_ActiveScreen.load() != screen || !g_XHandlersInstalled) return;
    XSetErrorHandler(g_PreviousErrorHandler);
    XSetIOErrorHandler(g_PreviousIOHandler);
    g_XHandlersInstalled = false;
    g_ActiveDisplay = nullptr;
    g_ActiveScreen = nullptr;
}

// An event of the type for the window, every other field zero.
XEvent EventFor(int type, Display* display, Window window) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xany.type = type;
    event.xany.display = display;
    event.xany.window = window;
    return event;
}

}  // namespace

CalMap::CalMap(CPort* port, char const* displayName) {
    InitMembers();
    m_pPort = port;
    m_pDisplayName = displayName;
    if (port) {
        const size_t length = strnlen(port->m_DeviceInfo.DevicePath, sizeof m_DevicePath - 1);
        std::memcpy(m_DevicePath, port->m_DeviceInfo.DevicePath, length);
    }
    XInitThreads();
}

CalMap::CalMap() {
    InitMembers();
    m_bOwnPort = 1;
    XInitThreads();
}

void CalMap::InitMembers() {
    m_bOwnPort = 0;
    std::memset(m_DevicePath, 0, sizeof m_DevicePath);
    m_pDisplayName = nullptr;
    m_pPort = nullptr;
    m_pDisplay = nullptr;
    m_GC = nullptr;
    m_pFont = nullptr;
    m_Window = 0;
    m_RootWindow = 0;
    m_Left = m_Right = m_Top = m_Bottom = 0;
    m_bHookRegistered = 0;
    std::memset(m_Pixel, 0, sizeof m_Pixel);
    m_ScreenNo = 0;
    m_SumX = m_SumY = 0;
    m_PointCount = 4;
    m_CurrentPoint = 0;
    m_bSkipping = 1;
    m_SampleCount = 0;
    m_SamplesPerPoint = kDefaultSamples;
    m_SkipLeft = kDefaultSkip;
    m_bCompleted = 0;
    m_bQuit = 0;
    m_bWindowCreated = 0;
    m_TimerThread = pthread_t();
    m_bTimerRunning = 0;
    m_bTimerStop = 0;
    m_bTimerStopped = 1;
    m_IdleTicks = 0;
    m_bQuitSent = 0;
    m_bTouching = 0;
    m_Progress = 0;
    m_bAbandoned = 0;
    m_bTimerWanted = 0;
    m_bTimerJoinable = 0;
    m_bKeyboardGrabbed = 0;
    m_Cursor = 0;
    m_WakeWindow = 0;
    m_bFormatChanged = 0;
    m_bFilterChanged = 0;
    m_bBranchChanged = 0;
}

CalMap::~CalMap() {
    // A run always joins its threads; a screen deleted without a run has none.
    if (m_pPort && m_bOwnPort) {
        FRONTLOG(DBG_CALIB, "<CalMap> Destructor---");
        delete m_pPort;
        m_pPort = nullptr;
    }
}

void CalMap::Run() {}

void CalMap::RunWithTimer(PointCallback callback) {
    const bool timer = m_pPort && !m_pPort->m_bNoTimer;
    if (timer) StartTimerThread();
    DoCalibration(callback);
    if (timer) StopTimerThread();
}

int CalMap::OnPoint() { return 1; }

void CalMap::CalCalInfo() {}

void CalMap::SaveCurrentInput(int, int) {}

void CalMap::OnDraw() {
    if (m_pDisplay) XFlush(m_pDisplay);
}

void CalMap::UpdateCalibInfo() {
    FRONTLOG(DBG_CALIB, "<CalMap> SetReport Format to Caled data");
    SetBranchValue(0);
}

int CalMap::PixelX(int t) const { return m_Left + t * (m_Right - m_Left) / kScreenScale; }

int CalMap::PixelY(int t) const { return m_Top + t * (m_Bottom - m_Top) / kScreenScale; }

int CalMap::SetBranchValue(unsigned long value) {
    if (!m_pPort) return -1;
    unsigned long branch = value;
    // A request that got no answer may still have been taken: it counts as changed from here.
    if (value != 0) m_bBranchChanged = 1;
    int result = m_pPort->SetBranchInfo(&branch);
    if (result != 0 && value == 0) {
        branch = 0;
        result = m_pPort->SetBranchInfo(&branch);
        if (result != 0) FRONTFAIL(DBG_CALIB, "<CalMap> The branch value could not be set back to 0");
    }
    m_bBranchChanged = value != 0 || result != 0;
    return result;
}

// ---- one run -------------------------------------------------------------------------------

int CalMap::DoCalibration(PointCallback callback) {
    FRONTLOG(DBG_CALIB, "<CalMap> DoCalibration");
    if (!m_pPort) {
        FRONTLOG(DBG_CALIB, "<CalMap> DoCalibration --- NULL Port ");
        return 0;
    }
    InstallXHandlers(this);
    StartSignalWatch();
    const bool usable = StartRun();
    if (usable) {
        RegisterPointHook(callback);
        EventMessageLoop();
        UnRegsterPointHook();
    }
    EndRun(usable);
    return 1;
}

// Each step is left out once the run was ended: the window never opens for a run whose start
// was interrupted.
bool CalMap::StartRun() {
    OpenStartDisplay();
    if (!m_bAbandoned) m_ScreenNo = m_pPort->GetScreenNo();
    if (!m_bAbandoned) SetReportFormat(1);
    if (m_bAbandoned) return false;
    return OpenRunWindow();
}

bool CalMap::OpenRunWindow() {
    m_bWindowCreated = static_cast<int16_t>(CreateWindow());
    if (!m_bWindowCreated) {
        FRONTFAIL(DBG_CALIB, "<CalMap> Cannot open the display \"%s\"", XDisplayName(m_pDisplayName));
        return false;
    }
    if (m_bTimerWanted) StartTimerThread();
    // A hidden pointer over a window that takes no keys could only be left by the timer.
    if (!m_bKeyboardGrabbed && !m_bTimerRunning) {
        FRONTFAIL(DBG_CALIB, "<CalMap> No keyboard and no idle timer: the run ends");
        return false;
    }
    std::lock_guard<std::mutex> lock(m_Watch.mutex);
    if (m_bAbandoned) return false;
    m_Watch.windowUp = true;
    TellWatcher(m_Watch.pipe[1], kWatchStarted);
    return true;
}

void CalMap::EndRun(bool usable) {
    StopSignalWatch();
    CloseStartDisplay();
    // Decided only now: no sample can arrive any more to set it again after an Esc.
    if (!usable || m_bAbandoned) m_bCompleted = 0;
    if (m_bWindowCreated) StopTimerThread();
    CalCalInfo();
    if (m_bCompleted) UpdateCalibInfo();
    if (m_Watch.cancelled) {
        // The start was cut short while the daemon kept us waiting: set it back without
        // waiting for its answers again.
        m_pPort->CancelRequests(false);
        WriteRestorePackets();
    } else {
        SetReportFormat(0);
    }
    if (m_bWindowCreated) {
        DestroyWindow();
        m_bWindowCreated = 0;
    }
    RestoreXHandlers(this);
    FRONTLOG(DBG_CALIB, "<CalMap> DoCalibration done ");
    if (m_Watch.ownSignals) RestoreRunSignals();
    m_Watch.ownSignals = false;
    for (int& fd : m_Watch.pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    g_WatchFd = -1;
}

void CalMap::SetReportFormat(unsigned long mode) {
    if (!m_pPort) return;
    const int format = mode == 1 ? 0 : (mode == 0 ? 1 : 0);
    const bool usb = m_pPort->m_DevInterface == kDevInterfaceUSB;
    const int8_t family = static_cast<int8_t>(m_pPort->m_FamilyCode);
    FRONTLOG(DBG_CALIB, "<CalMap> SetReport Format to Raw data");
    // The start goes no further once the run was ended; each change counts from its request.
    const bool start = mode == 1;
    SetBranchValue(mode);
    if (usb && family == 6 && mode == 0) {
        m_pPort->SetSCAPFilter(0);
        m_bFilterChanged = 0;
    }
    if (usb && family > 1 && !(start && m_bAbandoned)) {
        if (format == 0) m_bFormatChanged = 1;
        m_pPort->SetFormat(format);
        if (format != 0) m_bFormatChanged = 0;
    }
    if (usb && family == 6 && start && !m_bAbandoned) {
        m_bFilterChanged = 1;
        m_pPort->SetSCAPFilter(1);
    }
}

void CalMap::WriteRestorePackets() {
    if (!m_pPort || !m_pPort->m_pUser2DaemonFifo) return;
    const bool branch = m_bBranchChanged.exchange(0) != 0;
    const bool filter = m_bFilterChanged.exchange(0) != 0;
    const bool format = m_bFormatChanged.exchange(0) != 0;
    const unsigned char header = m_pPort->m_CmdHeader;
    // The daemon drops what follows a packet in the same read: it takes each one (and a
    // request left in the ring before) on its own.
    auto drain = [this] {
        for (int i = 0; i < kDrainPolls && !IsFifoEmpty(m_pPort->m_pUser2DaemonFifo); ++i) BusyWait(1);
    };
    auto send = [this, &drain](unsigned char* bytes, int size) {
        drain();
        m_pPort->Write(bytes, size);
        drain();
    };
    unsigned char packet[kPortBufferSize];
    if (branch) {
        std::memset(packet, 0, sizeof packet);
        packet[kPktHeader] = header;
        packet[kPktLength] = static_cast<unsigned char>(sizeof(unsigned long) + 2);
        packet[kPktCommand] = kAPICmdDaemon;
        packet[kPktChar] = static_cast<unsigned char>(apicmd::SetBranch);
        send(packet, static_cast<int>(sizeof(unsigned long)) + 4);
    }
    // Controller commands as a USB port writes them: byteShift zeros, then 6 bytes.
    auto controller = [&](unsigned char command, unsigned char a, unsigned char b, unsigned char length) {
        std::memset(packet, 0, sizeof packet);
        unsigned char* at = packet + byteShift;
        at[0] = header;
        at[1] = length;
        at[2] = command;
        at[3] = a;
        at[4] = b;
        send(packet, 6 + byteShift);
    };
    if (filter) controller('6', 0x0E, 0, 3);
    if (format) controller('4', 1, 0, 2);
    FRONTLOG(DBG_CALIB, "<CalMap> The daemon was set back without waiting for its answers");
}

// ---- the window --------------------------------------------------------------------------

int CalMap::CreateWindow() {
    m_pDisplay = XOpenDisplay(m_pDisplayName);
    if (!m_pDisplay) return 0;
    if (g_ActiveScreen.load() == this) g_ActiveDisplay = m_pDisplay;
    CDisplayLock lock(m_pDisplay);
    m_ScreenNo = DefaultScreen(m_pDisplay);
    m_RootWindow = RootWindow(m_pDisplay, m_ScreenNo);
    CalcRect();
    m_Cursor = CreateEmptyCursor();

    XSetWindowAttributes attributes;
    std::memset(&attributes, 0, sizeof attributes);
    attributes.background_pixel = BlackPixel(m_pDisplay, m_ScreenNo);
    attributes.override_redirect = True;
    attributes.cursor = m_Cursor;
    attributes.event_mask = kScreenEventMask;
    m_Window = XCreateWindow(m_pDisplay, m_RootWindow, 0, 0, static_cast<unsigned>(m_Right - m_Left),
                             static_cast<unsigned>(m_Bottom - m_Top), 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWBackPixel | CWOverrideRedirect | CWCursor | CWEventMask,
                             &attributes);
    // Never mapped, selects nothing: an event sent to it with no mask reaches this connection
    // whatever becomes of the screen's window.
    m_WakeWindow = XCreateWindow(m_pDisplay, m_RootWindow, 0, 0, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                 0, nullptr);
    XMapWindow(m_pDisplay, m_Window);
    m_bKeyboardGrabbed = GrabKeyboard();
    LoadFont();
    CreateGC();
    SetFont();
    AllocateColor();
    XSetWindowBackground(m_pDisplay, m_Window, m_Pixel[kColorBackground]);
    XClearWindow(m_pDisplay, m_Window);
    XFlush(m_pDisplay);
    return 1;
}

// The grab fails while another client holds the keyboard or before the window is viewable.
int CalMap::GrabKeyboard() {
    for (int attempt = 0; attempt < kGrabTries; ++attempt) {
        if (XGrabKeyboard(m_pDisplay, m_Window, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess) {
            return 1;
        }
        XUnlockDisplay(m_pDisplay);
        BusyWait(kGrabPauseMs);
        XLockDisplay(m_pDisplay);
    }
    FRONTFAIL(DBG_CALIB, "<CalMap> Keyboard grab failed");
    return 0;
}

void CalMap::CalcRect() {
    m_Left = 0;
    m_Top = 0;
    m_Right = DisplayWidth(m_pDisplay, m_ScreenNo);
    m_Bottom = DisplayHeight(m_pDisplay, m_ScreenNo);
}

Cursor CalMap::CreateEmptyCursor() {
    static const char zero = 0;
    Pixmap source = XCreateBitmapFromData(m_pDisplay, m_RootWindow, &zero, 1, 1);
    Pixmap mask = XCreateBitmapFromData(m_pDisplay, m_RootWindow, &zero, 1, 1);
    XColor black;
    std::memset(&black, 0, sizeof black);
    Cursor cursor = XCreatePixmapCursor(m_pDisplay, source, mask, &black, &black, 0, 0);
    XFreePixmap(m_pDisplay, source);
    XFreePixmap(m_pDisplay, mask);
    return cursor;
}

void CalMap::LoadFont() { m_pFont = XLoadQueryFont(m_pDisplay, "12x24"); }

void CalMap::SetFont() {
    if (m_pFont) XSetFont(m_pDisplay, m_GC, m_pFont->fid);
}

void CalMap::CreateGC() {
    m_GC = XCreateGC(m_pDisplay, m_Window, 0, nullptr);
    XSetLineAttributes(m_pDisplay, m_GC, 5, LineSolid, CapRound, JoinRound);
}

void CalMap::AllocateColor() {
    Colormap colormap = DefaultColormap(m_pDisplay, m_ScreenNo);
    for (int i = 0; i < kColorCount; ++i) {
        XColor color;
        std::memset(&color, 0, sizeof color);
        if (XParseColor(m_pDisplay, colormap, ColorName[i], &color) && XAllocColor(m_pDisplay, colormap, &color)) {
            m_Pixel[i] = color.pixel;
            continue;
        }
        m_Pixel[i] = i == kColorWhite ? WhitePixel(m_pDisplay, m_ScreenNo) : BlackPixel(m_pDisplay, m_ScreenNo);
        FRONTLOG(DBG_CALIB, "<CalMap> Colour %s not allocated", ColorName[i]);
    }
}

void CalMap::UnLoadFont() {
    if (!m_pFont) return;
    XFreeFont(m_pDisplay, m_pFont);
    m_pFont = nullptr;
}

void CalMap::DestroyWindow() {
    if (!m_pDisplay) return;
    {
        CDisplayLock lock(m_pDisplay);
        UnLoadFont();
        XUngrabKeyboard(m_pDisplay, CurrentTime);
        if (m_GC) XFreeGC(m_pDisplay, m_GC);
        m_GC = nullptr;
    }
    // Still the run's while it closes: errors of the last requests arrive during the close.
    Display* closed = m_pDisplay;
    XCloseDisplay(m_pDisplay);
    if (g_ActiveDisplay.load() == closed) g_ActiveDisplay = nullptr;
    m_pDisplay = nullptr;
    m_bKeyboardGrabbed = 0;
}

// ---- drawing -------------------------------------------------------------------------------

void CalMap::DrawCross(int x, int y, int r, unsigned long pixel, int width) {
    if (!m_pDisplay) return;
    CDisplayLock lock(m_pDisplay);
    XSetForeground(m_pDisplay, m_GC, pixel);
    XSetLineAttributes(m_pDisplay, m_GC, static_cast<unsigned>(width), LineSolid, CapRound, JoinRound);
    XDrawLine(m_pDisplay, m_Window, m_GC, x - r, y, x + r, y);
    XDrawLine(m_pDisplay, m_Window, m_GC, x, y - r, x, y + r);
    XDrawArc(m_pDisplay, m_Window, m_GC, x - r, y - r, static_cast<unsigned>(2 * r), static_cast<unsigned>(2 * r), 0,
             360 * 64);
}

void CalMap::DrawProgress(int x, int y, int r, unsigned long pixel, int n) {
    const int extent = (n + 1) * 360 / kProgressFull;
    if (!m_pDisplay) return;
    CDisplayLock lock(m_pDisplay);
    XSetForeground(m_pDisplay, m_GC, pixel);
    XFillArc(m_pDisplay, m_Window, m_GC, x - r, y - r, static_cast<unsigned>(2 * r), static_cast<unsigned>(2 * r),
             90 * 64, extent * 64);
    XSetForeground(m_pDisplay, m_GC, m_Pixel[kColorWhite]);
    XFillArc(m_pDisplay, m_Window, m_GC, x - 4, y - 4, 8, 8, 90 * 64, extent * 64);
}

void CalMap::ResetDrawArea() {
    const int w = m_Right - m_Left;
    const int h = m_Bottom - m_Top;
    m_Left = 0;
    m_Top = 0;
    m_Right = w;
    m_Bottom = h;
    XClearWindow(m_pDisplay, m_Window);
}

void CalMap::DrawTargetScreen(const int* lines, int lineCount, const int* target) {
    if (!m_pDisplay) return;
    CDisplayLock lock(m_pDisplay);
    ResetDrawArea();
    const int w = m_Right;
    const int h = m_Bottom;
    XSetForeground(m_pDisplay, m_GC, m_Pixel[kColorWhite]);
    XSetLineAttributes(m_pDisplay, m_GC, kFrameLineWidth, LineSolid, CapRound, JoinRound);
    for (int i = 0; i < lineCount; ++i) {
        const int t = lines[i];
        XDrawLine(m_pDisplay, m_Window, m_GC, PixelX(t), 0, PixelX(t), h);
        XDrawLine(m_pDisplay, m_Window, m_GC, 0, PixelY(t), w, PixelY(t));
    }
    const bool noTimer = m_pPort && m_pPort->m_bNoTimer;
    if (target) {
        const int x = PixelX(target[0]);
        const int y = PixelY(target[1]);
        const bool blink = !noTimer && (m_IdleTicks & 1);
        DrawCross(x, y, kTargetRadius, m_Pixel[blink ? kColorYellow : kColorWhite], kCrossLineWidth);
        const int progress = m_Progress;
        if (m_bTouching && progress <= kProgressFull) DrawProgress(x, y, kTargetRadius, m_Pixel[kColorBlue], progress);
    }
    if (!noTimer) UpdateTimer(w, h);
    CalMap::OnDraw();
}

void CalMap::UpdateTimer(int w, int h) {
    if (!m_pDisplay) return;
    const int b = m_IdleTicks * w / kIdleTicksToQuit;
    CDisplayLock lock(m_pDisplay);
    XSetForeground(m_pDisplay, m_GC, m_Pixel[kColorBackground]);
    XDrawLine(m_pDisplay, m_Window, m_GC, 0, h - 1, b, h - 1);
    XSetForeground(m_pDisplay, m_GC, m_Pixel[kColorRed]);
    XDrawLine(m_pDisplay, m_Window, m_GC, b, h - 1, w, h - 1);
}

void CalMap::SendQuitEvent() {
    if (!m_pDisplay) return;
    XEvent event = EventFor(KeyPress, m_pDisplay, m_Window);
    event.xkey.root = m_RootWindow;
    event.xkey.subwindow = None;
    event.xkey.time = CurrentTime;
    event.xkey.x = event.xkey.y = 1;
    event.xkey.x_root = event.xkey.y_root = 1;
    event.xkey.same_screen = True;
    event.xkey.keycode = kQuitKeycode;
    CDisplayLock lock(m_pDisplay);
    XSendEvent(m_pDisplay, m_Window, False, KeyPressMask, &event);
}

void CalMap::WakeLoop() {
    if (!m_pDisplay || !m_WakeWindow) return;
    XEvent event = EventFor(ClientMessage, m_pDisplay, m_WakeWindow);
    event.xclient.format = 32;
    CDisplayLock lock(m_pDisplay);
    XSendEvent(m_pDisplay, m_WakeWindow, False, NoEventMask, &event);
}

void CalMap::SendExposeEvent() {
    if (!m_pDisplay) return;
    XEvent event = EventFor(Expose, m_pDisplay, m_Window);
    event.xexpose.count = 0;
    CDisplayLock lock(m_pDisplay);
    XSendEvent(m_pDisplay, m_Window, False, ExposureMask, &event);
}

// ---- the event loop ------------------------------------------------------------------------

void CalMap::EventMessageLoop() {
    FRONTLOG(DBG_CALIB, "<CalMap> Begin Event Message Loop");
    while (!m_bQuit && m_pPort && m_pDisplay) {
        XEvent event;
        XNextEvent(m_pDisplay, &event);
        FRONTLOG(DBG_CALIB, "<CalMap>  Get an event");
        switch (event.type) {
        case KeyPress:
            HandleKeyPress(&event.xkey);
            break;
        case ButtonPress:
            FRONTLOG(DBG_CALIB, "<CalMap> Button Press: x= %d, y= %d, state = 0x%X", event.xbutton.x_root,
                     event.xbutton.y_root, event.xbutton.state);
            break;
        case ButtonRelease:
            FRONTLOG(DBG_CALIB, "<CalMap> Button Release: x= %d, y= %d, state = 0x%X", event.xbutton.x_root,
                     event.xbutton.y_root, event.xbutton.state);
            break;
        case MotionNotify:
            FRONTLOG(DBG_CALIB, "<CalMap> Motion: x= %d, y= %d, state = 0x%X", event.xmotion.x_root,
                     event.xmotion.y_root, event.xmotion.state);
            break;
        case Expose:
            OnDraw();
            break;
        case ClientMessage:
            if (event.xclient.window == m_WakeWindow) {
                if (m_bAbandoned) m_bQuit = 1;
                break;
            }
            FRONTLOG(DBG_CALIB, "<CalMap> Unknown event");
            break;
        default:
            FRONTLOG(DBG_CALIB, "<CalMap> Unknown event");
            break;
        }
    }
}

void CalMap::HandleKeyPress(XKeyEvent* key) {
    if (key->keycode == kQuitKeycode) {
        m_bQuit = 1;
        OnDraw();
        return;
    }
    KeySym symbol;
    {
        CDisplayLock lock(m_pDisplay);
        symbol = XLookupKeysym(key, 0);
    }
    if (symbol == XK_Escape) {
        m_bAbandoned = 1;
        m_bQuit = 1;
        m_bCompleted = 0;
    }
}

// ---- the point hook ------------------------------------------------------------------------

void CalMap::RegisterPointHook(PointCallback callback) {
    if (!m_pPort) return;
    FRONTLOG(DBG_CALIB, "<CalMap> Register Point Callback Routine");
    if (m_bHookRegistered) m_pPort->UnRegisterHookCallBack();
    m_bHookRegistered = m_pPort->RegisterHookCallBack(this, callback);
}

void CalMap::UnRegsterPointHook() {
    if (!m_bHookRegistered || !m_pPort) return;
    FRONTLOG(DBG_CALIB, "<CalMap> UnRegister Point Callback Routine");
    m_pPort->UnRegisterHookCallBack();
    m_bHookRegistered = 0;
}

// ---- the idle timer ------------------------------------------------------------------------

int CalMap::StartTimerThread() {
    FRONTLOG(DBG_CALIB, "<CalMap> StartTimerThread");
    if (m_bTimerRunning) {
        FRONTLOG(DBG_CALIB, "<CalMap> StartTimerThread has been created before");
        return 0;
    }
    if (!m_bWindowCreated) {
        // Counting before the window exists would end a run whose start waited on the daemon.
        m_bTimerWanted = 1;
        return 1;
    }
    m_bTimerStop = 0;
    m_bTimerStopped = 0;
    if (pthread_create(&m_TimerThread, nullptr, TimerThreadRoutine, this) != 0) {
        m_bTimerStopped = 1;
        FRONTLOG(DBG_CALIB, "<CalMap> StartTimerThread Fail");
        return 0;
    }
    m_bTimerJoinable = 1;
    FRONTLOG(DBG_CALIB, "<CalMap> StartTimerThread Ok");
    m_bTimerRunning = 1;
    return 1;
}

int CalMap::StopTimerThread() {
    FRONTLOG(DBG_CALIB, "<CalMap> StopReadThread");
    m_bTimerWanted = 0;
    if (!m_bTimerJoinable) {
        FRONTLOG(DBG_CALIB, "<CalMap> StopReadThread has been canceled before");
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(m_TimerMutex);
        m_bTimerStop = 1;
    }
    m_TimerCv.notify_all();
    pthread_join(m_TimerThread, nullptr);
    m_bTimerJoinable = 0;
    m_bTimerRunning = 0;
    FRONTLOG(DBG_CALIB, "<CalMap> Thread Canceled");
    return 1;
}

void* CalMap::TimerThreadRoutine(void* arg) {
    CalMap* screen = static_cast<CalMap*>(arg);
    FRONTLOG(DBG_CALIB, "<Timer> TimerThreadRoutine is running");
    std::unique_lock<std::mutex> lock(screen->m_TimerMutex);
    while (!screen->m_bTimerStop) {
        if (screen->m_TimerCv.wait_for(lock, std::chrono::seconds(1), [screen] { return screen->m_bTimerStop != 0; })) {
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
    if (m_bCompleted || m_bQuitSent || m_bTouching || !m_bWindowCreated) return;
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

// ---- signals during a run --------------------------------------------------------------------

void CalMap::StartSignalWatch() {
    if (pipe2(m_Watch.pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_Watch.pipe[0] = m_Watch.pipe[1] = -1;
        return;
    }
    m_Watch.ownSignals = InstallRunSignals(m_Watch.pipe[1]);
    if (g_ActiveScreen.load() == this) g_WatchFd = m_Watch.pipe[1];
    m_Watch.running = pthread_create(&m_Watch.thread, nullptr, SignalWatchRoutine, this) == 0;
}

void CalMap::StopSignalWatch() {
    if (!m_Watch.running) return;
    TellWatcher(m_Watch.pipe[1], kWatchEnd);
    pthread_join(m_Watch.thread, nullptr);
    m_Watch.running = false;
    std::lock_guard<std::mutex> lock(m_Watch.mutex);
    m_Watch.windowUp = false;
}

void* CalMap::SignalWatchRoutine(void* arg) {
    static_cast<CalMap*>(arg)->WatchSignals();
    return nullptr;
}

// A signal, the loss of the window or Esc during the start ends the run the way Esc does, so
// that the normal path sets the daemon back.
void CalMap::WatchSignals() {
    for (;;) {
        std::unique_lock<std::mutex> phase(m_Watch.mutex);
        Display* start = m_Watch.startDisplay;
        phase.unlock();
        struct pollfd fds[2] = {{m_Watch.pipe[0], POLLIN, 0}, {start ? ConnectionNumber(start) : -1, POLLIN, 0}};
        if (poll(fds, start ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (start && fds[1].revents && StartEscapePressed()) {
            FRONTLOG(DBG_CALIB, "<CalMap> Esc before the window was up: the run ends");
            AbandonRun();
        }
        if (!(fds[0].revents & POLLIN)) continue;
        char byte = 0;
        const ssize_t got = read(m_Watch.pipe[0], &byte, 1);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0 || byte == kWatchEnd) break;
        if (byte == kWatchStartKey) continue;
        if (byte == kWatchStarted) {
            CloseStartDisplay();
            continue;
        }
        if (byte == kWatchLost) {
            FRONTFAIL(DBG_CALIB, "<CalMap> The window was destroyed: the run ends");
        } else {
            FRONTLOG(DBG_CALIB, "<CalMap> Signal %d: the run ends", CaughtRunSignal());
        }
        AbandonRun();
    }
    CloseStartDisplay();
}

void CalMap::AbandonRun() {
    std::lock_guard<std::mutex> lock(m_Watch.mutex);
    m_bAbandoned = 1;
    m_bCompleted = 0;
    if (m_Watch.windowUp) {
        CDisplayLock display(m_pDisplay);
        SendQuitEvent();
        WakeLoop();
        XFlush(m_pDisplay);
        return;
    }
    m_Watch.cancelled = true;
    m_pPort->CancelRequests(true);
}

// Until the window takes the keyboard, Esc anywhere on the display ends the start: a passive
// grab of the key on the root window, on a connection of the start's own.
void CalMap::OpenStartDisplay() {
    Display* display = XOpenDisplay(m_pDisplayName);
    if (!display) return;
    XSetIOErrorExitHandler(display, StartDisplayLost, &m_Watch.startLost);
    if (g_ActiveScreen.load() == this) g_StartDisplay = display;
    const KeyCode escape = XKeysymToKeycode(display, XK_Escape);
    if (escape) {
        XGrabKey(display, escape, AnyModifier, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
    }
    XSync(display, False);
    std::lock_guard<std::mutex> lock(m_Watch.mutex);
    m_Watch.startDisplay = display;
    TellWatcher(m_Watch.pipe[1], kWatchStartKey);
}

bool CalMap::StartEscapePressed() {
    Display* display = m_Watch.startDisplay;
    bool escape = false;
    while (!m_Watch.startLost && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress && XLookupKeysym(&event.xkey, 0) == XK_Escape) escape = true;
    }
    if (m_Watch.startLost) CloseStartDisplay();
    return escape;
}

void CalMap::CloseStartDisplay() {
    std::unique_lock<std::mutex> lock(m_Watch.mutex);
    Display* display = m_Watch.startDisplay;
    m_Watch.startDisplay = nullptr;
    lock.unlock();
    if (!display) return;
    XCloseDisplay(display);
    if (g_StartDisplay.load() == display) g_StartDisplay = nullptr;
}
