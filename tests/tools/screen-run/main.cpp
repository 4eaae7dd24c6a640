// Runs one calibration screen on a controller of the running daemon (or its test double) and
// prints how the run ended, for tests that drive the screens from outside.
//
//   screen-run [-p PATH] [-f FAMILY] [-n] [-d MASK] [-D DISPLAY] SCREEN
//
//   SCREEN   a name of the table below ("Cal", ...)
//   -p PATH  the controller's device path (default: the first controller of the table)
//   -f N     the controller family code the front ends would have found (default 0)
//   -n       "NoTimer": no idle timer
//   -d MASK  front-end log mask, logged to standard output (default 32, the screens' lines)
//   -D NAME  X display name (default: DISPLAY)
//
// Prints "result: ok" when the run was finished and stored, "result: terminated" otherwise, and
// exits 0; 1 when no daemon or no such controller; 2 for a bad command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <X11/Xlib.h>
#include <unistd.h>

#include "CPort.h"
#include "FrontDebug.h"
#include "ManagerTable.h"
#include "ScreenTable.h"

namespace {

struct Options {
    const char* path = nullptr;
    int family = 0;
    bool noTimer = false;
    unsigned long mask = DBG_CALIB;
    const char* display = nullptr;
    const char* screen = nullptr;
};

int Usage() {
    std::fprintf(stderr, "usage: screen-run [-p PATH] [-f FAMILY] [-n] [-d MASK] [-D DISPLAY] SCREEN\n");
    return 2;
}

bool ParseOptions(int argc, char** argv, Options* options) {
    int option;
    while ((option = getopt(argc, argv, "p:f:nd:D:")) != -1) {
        switch (option) {
            case 'p': options->path = optarg; break;
            case 'f': options->family = std::atoi(optarg); break;
            case 'n': options->noTimer = true; break;
            case 'd': options->mask = std::strtoul(optarg, nullptr, 0); break;
            case 'D': options->display = optarg; break;
            default: return false;
        }
    }
    if (optind + 1 != argc) return false;
    options->screen = argv[optind];
    return true;
}

// The controller's entry: by exact path, or the first one.
bool FindEntry(const char* path, DeviceInfoInShareMem* found) {
    int shmId = -1;
    ManagerShareMemoryTable* table = AttachManagerTable(&shmId);
    if (!table) return false;
    bool ok = IsDaemonRunning(table->DaemonPID, table->CheckWord) != 0;
    DeviceInfoInShareMem entries[kMaxManagedDevices];
    const int count = ok ? CopyUsedDeviceEntries(table, entries, nullptr, kMaxManagedDevices) : 0;
    DetachManagerTable(table);
    for (int i = 0; i < count; ++i) {
        if (!path || std::strcmp(entries[i].DevicePath, path) == 0) {
            *found = entries[i];
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    XInitThreads();
    Options options;
    if (!ParseOptions(argc, argv, &options)) return Usage();
    const tagScreenMaker* maker = FindScreenMaker(options.screen);
    if (!maker) return Usage();
    DbgLevel = options.mask;
    ShowDebugPosition = 1;
    GetKernelVersion();
    GetUSBBytesShift();

    DeviceInfoInShareMem entry;
    if (!FindEntry(options.path, &entry)) {
        std::printf("no controller\n");
        return 1;
    }
    std::unique_ptr<CPort> port(new CPort(entry));
    port->m_FamilyCode = static_cast<uint8_t>(options.family);
    port->m_bNoTimer = options.noTimer ? 1 : 0;
    std::unique_ptr<CalMap> screen(maker->make(port.get(), options.display));
    screen->Run();
    const bool ok = screen->m_bQuit && screen->m_bCompleted;
    std::printf("quit=%d completed=%d\n", static_cast<int>(screen->m_bQuit), static_cast<int>(screen->m_bCompleted));
    std::printf("result: %s\n", ok ? "ok" : "terminated");
    std::fflush(stdout);
    screen.reset();
    port.reset();
    return 0;
}
