#include "Tovinix.h"

#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DebugLogPath.h"
#include "DebugPrint.h"
#include "KernelVersion.h"
#include "MainIni.h"
#include "PidFile.h"
#include "manager.h"
#include "rotation.h"

// Written from the signal handler while other code may be reading it, hence atomic.
std::atomic<bool> bDeviceRemoved{false};
// Null until TovinixMain creates the manager, and null again if its shared memory cannot be made.
CManager* g_pCManager = nullptr;

namespace {

// The colon after z makes getopt consume that option's argument, although the option has no
// effect.
constexpr char kOptions[] = "vVfkd:p:r:u:z:";

// Taking the array by reference fixes its size at compile time; a longer path is cut to
// kParamPathSize - 1 characters.
void SetPath(char (&field)[kParamPathSize], const char* value) { snprintf(field, sizeof field, "%s", value); }

// -d: decimal; text that is no number gives 0, a number beyond 32 bits gives every bit.
uint32_t ParseDebugLevel(const char* text) {
    // strtoull sets errno on overflow but never clears it, so an old ERANGE would be mistaken for
    // a new one. "4294967296" and "-1", which wraps to a huge value, both give UINT32_MAX.
    errno = 0;
    unsigned long long value = strtoull(text, nullptr, 10);
    if (errno == ERANGE || value > UINT32_MAX) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

// -p: decimal, kept in 8 bits.
uint8_t ParseOutput(const char* text) { return static_cast<uint8_t>(strtoll(text, nullptr, 10)); }

void InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = SigHandlerRemoveDevice;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR2, &action, nullptr);
}

}  // namespace

void InitDefaultParam(tagDaemonParam* param) {
    *param = tagDaemonParam{};
    SetPath(param->UinputPath, "/dev/input/uinput");
    SetPath(param->SerialPath, "/dev/ttyS0");
    param->DeviceNums = 1;
    param->ResolX = -1;
    param->ResolY = -1;
}

// Must run before ReadMainIni and GetOpt, because it overwrites the block and the log globals they
// may change.
void InitEnvironment(tagDaemonParam* param) {
    DebugLevel = LOG_MAIN;
    ShowDebugPosition = 0;
    InitDefaultParam(param);
    InitDebugLogPath();
    GetKernelVersion();
    GetUSBBytesShift();
    InstallSignalHandlers();
}

int GetOpt(int argc, char* argv[], tagDaemonParam* param) {
    // Keeps getopt from printing its own messages about unknown options or missing arguments.
    opterr = 0;
    optind = 0;  // a full fresh scan, also when called again
    int option;
    while ((option = getopt(argc, argv, kOptions)) != -1) {
        switch (option) {
            case 'v': param->ShowVersion = 1; break;
            case 'V': param->ShowVersionLong = 1; break;
            case 'f': param->ForceRestart = 1; break;
            case 'k': param->KillRunning = 1; break;
            case 'd': DebugLevel = ParseDebugLevel(optarg); break;
            // Only the low 8 bits count: 256 becomes 0 and selects the background, 257 becomes 1
            // and stays in the foreground.
            case 'p': ShowDebugPosition = ParseOutput(optarg); break;
            case 'r':
                SetPath(param->SerialPath, optarg);
                // Marks the path as given by the user, which its text alone cannot show when it
                // equals the default.
                param->CustomPathFlags |= kCustomSerialPath;
                break;
            case 'u':
                SetPath(param->UinputPath, optarg);
                param->CustomPathFlags |= kCustomUinputPath;
                break;
            default: break;  // -z, unknown letters and missing arguments
        }
    }
    // Checked ahead of the version options, so -f -k -v returns 1 and prints no version. With both
    // -v and -V, the short form is printed.
    if (param->KillRunning && param->ForceRestart) {
        DBGPRINT(LOG_MAIN, "Error: The paramerers 'f' & 'k' can not be set at the same time!");
        return 1;
    }
    if (param->ShowVersion) {
        printf("\n\t\t%s version: [%s]\n\n", kDaemonName, kDaemonVersion);
    } else if (param->ShowVersionLong) {
        printf("\n\t\t%s version: [%s%s]\n\n", kDaemonName, kDaemonVersion, kDaemonVersionSuffix);
    } else {
        return kGoOn;
    }
    fflush(stdout);
    return 0;
}

// Called after GetOpt, so the log shows the values that take effect.
void PrintParamToLog(const tagDaemonParam* param) {
    DBGPRINT(LOG_MAIN, "Daemon Version: [%s]", kDaemonVersion);
    DBGPRINT(LOG_PARAM, "DebugMode[%X], ShowDebugPosition[%x]", DebugLevel, ShowDebugPosition);
    DBGPRINT(LOG_PARAM, "DeviceBaudRate[%d]", param->DeviceBaudRate);
    DBGPRINT(LOG_PARAM, "SerialPath = %s", param->SerialPath);
    DBGPRINT(LOG_PARAM, "UinputPath = %s", param->UinputPath);
    DBGPRINT(LOG_PARAM, "ResolX[%d], ResolY[%d]", param->ResolX, param->ResolY);
}

// Does no more than an atomic store, since logging is not safe inside a signal handler.
void SigHandlerRemoveDevice(int signalNumber) {
    if (signalNumber == SIGUSR2) bDeviceRemoved.store(true);
}

void OpenStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open returns the lowest free number, and lower ones were handled first, so it normally
        // lands on fd itself: with 0 open and 1 closed it returns 1. The dup2 covers any other
        // result.
        int opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

int TovinixMain(int argc, char* argv[]) {
    OpenStandardDescriptors();
    static tagDaemonParam param;
    InitEnvironment(&param);
    ReadMainIni(&param);
    int status = GetOpt(argc, argv, &param);
    if (status != kGoOn) return status;
    PrintParamToLog(&param);
    if (ShowDebugPosition == 0) {
        DBGPRINT(LOG_MAIN, "Run process as a background daemon");
        // daemon(0, 0) also changes the working directory to / and points the standard descriptors
        // at /dev/null, so relative paths used later resolve from the root.
        if (daemon(0, 0) != 0) {
            ERRPRINT(LOG_MAIN, "Run process as a background daemon failed");
            return 1;
        }
    }
    status = IsDriverRunning(&param);
    if (status != kGoOn) return status;
    // Has to follow daemon(), which forks: a process id taken earlier would be that of the parent,
    // which has exited.
    status = CheckinPIDtoFile();
    if (status != kGoOn) return status;
    rotation::InitThreads();  // the device threads' display connections
    g_pCManager = new CManager(&param);
    if (g_pCManager->CreateManagerShareMem() != 0) {
        delete g_pCManager;
        g_pCManager = nullptr;
        return 1;
    }
    DBGPRINT(LOG_MAIN, "Loop in endless scan");
    g_pCManager->EndlessScanLoop();
}
