// The daemon's log file name and the pieces of a log line that depend on the clock.
#ifndef TOVINIX_DAEMON_DEBUGLOGPATH_H
#define TOVINIX_DAEMON_DEBUGLOGPATH_H

#include <cstddef>
#include <ctime>

constexpr size_t kLogLineSize = 1024;  // longer lines are cut, keeping their line end

// LogPath from the local time now ("/tmp/Tovinix_<year>.<month>.<day>_<hour>.log"), then the
// banner with the start time.
void InitDebugLogPath();

// The file name for a local time, into out (cut at size).
void FormatLogPath(char* out, size_t size, const struct tm& local);

// "[hh:mm:ss:mmm]-: " for a local time and the microseconds of its second.
void FormatLogTimeStamp(char* out, size_t size, const struct tm& local, long microseconds);

#endif
