// The front ends' logger and kernel-version rule.
#include "FrontDebug.h"

#include "KernelVersionText.h"
#include "OwnedFile.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

// Formats one log line per call and sends it to standard output, a file or both, and holds the
// kernel version numbers from which the USB command padding is derived. DebugPrint and ErrorPrint
// both pass through WriteLine, which stamps the line and picks the outputs from ShowDebugPosition.
// SetLogPath has to run before lines can reach a file. Likewise GetKernelVersion has to run before
// GetUSBBytesShift, which reads only the stored numbers. This state is plain globals without a
// lock.
unsigned long DbgLevel = 0;
uint8_t ShowDebugPosition = 1;
char LogPath[kFrontLogPathSize];
int Kernel_Major = 0, Kernel_Minor = 0, Kernel_Release = 0;
uint8_t byteShift = 0;

namespace {

enum Output : uint8_t { kToFile = 0, kToStdout = 1, kToBoth = 2 };

const char* LevelTag(int level) {
    switch (level) {
        case DBG_MAIN: return "<Main>";
        case DBG_UTILITY: return "<Utility>";
        case DBG_DEV: return "<Dev>";
        case DBG_THREAD: return "<Thread>";
        case DBG_COMMAND: return "<Command>";
        case DBG_CALIB: return "<Calib>";
        default: return "";
    }
}

struct Stamp {
    char text[32];
};

Stamp TimeStamp() {
    struct timeval now;
    gettimeofday(&now, nullptr);
    time_t seconds = now.tv_sec;
    struct tm local;
    localtime_r(&seconds, &local);
    Stamp stamp;
    snprintf(stamp.text, sizeof stamp.text, "[%02d:%02d:%02d:%03d]-: ", local.tm_hour, local.tm_min, local.tm_sec,
             static_cast<int>(now.tv_usec / 1000));
    return stamp;
}

// The log file lives in /tmp and the calibration tool may run as root: never follow a link,
// and only append to a regular file of our own with a single link.
FILE* OpenLogFile() {
    int fd = OpenOrReplaceOwnedFile(LogPath, O_WRONLY | O_APPEND);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "a");
    // When fdopen fails it leaves the descriptor open, so it must be closed here; on success
    // fclose releases both.
    if (!file) close(fd);
    return file;
}

// What follows the level tag: nothing, "[E] " alone, or "[E] " with the system error's text.
struct LineKind {
    bool error;
    const char* systemError;  // null: none belongs to the failure
};

void WriteStdout(const Stamp& stamp, int level, LineKind kind, const char* format, va_list args) {
    char text[kFrontLineBuffer];
    vsnprintf(text, sizeof text, format, args);
    fputs(stamp.text, stdout);
    printLevelHead(level);
    if (kind.systemError) {
        printf("[E] %s : %s\n", text, kind.systemError);
    } else {
        printf("%s%s \n", kind.error ? "[E] " : "", text);
    }
    fflush(stdout);
}

void WriteFile(const Stamp& stamp, int level, LineKind kind, const char* format, va_list args) {
    FILE* file = OpenLogFile();
    if (!file) return;
    fputs(stamp.text, file);
    printLevelHead(file, level);
    if (kind.error) fputs("[E] ", file);
    vfprintf(file, format, args);
    if (kind.systemError) {
        fprintf(file, ": %s\n", kind.systemError);
    } else {
        fputc('\n', file);
    }
    fclose(file);
}

void WriteLine(int level, LineKind kind, const char* format, va_list args) {
    const Stamp stamp = TimeStamp();
    const uint8_t where = ShowDebugPosition;
    if (where == kToStdout || where == kToBoth) {
        va_list copy;
        va_copy(copy, args);
        WriteStdout(stamp, level, kind, format, copy);
        va_end(copy);
    }
    if (where == kToFile || where == kToBoth) WriteFile(stamp, level, kind, format, args);
}

}  // namespace

void printLevelHead(FILE* file, int level) { fprintf(file, "%s ", LevelTag(level)); }

void printLevelHead(int level) { printLevelHead(stdout, level); }

void DebugPrint(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteLine(level, LineKind{false, nullptr}, format, args);
    va_end(args);
}

void ErrorPrint(int level, const char* format, ...) {
    const int error = errno;
    char text[128];
    const char* message = strerror_r(error, text, sizeof text);
    va_list args;
    va_start(args, format);
    WriteLine(level, LineKind{true, message}, format, args);
    va_end(args);
}

void FailPrint(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteLine(level, LineKind{true, nullptr}, format, args);
    va_end(args);
}

void SetLogPath(const char* programWord) {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    snprintf(LogPath, sizeof LogPath, "/tmp/%sU_%d.%d.%d_%d.log", programWord, local.tm_year + 1900, local.tm_mon + 1,
             local.tm_mday, local.tm_hour);
}

void GetKernelVersionFrom(const char* path) {
    int numbers[3];
    // The 20 bytes leave six after the 14-byte prefix, just enough for "2.6.34". On failure the
    // globals keep their earlier values.
    if (!ReadKernelVersionFile(path, kKernelVersionBytes, numbers)) {
        FRONTLOG(DBG_MAIN, "Open %s failed", path);
        return;
    }
    Kernel_Major = numbers[0];
    Kernel_Minor = numbers[1];
    Kernel_Release = numbers[2];
    FRONTLOG(DBG_MAIN, "Kernel_Major = %d", Kernel_Major);
    FRONTLOG(DBG_MAIN, "Kernel_Minor = %d", Kernel_Minor);
    FRONTLOG(DBG_MAIN, "Kernel_Release = %d", Kernel_Release);
}

void GetKernelVersion() { GetKernelVersionFrom("/proc/version"); }

void GetUSBBytesShift() {
    // Release 2.6.34 gives 1 and 2.6.35 gives 0; the initial 0.0.0 also gives 0.
    byteShift = static_cast<uint8_t>(USBBytesShiftFor(Kernel_Major, Kernel_Minor, Kernel_Release));
}
