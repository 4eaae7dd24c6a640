// Opening the programs' files in world-writable directories (/tmp) without being led elsewhere.
#ifndef TOVINIX_COMMON_OWNEDFILE_H
#define TOVINIX_COMMON_OWNEDFILE_H

constexpr int kOwnedFileMode = 0644;

// Opens path with flags (O_CREAT allowed, never O_TRUNC) without following a symlink and
// without blocking on a FIFO; the result must be a regular file with a single link, owned by
// the effective user. Returns the descriptor, or -1. *foreign tells whether something else sits
// at the path (a symlink, a FIFO, a directory, a file of another user, a hard link to some other
// file), as opposed to nothing or an I/O failure.
int OpenOwnedFile(const char* path, int flags, bool* foreign);

// The same with O_CREAT, and whatever foreign thing sits at the path is removed and the file
// made anew with O_EXCL, so that nothing planted between the removal and the creation is
// opened. -1 when the path cannot be made ours.
int OpenOrReplaceOwnedFile(const char* path, int flags);

#endif
