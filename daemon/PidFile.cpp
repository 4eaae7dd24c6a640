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

// Opens the PID file for writing; whatever else sits at its path is removed first.
int OpenPidFileForWrite(const char* path) {
    bool foreign;
    int fd = OpenOwnedFile(path, O_RDWR | O_CREAT, &foreign);
    if (fd < 0 && foreign && unlink(path) == 0) fd = OpenOwnedFile(path, O_RDWR | O_CREAT | O_EXCL, &foreign);
    return fd;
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

int g_PidFileFd = -1;  // open (and locked) for the daemon's life

}  // namespace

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

int IsDriverRunningAt(tagDaemonParam* param, const char* path) {
    bool foreign;
    int fd = OpenOwnedFile(path, O_RDONLY, &foreign);
    if (fd < 0) {
        // A PID file of another user (or anything else at its path) tells nothing about us.
        DBGPRINT(LOG_INIT, "File %s doesn't existed", path);
        return param->KillRunning ? 0 : kGoOn;
    }
    pid_t old = 0;
    bool haveNumber = ReadPid(fd, &old);
    close(fd);
    const pid_t own = getpid();
    DBGPRINT(LOG_MAIN, "Current PID = %d", static_cast<int>(own));
    // Pids 0 and below address process groups, 1 is init: none of them is ever a daemon to stop.
    bool running = haveNumber && old > 1 && IsProcessAlive(old) && old != own && CheckPIDName(old) == 1;
    if (!running) return param->KillRunning ? 0 : kGoOn;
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

int IsDriverRunning(tagDaemonParam* param) { return IsDriverRunningAt(param, kPidFilePath); }

int CheckinPIDtoFileAt(const char* path, int lockWaitMs) {
    const pid_t own = getpid();
    DBGPRINT(LOG_INIT, "Current PID = %d", static_cast<int>(own));
    int fd = OpenPidFileForWrite(path);
    if (fd < 0) {
        DBGPRINT(LOG_MAIN, "Open %s failed, maybe /data/ is not writable.", path);
        return kGoOn;
    }
    // A daemon that holds the lock runs (or is starting) even when the file did not say so;
    // a daemon just killed by -f lets go of it as soon as it is gone. A file system without locks
    // leaves the plain check alone.
    if (!LockWithin(fd, lockWaitMs) && errno == EWOULDBLOCK) {
        close(fd);
        return UnderProcessing();
    }
    char record[kPidFileSize] = {};
    snprintf(record, sizeof record, "%d ", static_cast<int>(own));
    if (ftruncate(fd, 0) != 0 || pwrite(fd, record, sizeof record, 0) != static_cast<ssize_t>(sizeof record)) {
        DBGPRINT(LOG_MAIN, "Open %s failed, maybe /data/ is not writable.", path);
    }
    if (g_PidFileFd >= 0) close(g_PidFileFd);
    g_PidFileFd = fd;
    return kGoOn;
}

int CheckinPIDtoFile() { return CheckinPIDtoFileAt(kPidFilePath, kPidLockWaitMs); }
