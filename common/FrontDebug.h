// The front ends' logger and kernel-version rule. Every call site tests its bit in DbgLevel and
// passes that bit as the level (FRONTLOG/FRONTERR/FRONTFAIL do it); the logger itself does not test it.
#ifndef TOVINIX_COMMON_FRONTDEBUG_H
#define TOVINIX_COMMON_FRONTDEBUG_H

#include <cstdint>
#include <cstdio>

enum FrontLogBits : unsigned long {
    DBG_MAIN = 1,      // "<Main>"
    DBG_UTILITY = 2,   // "<Utility>"
    DBG_DEV = 4,       // "<Dev>"
    DBG_THREAD = 8,    // "<Thread>"
    DBG_COMMAND = 16,  // "<Command>"
    DBG_CALIB = 32,    // "<Calib>"
};

constexpr int kFrontLogPathSize = 128;
constexpr int kFrontLineBuffer = 512;  // standard-output lines are cut at this length

extern unsigned long DbgLevel;     // level mask
extern uint8_t ShowDebugPosition;  // 0 log file, 1 standard output, 2 both, else nothing
extern char LogPath[kFrontLogPathSize];
extern int Kernel_Major, Kernel_Minor, Kernel_Release;
extern uint8_t byteShift;  // zero bytes in front of a USB controller command

void DebugPrint(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ErrorPrint(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// An error line for a failure that set no system error (a request the daemon did not answer,
// an X call): "[E] " and the text, without the text of errno.
void FailPrint(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The tag of a level and one blank, to a file or to standard output.
void printLevelHead(FILE* file, int level);
void printLevelHead(int level);

// LogPath = "/tmp/<word>U_<year>.<month>.<day>_<hour>.log" for the local time now.
void SetLogPath(const char* programWord);

void GetKernelVersion();
// The same from another file (the kernel's version text lives in /proc/version).
void GetKernelVersionFrom(const char* path);
void GetUSBBytesShift();

#define FRONTLOG(bit, ...)                                    \
    do {                                                      \
        if (DbgLevel & (bit)) DebugPrint((bit), __VA_ARGS__); \
    } while (0)
#define FRONTERR(bit, ...)                                    \
    do {                                                      \
        if (DbgLevel & (bit)) ErrorPrint((bit), __VA_ARGS__); \
    } while (0)
#define FRONTFAIL(bit, ...)                                  \
    do {                                                     \
        if (DbgLevel & (bit)) FailPrint((bit), __VA_ARGS__); \
    } while (0)

#endif
