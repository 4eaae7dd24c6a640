// The X error handlers of a run: an error on another connection of the process still reaches
// the handler that was there before the run, an error on the screen's own connection does not
// (it is logged and the run goes on), and the previous handler is back after the run.
//
//   screen-xerrors
//
// Prints "previous-calls N restored R" and exits 0 when N is 1 (the other connection's error)
// and R is 1; 1 otherwise.
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include <X11/Xlib.h>

#include "CPort.h"
#include "FrontDebug.h"
#include "ScreenDriver.h"
#include "cal4p.h"

namespace {

constexpr XID kNoSuchWindow = 0x1FFFFF;  // in no client's id range on a fresh server
std::atomic<int> g_PreviousCalls{0};

int PreviousHandler(Display*, XErrorEvent*) {
    ++g_PreviousCalls;
    return 0;
}

void ProvokeThenEscape(CalMap* screen, Display* other) {
    while (!screen->m_bWindowCreated) std::this_thread::yield();
    XUnmapWindow(other, kNoSuchWindow);
    XSync(other, False);
    // On the screen's connection no round trip while its loop waits for events (libX11 does
    // not allow it): the error and then the Esc, in this order, come back through the loop.
    CDisplayLock lock(screen->m_pDisplay);
    XUnmapWindow(screen->m_pDisplay, kNoSuchWindow);
    SendEscape(screen->m_pDisplay, screen->m_Window, other);
}

}  // namespace

int main() {
    XInitThreads();
    DbgLevel = DBG_CALIB;
    ShowDebugPosition = 1;
    Display* other = XOpenDisplay(nullptr);
    if (!other) return 1;
    XSetErrorHandler(PreviousHandler);
    std::unique_ptr<CPort> port(OpenFirstController());
    if (!port) return 1;
    port->m_bNoTimer = 1;
    {
        std::unique_ptr<CCal4P> screen(new CCal4P(port.get(), nullptr));
        std::thread provoker(ProvokeThenEscape, screen.get(), other);
        screen->Run();
        provoker.join();
    }
    const int restored = XSetErrorHandler(nullptr) == PreviousHandler;
    std::printf("previous-calls %d restored %d\n", g_PreviousCalls.load(), restored);
    XCloseDisplay(other);
    return g_PreviousCalls == 1 && restored ? 0 : 1;
}
