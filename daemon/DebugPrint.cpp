#include "DebugPrint.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "DaemonParam.h"
#include "DebugLogPath.h"
#include "OwnedFile.h"

// 1 is LOG_MAIN alone; DebugEnableBits in the settings file replaces the whole mask.
uint32_t DebugLevel = 1;
uint8_t ShowDebugPosition = 0;
char LogPath[kLogPathSize];

namespace {

enum Output : uint8_t { kToFile = 0, kToStdout = 1, kToBoth = 2 };

// Compares the whole value, not single bits: a combination such as LOG_MAIN | LOG_INIT (3) gets no
// tag.
const char* LevelTag(int level) {
    switch (level) {
        case LOG_MAIN: return "<Main>";
        case LOG_INIT: return "<Init>";
        case LOG_PARAM: return "<Param>";
        case LOG_DATA: return "<Data>";
        case LOG_APP: return "<App>";
        case LOG_STORAGE: return "<Storage>";
        case LOG_PIPE: return "<Pipe>";
        case LOG_PORT: return "<Port>";
        case LOG_SHM: return "<Shm>";
        case LOG_THREAD: return "<Thread>";
        case LOG_BEEP: return "<Beep>";
        case LOG_SCAN: return "<Scan>";
        default: return "";
    }
}

// Appends text to a line of capacity size (terminator included) at *used; cuts, never overruns.
void Append(char* line, size_t size, size_t* used, const char* text) {
    // One byte stays reserved for the terminator. *used must not exceed size - 1, or this unsigned
    // subtraction would wrap round to a huge room.
    size_t room = size - 1 - *used;
    size_t length = strnlen(text, room);
    memcpy(line + *used, text, length);
    *used += length;
    line[*used] = '\0';
}

// One whole line: time stamp, tag, blank, "[E] " for errors, the text, and the ending of its
// output. The text is cut so that the ending always fits.
size_t BuildLine(char* line, size_t size, const char* stamp, int level, bool error, bool toStdout,
                 const char* errorText, const char* format, va_list args) {
    char ending[160];
    // The ending is built first because its length must be known before the text is cut. 160 bytes
    // hold the longest one: a blank, the colon and blank, 127 characters of error text and the
    // line end.
    if (error) {
        snprintf(ending, sizeof ending, "%s: %s\n", toStdout ? " " : "", errorText);
    } else {
        snprintf(ending, sizeof ending, "%s\n", toStdout ? " " : "");
    }
    size_t used = 0;
    line[0] = '\0';
    Append(line, size, &used, stamp);
    Append(line, size, &used, LevelTag(level));
    Append(line, size, &used, " ");
    if (error) Append(line, size, &used, "[E] ");
    size_t endingLength = strlen(ending);
    // Compared before subtracting, since the unsigned difference could wrap. Example for standard
    // output: a 17-byte stamp, "<Main>" and a blank make used 24, the ending takes 2, so 1023 - 24
    // - 2 leaves 997 bytes for the text.
    size_t textRoom = size - 1 - used > endingLength ? size - 1 - used - endingLength : 0;
    int wanted = vsnprintf(line + used, textRoom + 1, format, args);
    // vsnprintf returns the length the uncut text would have had, so it is capped at textRoom. On
    // a negative result used stays put and the terminator below drops whatever was written.
    if (wanted > 0) used += static_cast<size_t>(wanted) < textRoom ? static_cast<size_t>(wanted) : textRoom;
    line[used] = '\0';
    Append(line, size, &used, ending);
    return used;
}

// Repeats a write only when a signal interrupted it before any byte went out.
void WriteAll(int fd, const char* data, size_t length) {
    ssize_t written;
    do {
        written = write(fd, data, length);
    } while (written < 0 && errno == EINTR);
}

// Opens and closes the file for each line, so a changed LogPath takes effect with the next line.
void AppendToLogFile(const char* line, size_t length) {
    int fd = OpenOrReplaceOwnedFile(LogPath, O_WRONLY | O_APPEND);
    if (fd < 0) return;  // this line's file copy is dropped
    WriteAll(fd, line, length);
    close(fd);
}

void CurrentStamp(char* stamp, size_t size) {
    timeval now{};
    gettimeofday(&now, nullptr);
    struct tm local {};
    localtime_r(&now.tv_sec, &local);
    FormatLogTimeStamp(stamp, size, local, static_cast<long>(now.tv_usec));
}

void Print(int level, bool error, const char* format, va_list args) {
    // Saved before anything else, because the calls below may change errno. It supplies the error
    // text and is put back at the end, so a caller can still test errno after logging.
    const int savedErrno = errno;
    const uint8_t output = ShowDebugPosition;
    if (output != kToFile && output != kToStdout && output != kToBoth) return;
    char errorText[128] = "";
    if (error) {
        const char* text = strerror_r(savedErrno, errorText, sizeof errorText);
        // The GNU strerror_r may return a pointer to a fixed string and leave the buffer alone;
        // BuildLine gets errorText, so the text is copied there.
        if (text != errorText) snprintf(errorText, sizeof errorText, "%s", text);
    }
    char stamp[32];
    CurrentStamp(stamp, sizeof stamp);
    char line[kLogLineSize];
    if (output != kToFile) {
        va_list copy;
        // A va_list can be walked only once. With kToBoth the file line below still needs args, so
        // this output uses a copy.
        va_copy(copy, args);
        size_t length = BuildLine(line, sizeof line, stamp, level, error, true, errorText, format, copy);
        va_end(copy);
        WriteAll(STDOUT_FILENO, line, length);
    }
    if (output != kToStdout) {
        // Built anew, not reused, because the file's ending lacks the blank that standard output
        // gets before the colon or line end.
        size_t length = BuildLine(line, sizeof line, stamp, level, error, false, errorText, format, args);
        AppendToLogFile(line, length);
    }
    errno = savedErrno;
}

}  // namespace

void DebugPrint(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Print(level, false, format, args);
    va_end(args);
}

void ErrorPrint(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Print(level, true, format, args);
    va_end(args);
}

void printDBGLevelHead(FILE* file, int level) { fprintf(file, "%s ", LevelTag(level)); }

void printDBGLevelHead(int level) { printDBGLevelHead(stdout, level); }

void FormatLogTimeStamp(char* out, size_t size, const struct tm& local, long microseconds) {
    // Milliseconds are cut, not rounded: 987654 microseconds print as 987.
    snprintf(out, size, "[%02d:%02d:%02d:%03d]-: ", local.tm_hour, local.tm_min, local.tm_sec,
             static_cast<int>(microseconds / 1000));
}

void FormatLogPath(char* out, size_t size, const struct tm& local) {
    snprintf(out, size, "/tmp/%s_%d.%d.%d_%d.log", kDaemonName, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
             local.tm_hour);
}

void InitDebugLogPath() {
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    FormatLogPath(LogPath, sizeof LogPath, local);
    char started[64] = "";
    ctime_r(&now, started);
    DBGPRINT(LOG_MAIN, "\n\t\t\t%s\t\t\t", started);
}
