// Rewriting a file so that a crash or a full disk never leaves it half written: the new contents
// go to a temporary file beside it, which replaces the original only when it is complete.
#ifndef TOVINIX_DAEMON_TEMPFILE_H
#define TOVINIX_DAEMON_TEMPFILE_H

#include <cstdio>

// Creates (or truncates) the temporary file for writing, mode 0644, never through a link;
// nullptr on failure with errno set.
FILE* CreateTempFile(const char* tempPath);

// Flushes the temporary file, checks every write and the close, syncs it, renames it over path
// and syncs the directory. On failure the temporary file is removed, the original is left as it
// was, the reason is logged and the result is false.
bool CommitTempFile(FILE* temp, const char* tempPath, const char* path);

// Closes and removes a temporary file that must not replace the original.
void DiscardTempFile(FILE* temp, const char* tempPath);

// Copies the bytes from start up to end (end < 0: up to the end of the file) of from into to;
// false when a byte could not be read or written.
bool CopyFileRange(FILE* from, long start, long end, FILE* to);

#endif
