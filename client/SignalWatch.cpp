// The watch over one calibration run: the process-wide signal dispositions and X error
// handlers of the run, and a thread that ends the run when a signal comes, when the window is
// destroyed under it, or when Esc is pressed before the window is up.
#include "calmap.h"

#include <cerrno>

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "FrontDebug.h"
#include "RunSignals.h"

namespace {

constexpr char kWatchLost = 'L';      // the window was destroyed under the run
constexpr char kWatchStarted = 'W';   // the window is up: Esc now reaches it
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

}  // namespace

void CalMap::StartSignalWatch() {
    InstallXHandlers(this);
    if (pipe2(m_Watch.pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_Watch.pipe[0] = m_Watch.pipe[1] = -1;
        return;
    }
    m_Watch.ownSignals = InstallRunSignals(m_Watch.pipe[1]);
    if (g_ActiveScreen.load() == this) g_WatchFd = m_Watch.pipe[1];
    m_Watch.running = pthread_create(&m_Watch.thread, nullptr, SignalWatchRoutine, this) == 0;
}

void CalMap::StopSignalWatch() {
    if (m_Watch.running) {
        TellWatcher(m_Watch.pipe[1], kWatchEnd);
        pthread_join(m_Watch.thread, nullptr);
        m_Watch.running = false;
    }
    CloseStartDisplay();
    std::lock_guard<std::mutex> lock(m_Watch.mutex);
    m_Watch.windowUp = false;
}

bool CalMap::EnterWindowPhase() {
    std::lock_guard<std::mutex> lock(m_Watch.mutex);
    if (m_bAbandoned) return false;
    m_Watch.windowUp = true;
    TellWatcher(m_Watch.pipe[1], kWatchStarted);
    return true;
}

void CalMap::EndSignalWatch() {
    if (g_ActiveScreen.load() == this) g_WatchFd = -1;
    RestoreXHandlers(this);
    if (m_Watch.ownSignals) RestoreRunSignals();
    m_Watch.ownSignals = false;
    for (int& fd : m_Watch.pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

void CalMap::WatchWindowDisplay(Display* display) {
    if (g_ActiveScreen.load() == this) g_ActiveDisplay = display;
}

void CalMap::ForgetWindowDisplay(Display* closed) {
    if (g_ActiveDisplay.load() == closed) g_ActiveDisplay = nullptr;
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
// grab of the key on the root window, on a connection of the start's own (only in the run that
// holds the X error handlers: a refused grab must not reach another handler).
void CalMap::OpenStartDisplay() {
    if (g_ActiveScreen.load() != this) return;
    Display* display = XOpenDisplay(m_pDisplayName);
    if (!display) return;
    XSetIOErrorExitHandler(display, StartDisplayLost, &m_Watch.startLost);
    g_StartDisplay = display;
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
