// The calibration window: one run on a port, the X window, its drawing and the event loop.
#include "calmap.h"

#include <cstring>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "ControllerFamily.h"
#include "FrontDebug.h"

// The position is the colour number: ScreenColor indexes this table and m_Pixel alike, so an entry
// cannot move without its enum value. kColorBackground is 19, the last entry.
const char* const ColorName[kColorCount] = {
    "YELLOW", "RED",  "Orange",  "GREEN",   "BLUE",    "PURPLE",  "BROWN",   "#006400", "BLACK",   "WHITE",
    "PINK",   "GRAY", "#8B0000", "#FFB6C1", "#FFD700", "#C0C0C0", "#9ACD32", "#FF00FF", "#ADD8E6", "#40C0C0",
};

namespace {

constexpr int kGrabTries = 20;  // about 1 s in all
constexpr int kGrabPauseMs = 50;
constexpr int kDrainPolls = 250;  // 1 ms each: the daemon takes a packet within a few passes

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
    // The port stays the caller's: m_bOwnPort is left 0, so the destructor does not delete it. The
    // display name is kept as a pointer and has to live as long as runs are made.
    m_pPort = port;
    m_pDisplayName = displayName;
    if (port) {
        const size_t length = strnlen(port->m_DeviceInfo.DevicePath, sizeof m_DevicePath - 1);
        std::memcpy(m_DevicePath, port->m_DeviceInfo.DevicePath, length);
    }
    // Has to come before the other Xlib calls: CDisplayLock, and with it the sharing of one
    // connection between threads, depends on it.
    XInitThreads();
}

