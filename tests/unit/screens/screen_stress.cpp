// Many 4-point runs in one process, each ended by an Esc key sent from another X connection
// after a random delay, while the daemon (double) streams points and Expose events flood in
// from outside. A run must end, join its threads and leave nothing behind for the next one.
//
//   screen-stress RUNS SEED
//
// Prints "runs N threads-before B threads-after A" and exits 0 when every run ended and the
// thread count came back; 1 otherwise.
#include <dirent.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>

#include <X11/Xlib.h>

#include "CPort.h"
#include "FrontDebug.h"
#include "ScreenDriver.h"
#include "cal4p.h"

namespace {

int ThreadCount() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

// Waits for the screen's window, then after the delay sends it Esc as a keyboard would.
void PressEscape(CalMap* screen, int delayMs, std::atomic<bool>* done) {
    while (!screen->m_bWindowCreated && !done->load()) std::this_thread::yield();
    if (done->load()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    SendEscape(display, screen->m_Window, display);
    XCloseDisplay(display);
}

}  // namespace

int main(int argc, char** argv) {
    XInitThreads();
    if (argc != 3) {
        std::fprintf(stderr, "usage: screen-stress RUNS SEED\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::mt19937 random(static_cast<unsigned>(std::atoi(argv[2])));
    std::uniform_int_distribution<int> delay(0, 150);
    std::unique_ptr<CPort> port(OpenFirstController());
    if (!port) return 1;
    const int before = ThreadCount();
    int ended = 0;
    for (int run = 0; run < runs; ++run) {
        port->m_bNoTimer = static_cast<int16_t>(run % 2);
        std::unique_ptr<CCal4P> screen(new CCal4P(port.get(), nullptr));
        std::atomic<bool> done{false};
        std::thread escape(PressEscape, screen.get(), delay(random), &done);
        screen->Run();
        done = true;
        escape.join();
        ended += screen->m_bQuit && !screen->m_bCompleted;
    }
    const int after = ThreadCount();
    std::printf("runs %d ended %d threads-before %d threads-after %d\n", runs, ended, before, after);
    return ended == runs && after == before ? 0 : 1;
}
