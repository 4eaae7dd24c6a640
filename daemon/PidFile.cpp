#include "PidFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "DebugPrint.h"
#include "OwnedFile.h"

namespace {

constexpr int kLockRetryMs = 20;

// The pid in the file; false when the file holds no number.
bool ReadPid(int fd, pid_t* pid) {
    char text[32] = {};
    ssize_t got = read(fd, text, sizeof text - 1);
    if (got <= 0) return false;
    errno = 0;
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    if (end == text || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
    *pid = static_cast<pid_t>(value);
    return true;
}

int UnderProcessing() {
    printf("\n\t %s is under processing. \n\n", kDaemonName);
    fflush(stdout);
    return 0;
}

// The pid recorded in a file of our own at path; false when there is none. *opened tells
// whether the file was there to read.
bool ReadPidFrom(const char* path, pid_t* pid, bool* opened) {
    bool foreign;
    int fd = OpenOwnedFile(path, O_RDONLY, &foreign);
    *opened = fd >= 0;
    if (fd < 0) return false;
    bool haveNumber = ReadPid(fd, pid);
    close(fd);
    return haveNumber;
}

// Pids 0 and below address process groups, 1 is init: none of them is ever a daemon to stop.
bool IsOtherDaemon(pid_t pid, pid_t own) {
    return pid > 1 && pid != own && IsProcessAlive(pid) && CheckPIDName(pid) == 1;
}

bool WriteRecord(int fd, pid_t own) {
    char record[kPidFileSize] = {};
    snprintf(record, sizeof record, "%d ", static_cast<int>(own));
    return ftruncate(fd, 0) == 0 && pwrite(fd, record, sizeof record, 0) == static_cast<ssize_t>(sizeof record);
}

bool LockWithin(int fd, int waitMs) {
    for (int waited = 0;; waited += kLockRetryMs) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (waited >= waitMs) return false;
        timespec pause{0, kLockRetryMs * 1000000L};
        nanosleep(&pause, nullptr);
    }
}

int g_LockFd = -1;  // open and locked for the daemon's life

}  // namespace

const tagPidPaths kPidPaths = {"/run/Tovinix.lock", "/tmp/TouchPID"};

bool IsProcessAlive(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

int CheckPIDName(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    FILE* file = fopen(path, "re");
    if (!file) return 0;
    char line[64] = "";
    bool gotLine = fgets(line, sizeof line, file) != nullptr;
    fclose(file);
    if (!gotLine || strncmp(line, "Name:", 5) != 0) return 0;
    const char* name = line + 5;
    name += strspn(name, " \t");
    return strcmp(name, "Tovinix\n") == 0 ? 1 : 0;
}

int IsDriverRunningAt(tagDaemonParam* param, const tagPidPaths& paths) {
    pid_t locked = 0, recorded = 0;
    bool lockOpened, fileOpened;
    const bool haveLocked = ReadPidFrom(paths.LockFile, &locked, &lockOpened);
    const bool haveRecorded = ReadPidFrom(paths.PidFile, &recorded, &fileOpened);
    // A PID file of another user (or anything else at its path) tells nothing about us.
    if (!fileOpened) DBGPRINT(LOG_INIT, "File %s doesn't existed", paths.PidFile);
    if (!fileOpened && !lockOpened) return param->KillRunning ? 0 : kGoOn;
    const pid_t own = getpid();
    DBGPRINT(LOG_MAIN, "Current PID = %d", static_cast<int>(own));
    pid_t old = 0;
    if (haveLocked && IsOtherDaemon(locked, own)) {
        old = locked;
    } else if (haveRecorded && IsOtherDaemon(recorded, own)) {
        old = recorded;
    }
    if (old == 0) return param->KillRunning ? 0 : kGoOn;
    DBGPRINT(LOG_MAIN, "Another daemon pid(%d) is running", static_cast<int>(old));
    if (param->ForceRestart) {
        kill(old, SIGKILL);
        DBGPRINT(LOG_MAIN, "Daemon pid(%d) was killed, keep executing new driver with pid(%d)", static_cast<int>(old),
                 static_cast<int>(own));
        return kGoOn;
    }
    if (param->KillRunning) {
        kill(old, SIGKILL);
        DBGPRINT(LOG_MAIN, "Daemon pid(%d) was killed.", static_cast<int>(old));
        return 0;
    }
    return UnderProcessing();
}

int IsDriverRunning(tagDaemonParam* param) { return IsDriverRunningAt(param, kPidPaths); }

int CheckinPIDtoFileAt(const tagPidPaths& paths, int lockWaitMs) {
    const pid_t own = getpid();
    DBGPRINT(LOG_INIT, "Current PID = %d", static_cast<int>(own));
    int lockFd = OpenOrReplaceOwnedFile(paths.LockFile, O_RDWR);
    if (lockFd < 0) {
        ERRPRINT(LOG_MAIN, "Open %s failed: another daemon may start beside this one", paths.LockFile);
    } else if (!LockWithin(lockFd, lockWaitMs)) {
        // A daemon that holds the lock runs (or is starting) even when no file said so; a daemon
        // just killed by -f lets go of it as soon as it is gone.
        const bool held = errno == EWOULDBLOCK;
        close(lockFd);
        if (held) return UnderProcessing();
        lockFd = -1;  // a file system without locks leaves the plain check alone
    } else if (!WriteRecord(lockFd, own)) {
        ERRPRINT(LOG_MAIN, "Write %s failed", paths.LockFile);
    }
    if (g_LockFd >= 0) close(g_LockFd);
    g_LockFd = lockFd;

    int fd = OpenOrReplaceOwnedFile(paths.PidFile, O_RDWR);
    if (fd < 0 || !WriteRecord(fd, own)) {
        DBGPRINT(LOG_MAIN, "Open %s failed, maybe /data/ is not writable.", paths.PidFile);
    }
    if (fd >= 0) close(fd);
    return kGoOn;
}

int CheckinPIDtoFile() { return CheckinPIDtoFileAt(kPidPaths, kPidLockWaitMs); }
