// Opening the daemon's files in world-writable directories (/tmp) without being led elsewhere.
#ifndef TOVINIX_DAEMON_OWNEDFILE_H
#define TOVINIX_DAEMON_OWNEDFILE_H

constexpr int kOwnedFileMode = 0644;

// Opens path with flags (O_CREAT allowed, never O_TRUNC) without following a symlink and
// without blocking on a FIFO; the result must be a regular file owned by the effective user.
// Returns the descriptor, or -1. *foreign tells whether something else sits at the path (a
// symlink, a FIFO, a file of another user), as opposed to nothing or an I/O failure.
int OpenOwnedFile(const char* path, int flags, bool* foreign);

#endif
