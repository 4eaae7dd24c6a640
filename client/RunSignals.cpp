// The signal dispositions of one calibration run.
#include "RunSignals.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <unistd.h>

namespace {

// The signals whose default ends the process, beside the real-time ones and SIGPIPE.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                  SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                                  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
// The signals the kernel sends a thread for its own fault: only one another process sent ends
// the run; for a real fault nothing can be done that is safe.
constexpr int kFaultSignals[] = {SIGILL, SIGTRAP, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

struct sigaction g_Previous[NSIG];
bool g_Replaced[NSIG];
bool g_Installed = false;
volatile sig_atomic_t g_Caught = 0;
volatile sig_atomic_t g_NotifyFd = -1;

bool IsFault(int signo, const siginfo_t* info) {
    if (info->si_code <= 0) return false;  // kill, tgkill or sigqueue from a process
    for (int fault : kFaultSignals) {
        if (fault == signo) return true;
    }
    return false;
}

// The ports wake their receive threads with SIGALRM from this process: that is no end.
bool IsThreadWake(int signo, const siginfo_t* info) {
    return signo == SIGALRM && info->si_code == SI_TKILL && info->si_pid == getpid();
}

void RunSignalHandler(int signo, siginfo_t* info, void*) {
    const int saved = errno;
    if (IsFault(signo, info)) {
        // On return the faulting instruction runs again, under the previous disposition.
        sigaction(signo, &g_Previous[signo], nullptr);
        g_Replaced[signo] = false;
    } else if (!IsThreadWake(signo, info)) {
        if (g_Caught == 0) g_Caught = signo;
        const int fd = g_NotifyFd;
        const char byte = kRunSignalByte;
        if (fd >= 0 && write(fd, &byte, 1) < 0) {
            // A full pipe already holds a byte that ends the run.
        }
    }
    errno = saved;
}

// A signal the process ignores (nohup) stays ignored.
void Replace(int signo, const struct sigaction& action) {
    if (sigaction(signo, nullptr, &g_Previous[signo]) != 0) return;
    const bool ignored = !(g_Previous[signo].sa_flags & SA_SIGINFO) && g_Previous[signo].sa_handler == SIG_IGN;
    if (ignored) return;
    g_Replaced[signo] = sigaction(signo, &action, nullptr) == 0;
}

}  // namespace

bool InstallRunSignals(int notifyFd) {
    if (g_Installed) return false;
    g_Caught = 0;
    g_NotifyFd = notifyFd;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = RunSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signo : kEndingSignals) Replace(signo, action);
    for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) Replace(signo, action);
    // Writes to a pipe nobody reads any more fail with EPIPE instead of ending the process.
    if (sigaction(SIGPIPE, nullptr, &g_Previous[SIGPIPE]) == 0 && !(g_Previous[SIGPIPE].sa_flags & SA_SIGINFO) &&
        g_Previous[SIGPIPE].sa_handler == SIG_DFL) {
        struct sigaction ignore;
        std::memset(&ignore, 0, sizeof ignore);
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        g_Replaced[SIGPIPE] = sigaction(SIGPIPE, &ignore, nullptr) == 0;
    }
    g_Installed = true;
    return true;
}

int CaughtRunSignal() { return g_Caught; }

void RestoreRunSignals() {
    if (!g_Installed) return;
    for (int signo = 1; signo < NSIG; ++signo) {
        if (!g_Replaced[signo]) continue;
        sigaction(signo, &g_Previous[signo], nullptr);
        g_Replaced[signo] = false;
    }
    g_NotifyFd = -1;
    g_Installed = false;
    const int caught = g_Caught;
    g_Caught = 0;
    if (caught) raise(caught);
}