CalMap::CalMap() {
    m_bOwnPort = 1;
    XInitThreads();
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
    // Decided once, so that the stop matches the start. The timer is asked for before the window
    // exists; OpenRunWindow starts it through StartWantedTimer once there is a window to send
    // events to.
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

// EndRun calls this for a completed run only. An override stores its result here and may clear
// m_bCompleted again when storing fails, as CCal4P does.
void CalMap::UpdateCalibInfo() {
    FRONTLOG(DBG_CALIB, "<CalMap> SetReport Format to Caled data");
    SetBranchValue(0);
}

// Integer scaling that rounds down: in a window 1920 pixels wide t = 1024 gives 960 and t = 102
// gives 95 (from 95.6). t = 2048 gives m_Right, one pixel past the window.
int CalMap::PixelX(int t) const { return m_Left + t * (m_Right - m_Left) / kScreenScale; }

int CalMap::PixelY(int t) const { return m_Top + t * (m_Bottom - m_Top) / kScreenScale; }

int CalMap::SetBranchValue(unsigned long value) {
    if (!m_pPort) return -1;
    unsigned long branch = value;
    // A request that got no answer may still have been taken: it counts as changed from here.
    if (value != 0) m_Changed.branch = 1;
    int result = m_pPort->SetBranchInfo(&branch);
    if (result != 0 && value == 0) {
        branch = 0;
        result = m_pPort->SetBranchInfo(&branch);
        if (result != 0) FRONTFAIL(DBG_CALIB, "<CalMap> The branch value could not be set back to 0");
    }
    // After a nonzero value the mark stays whatever the result; after 0 it goes only when the
    // request succeeded. If both resets fail it remains 1, and WriteRestorePackets would still
    // send the reset.
    m_Changed.branch = value != 0 || result != 0;
    return result;
}

// ---- one run -------------------------------------------------------------------------------

int CalMap::DoCalibration(PointCallback callback) {
    FRONTLOG(DBG_CALIB, "<CalMap> DoCalibration");
    if (!m_pPort) {
        FRONTLOG(DBG_CALIB, "<CalMap> DoCalibration --- NULL Port ");
        return 0;
    }
    // The watch is up before the first request to the daemon, so that a run can be ended while its
    // start waits. From here on EndRun is reached whether the start succeeds or not.
    StartSignalWatch();
    const bool usable = StartRun();
    if (usable) {
        RegisterPointHook(callback);
        EventMessageLoop();
        // The hook goes before EndRun: the receive thread's callback takes samples and draws,
        // while EndRun evaluates the samples and closes the window.
        UnRegsterPointHook();
    }
    EndRun(usable);
    // 1 means only that there was a port: a failed start or an Esc returns it too. The outcome is
    // in m_bCompleted.
    return 1;
}

// Each step is left out once the run was ended: the window never opens for a run whose start
// was interrupted.
bool CalMap::StartRun() {
    // Opened before the requests below, which can wait for the daemon: until the window exists,
    // Esc is noticed through this separate connection.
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
    StartWantedTimer();
    // A hidden pointer over a window that takes no keys could only be left by the timer.
    if (!m_bKeyboardGrabbed && !m_bTimerRunning) {
        FRONTFAIL(DBG_CALIB, "<CalMap> No keyboard and no idle timer: the run ends");
        return false;
    }
    // The run may have been ended while the window was being made. False skips the event loop, and
    // EndRun still closes the window because m_bWindowCreated is set.
    return EnterWindowPhase();
}

void CalMap::EndRun(bool usable) {
    // Joins the watcher first, so that m_bAbandoned and m_Watch.cancelled cannot change under the
    // decisions below.
    StopSignalWatch();
    // Decided only now: no sample can arrive any more to set it again after an Esc.
    if (!usable || m_bAbandoned) m_bCompleted = 0;
    if (m_bWindowCreated) StopTimerThread();
    // Runs for an incomplete or abandoned run too, so an override has to cope with targets that
    // were not touched: in CCal4P their averages may still be 0.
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
    FRONTLOG(DBG_CALIB, "<CalMap> DoCalibration done ");
    // Comes last because it raises a caught signal again, which may end the process: by then the
    // restore has been done and the window closed.
    EndSignalWatch();
}

void CalMap::SetReportFormat(unsigned long mode) {
    if (!m_pPort) return;
    // Mode 1 (the start) gives format 0 and mode 0 (the end) gives format 1; other modes also give
    // 0.
    const int format = mode == 1 ? 0 : (mode == 0 ? 1 : 0);
    const bool usb = m_pPort->m_DevInterface == kDevInterfaceUSB;
    // Taken as a signed byte: a code of 0xFF counts as -1 and fails the family > 1 test below.
    const int8_t family = static_cast<int8_t>(m_pPort->m_FamilyCode);
    FRONTLOG(DBG_CALIB, "<CalMap> SetReport Format to Raw data");
    // The start goes no further once the run was ended; each change counts from its request.
    const bool start = mode == 1;
    SetBranchValue(mode);
    // At the end the filter goes off before the format changes, the reverse of the start. Each
    // mark is set before its request and cleared after it, so a run broken off in between restores
    // once too often rather than not at all.
    if (usb && family == kFamilyWsq3650 && mode == 0) {
        m_pPort->SetSCAPFilter(0);
        m_Changed.filter = 0;
    }
    // The test is repeated for each step because the run can be ended while the request before it
    // waits. The end of a run (mode 0) ignores m_bAbandoned: it has to restore in either case.
    if (usb && family > 1 && !(start && m_bAbandoned)) {
        if (format == 0) m_Changed.format = 1;
        m_pPort->SetFormat(format);
        if (format != 0) m_Changed.format = 0;
    }
    if (usb && family == kFamilyWsq3650 && start && !m_bAbandoned) {
        m_Changed.filter = 1;
        m_pPort->SetSCAPFilter(1);
    }
}

void CalMap::WriteRestorePackets() {
    if (!m_pPort || !m_pPort->m_pUser2DaemonFifo) return;
    // exchange reads and clears each mark in one step, so a second call does not write the same
    // restore again. The return above leaves the marks set.
    const bool branch = m_Changed.branch.exchange(0) != 0;
    const bool filter = m_Changed.filter.exchange(0) != 0;
    const bool format = m_Changed.format.exchange(0) != 0;
    const unsigned char header = m_pPort->m_CmdHeader;
    // The daemon drops what follows a packet in the same read: it takes each one (and a
    // request left in the ring before) on its own.
    auto drain = [this] {
        // Gives up after about 250 ms, and send then goes on anyway. With a wait before and after
        // each packet, three packets take about 1.5 s at worst.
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
        // The length byte is 2 less than the bytes written: with an 8-byte unsigned long it is 10,
        // and 12 bytes go out. The value itself is left at the zeros from memset, which is branch
        // 0.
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
    WatchWindowDisplay(m_pDisplay);
    CDisplayLock lock(m_pDisplay);
    m_ScreenNo = DefaultScreen(m_pDisplay);
    m_RootWindow = RootWindow(m_pDisplay, m_ScreenNo);
    CalcRect();
    m_Cursor = CreateEmptyCursor();

    XSetWindowAttributes attributes;
    std::memset(&attributes, 0, sizeof attributes);
    attributes.background_pixel = BlackPixel(m_pDisplay, m_ScreenNo);
    // The window manager leaves such a window alone: it gets no frame and stays at (0, 0), but it
    // is not given the keyboard either, hence the grab below.
    attributes.override_redirect = True;
    attributes.cursor = m_Cursor;
    attributes.event_mask = kScreenEventMask;
    m_Window = XCreateWindow(m_pDisplay, m_RootWindow, 0, 0, static_cast<unsigned>(m_Right - m_Left),
                             static_cast<unsigned>(m_Bottom - m_Top), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel | CWOverrideRedirect | CWCursor | CWEventMask, &attributes);
    // Never mapped, selects nothing: an event sent to it with no mask reaches this connection
    // whatever becomes of the screen's window.
    m_WakeWindow =
        XCreateWindow(m_pDisplay, m_RootWindow, 0, 0, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, 0, nullptr);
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
        // Gives up the one level of locking that CreateWindow holds, so that other threads can use
        // the connection during the pause. Called with the lock nested deeper, the display would
        // stay locked throughout.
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
    // A mask bit of 0 leaves the pixel undrawn, so the 1 x 1 cursor is invisible. The cursor does
    // not need the pixmaps once it is created, so both can be freed at once.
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
        // The lock ends with this block: XCloseDisplay frees the Display, and a CDisplayLock that
        // outlived it would unlock freed memory.
        CDisplayLock lock(m_pDisplay);
        UnLoadFont();
        XUngrabKeyboard(m_pDisplay, CurrentTime);
        if (m_GC) XFreeGC(m_pDisplay, m_GC);
        m_GC = nullptr;
    }
    // Still the run's while it closes: errors of the last requests arrive during the close.
    Display* closed = m_pDisplay;
    XCloseDisplay(m_pDisplay);
    ForgetWindowDisplay(closed);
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
    // n counts from 0: n = 0 already gives 360 / kProgressFull degrees, and kProgressFull - 1
    // gives the full 360. DrawTargetScreen also lets kProgressFull through; X cuts the larger
    // extent to a full circle.
    const int extent = (n + 1) * 360 / kProgressFull;
    if (!m_pDisplay) return;
    CDisplayLock lock(m_pDisplay);
    XSetForeground(m_pDisplay, m_GC, pixel);
    // Angles are in 1/64 degree: 90 is the top of the circle and a positive extent runs
    // counterclockwise, so the pie grows leftwards from 12 o'clock.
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
        // Odd idle ticks paint the cross yellow and even ones white; without the idle timer it
        // stays white.
        const bool blink = !noTimer && (m_IdleTicks & 1);
        DrawCross(x, y, kTargetRadius, m_Pixel[blink ? kColorYellow : kColorWhite], kCrossLineWidth);
        const int progress = m_Sampling.m_Progress;
        if (m_Sampling.m_bTouching && progress <= kProgressFull)
            DrawProgress(x, y, kTargetRadius, m_Pixel[kColorBlue], progress);
    }
    if (!noTimer) UpdateTimer(w, h);
    // Named with its class to reach the flush: a plain OnDraw() would call the override, and
    // CCal4P's, for one, comes straight back here.
    CalMap::OnDraw();
}

