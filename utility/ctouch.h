// The settings utility's start-up, its plug-and-play thread and the helpers its widgets share.
#ifndef TOVINIX_UTILITY_CTOUCH_H
#define TOVINIX_UTILITY_CTOUCH_H

#include <cstdint>

class CTouch;
struct DeviceInfoInShareMem;

constexpr char kProductWord[] = "Tovinix";
constexpr char kUtilityVersion[] = "v1.1.1503";
constexpr char kUtilityRelease[] = "_Release";

// The command-line flags.
struct tagUtilityParam {
    uint8_t ShowVersion;      // -v
    uint8_t ShowVersionLong;  // -V
};

void GetOpt(int argc, char** argv, tagUtilityParam* param);
void InitDebugLogPath();
// 1 when the check word belongs to pid and that process runs.
int CheckDaemonPID(int pid, int checkWord);

// The whole program: options, version lines, the application, the dialog; its exit status.
int TovinixUMain(int argc, char** argv);
// Registers the compiled-in images and translations.
void RegisterUtilityResources();

// One controller: the same whole path and the same ring keys.
bool SameController(const DeviceInfoInShareMem& a, const DeviceInfoInShareMem& b);

// Period of the plug-and-play thread's table check.
extern int PnPPeriodMs;
int IsDevicePnP(CTouch* dialog);
void* PnPThreadRoutine(void* dialog);
void sigmainhand(int signo);

#endif
