// One daemon at a time: the PID file, the test whether the last daemon still runs, and a lock
// held for the daemon's life.
#ifndef TOVINIX_DAEMON_PIDFILE_H
#define TOVINIX_DAEMON_PIDFILE_H

#include <sys/types.h>

#include "DaemonParam.h"

constexpr char kPidFilePath[] = "/tmp/TouchPID";
constexpr int kPidFileSize = 10;    // "%d " and zero bytes
constexpr int kPidLockWaitMs = 3000;  // how long a replaced daemon may take to die

// Whether the daemon in the PID file runs, and what -f and -k do about it. Returns kGoOn when
// the start goes on, else the exit status.
int IsDriverRunning(tagDaemonParam* param);
int IsDriverRunningAt(tagDaemonParam* param, const char* path);

// 1 when the process is named exactly like the daemon, else 0.
int CheckPIDName(pid_t pid);

// Whether a process of that id exists (pids of 0 and below never do).
bool IsProcessAlive(pid_t pid);

// Records the own pid and keeps the file locked for the process's life. Returns kGoOn, or the
// exit status when another daemon holds the lock beyond lockWaitMs.
int CheckinPIDtoFile();
int CheckinPIDtoFileAt(const char* path, int lockWaitMs);

#endif
