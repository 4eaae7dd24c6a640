// beep-probe: drives the daemon's beep and rotation units against the real console, sound
// card and X server, with the daemon's log on standard output.
//   beep-probe console FREQ LENGTH_MS   one console tone; ends after "Beep finish"
//   beep-probe alsa                     one sound-card tone
//   beep-probe rotation COUNT           prints each screen-rotation update until COUNT of them
//                                       or the display connection breaks ("display lost")
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DebugPrint.h"
#include "beep.h"
#include "rotation.h"

namespace {

void Pause() {
    timespec pause{0, 4000000L};
    nanosleep(&pause, nullptr);
}

int Console(int freq, int length) {
    struct sigaction action = {};
    action.sa_handler = StopBeepHandler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    beep::ConsoleBeep(freq, length);
    // The longest tone is 5 s; wait a little longer for its end.
    for (int i = 0; i < 2000 && beep::ConsoleBeepOpen(); ++i) {
        if (beep::FinishConsoleBeep()) break;
        Pause();
    }
    std::printf("console handle %s\n", beep::ConsoleBeepOpen() ? "open" : "closed");
    return 0;
}

int Rotation(int count) {
    rotation::InitThreads();
    bool lost = false;
    Display* display = rotation::OpenDisplay(&lost);
    if (display == nullptr) {
        std::printf("no display\n");
        return 1;
    }
    uint16_t current = rotation::CurrentRotation(display);
    std::printf("start rotation %u orientation %d\n", current, rotation::OrientationOf(current));
    std::fflush(stdout);
    for (int seen = 0; seen < count;) {
        uint16_t rotated = 0;
        if (rotation::NextRotation(display, &rotated)) {
            ++seen;
            std::printf("rotation %u orientation %d\n", rotated, rotation::OrientationOf(rotated));
            std::fflush(stdout);
        }
        if (lost) {
            rotation::CloseDisplay(display);
            std::printf("display lost\n");
            return 0;
        }
        Pause();
    }
    rotation::CloseDisplay(display);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    DebugLevel = LOG_MAIN | LOG_BEEP;
    ShowDebugPosition = 1;
    if (argc == 4 && std::strcmp(argv[1], "console") == 0) return Console(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc == 2 && std::strcmp(argv[1], "alsa") == 0) {
        beep::AlsaBeepPlay();
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "rotation") == 0) return Rotation(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: beep-probe console FREQ LENGTH_MS | alsa | rotation COUNT\n");
    return 2;
}
