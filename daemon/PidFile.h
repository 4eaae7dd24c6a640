// One daemon at a time: the PID file, the test whether the last daemon still runs, and a lock
// held for the daemon's life.
#ifndef TOVINIX_DAEMON_PIDFILE_H
#define TOVINIX_DAEMON_PIDFILE_H

#include <sys/types.h>

#include "DaemonParam.h"

constexpr int kPidFileSize = 10;      // "%d " and zero bytes
constexpr int kPidLockWaitMs = 3000;  // how long a replaced daemon may take to die

// The lock lives where only root may create files, so nobody can plant something at its path
// and start a second daemon or hide the running one from -k; it holds the same record as the
// PID file. The PID file in /tmp is kept for those who read it.
struct tagPidPaths {
    const char* LockFile;  // "/run/Tovinix.lock"
    const char* PidFile;   // "/tmp/TouchPID"
};
extern const tagPidPaths kPidPaths;

// Whether the last daemon runs (the lock file names it; else the PID file), and what -f and -k
// do about it. Returns kGoOn when the start goes on, else the exit status.
int IsDriverRunning(tagDaemonParam* param);
int IsDriverRunningAt(tagDaemonParam* param, const tagPidPaths& paths);

// 1 when the process is named exactly like the daemon, else 0.
int CheckPIDName(pid_t pid);

// Whether a process of that id exists (pids of 0 and below never do).
bool IsProcessAlive(pid_t pid);

// Takes the lock for the process's life and records the own pid in the lock file and the PID
// file. Returns kGoOn, or the exit status when another daemon holds the lock beyond lockWaitMs.
int CheckinPIDtoFile();
int CheckinPIDtoFileAt(const tagPidPaths& paths, int lockWaitMs);

#endif
