// A front end's view of the daemon's manager table: whether a daemon runs, and the entries
// of its controllers. Everything is copied out of shared memory and bounded before use.
#ifndef TOVINIX_CLIENT_MANAGERTABLE_H
#define TOVINIX_CLIENT_MANAGERTABLE_H

#include <cstdint>

#include "ShareMem.h"

// Gets the table's segment (created empty, mode 0666, when no daemon ever ran) and attaches
// it; null when either fails. *shmId gets the segment id (-1 on failure).
ManagerShareMemoryTable* AttachManagerTable(int* shmId);
void DetachManagerTable(ManagerShareMemoryTable* table);

// 1 when the check word belongs to the pid and that process exists (also one of another
// user, such as a root daemon seen from the desktop user's front end), else 0.
int IsDaemonRunning(int32_t pid, int32_t checkWord);

// The daemon's version text, cut to size and always terminated.
void CopyDaemonVersion(const ManagerShareMemoryTable* table, char* text, int size);

// An entry names a controller when both rings have their size and a key, and its path is
// not "NULL".
int IsUsedDeviceEntry(const DeviceInfoInShareMem& entry);

// Copies the used entries (path terminated) in table order into entries[0..capacity-1] and
// their table indices into indices (may be null); returns how many were copied.
int CopyUsedDeviceEntries(const ManagerShareMemoryTable* table, DeviceInfoInShareMem* entries, int* indices,
                          int capacity);

#endif
