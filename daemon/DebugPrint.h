// The daemon's logger. Every call site tests its bit in DebugLevel and passes that bit as the
// level (DBGPRINT/ERRPRINT do both); the logger itself does not test the mask.
#ifndef TOVINIX_DAEMON_DEBUGPRINT_H
#define TOVINIX_DAEMON_DEBUGPRINT_H

#include <cstdint>
#include <cstdio>

enum LogBits : uint32_t {
    LOG_MAIN = 0x1,
    LOG_INIT = 0x2,
    LOG_PARAM = 0x4,
    LOG_DATA = 0x8,
    LOG_APP = 0x10,
    LOG_STORAGE = 0x20,
    LOG_PIPE = 0x40,
    LOG_PORT = 0x80,
    LOG_SHM = 0x100,
    LOG_THREAD = 0x200,
    LOG_PARAMFILE = 0x400,  // untagged
    LOG_CMD = 0x800,        // untagged
    LOG_BEEP = 0x1000,
    LOG_SCAN = 0x10000,
    LOG_GESTURE = 0x20000,  // untagged
    LOG_EEPROM = 0x40000,   // untagged
    LOG_HOOK = 0x80000,     // untagged
};

constexpr int kLogPathSize = 128;

extern uint32_t DebugLevel;        // log mask
extern uint8_t ShowDebugPosition;  // 0 log file, 1 standard output, 2 both, else nothing
extern char LogPath[kLogPathSize];

void DebugPrint(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ErrorPrint(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The tag of a level and one blank, to a file or to standard output.
void printDBGLevelHead(FILE* file, int level);
void printDBGLevelHead(int level);

#define DBGPRINT(bit, ...)                                      \
    do {                                                        \
        if (DebugLevel & (bit)) DebugPrint((bit), __VA_ARGS__); \
    } while (0)
#define ERRPRINT(bit, ...)                                      \
    do {                                                        \
        if (DebugLevel & (bit)) ErrorPrint((bit), __VA_ARGS__); \
    } while (0)

#endif