void CalMap::UpdateTimer(int w, int h) {
    if (!m_pDisplay) return;
    // The background part grows from the left: after 15 of the 30 ticks in a window 1920 pixels
    // wide b is 960, and half of the red line is left.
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
    // HandleKeyPress knows this message by its keycode alone and, unlike Esc, leaves m_bCompleted
    // as it is: a run that has all its points still stores them.
    event.xkey.keycode = kQuitKeycode;
    CDisplayLock lock(m_pDisplay);
    XSendEvent(m_pDisplay, m_Window, False, KeyPressMask, &event);
}

void CalMap::WakeLoop() {
    if (!m_pDisplay || !m_WakeWindow) return;
    XEvent event = EventFor(ClientMessage, m_pDisplay, m_WakeWindow);
    // The X server accepts only 8, 16 or 32 here; the zero left by EventFor would be an error.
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
    // The conditions are looked at only between events: setting m_bQuit from another thread does
    // not end the wait until an event follows, such as the one from SendQuitEvent.
    while (!m_bQuit && m_pPort && m_pDisplay) {
        XEvent event;
        // Waits without CDisplayLock: held here, it would keep the receive thread from drawing
        // until the next event.
        XNextEvent(m_pDisplay, &event);
        FRONTLOG(DBG_CALIB, "<CalMap>  Get an event");
        switch (event.type) {
            case KeyPress: HandleKeyPress(&event.xkey); break;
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
            case Expose: OnDraw(); break;
            case ClientMessage:
                if (event.xclient.window == m_WakeWindow) {
                    if (m_bAbandoned) m_bQuit = 1;
                    break;
                }
                FRONTLOG(DBG_CALIB, "<CalMap> Unknown event");
                break;
            default: FRONTLOG(DBG_CALIB, "<CalMap> Unknown event"); break;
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
        // Index 0 is the symbol without modifiers, so Esc counts with Shift held too.
        symbol = XLookupKeysym(key, 0);
    }
    if (symbol == XK_Escape) {
        // Esc leaves the loop by the same m_bQuit as the quit key; this mark is the difference
        // that makes EndRun drop the points.
        m_bAbandoned = 1;
        m_bQuit = 1;
        m_bCompleted = 0;
    }
}

// ---- the point hook ------------------------------------------------------------------------

void CalMap::RegisterPointHook(PointCallback callback) {
    if (!m_pPort) return;
    FRONTLOG(DBG_CALIB, "<CalMap> Register Point Callback Routine");
    // A screen has one hook at a time: registering again replaces the callback. The port is handed
    // this object's address, so the hook has to be gone before the screen is deleted.
    if (m_bHookRegistered) m_pPort->UnRegisterHookCallBack();
    m_bHookRegistered = m_pPort->RegisterHookCallBack(this, callback);
}

void CalMap::UnRegsterPointHook() {
    if (!m_bHookRegistered || !m_pPort) return;
    FRONTLOG(DBG_CALIB, "<CalMap> UnRegister Point Callback Routine");
    m_pPort->UnRegisterHookCallBack();
    m_bHookRegistered = 0;
}
