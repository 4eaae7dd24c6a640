#include "Stop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <initializer_list>

namespace {
std::atomic<bool> g_Requested{false};
int g_Pipe[2] = {-1, -1};

void OnSignal(int) { stop::Request(); }
}  // namespace

namespace stop {

bool Install() {
    if (pipe2(g_Pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Set only after the pipe exists, so a handler finds its write end.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

void Request() {
    // A handler can interrupt code that is about to read errno, so the write must not change it.
    int saved = errno;
    if (!g_Requested.exchange(true) && g_Pipe[1] >= 0) {
        // The pipe is never drained: once readable it stays readable for every poller.
        char byte = 1;
        ssize_t ignored = write(g_Pipe[1], &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

bool Requested() { return g_Requested.load(); }

int Fd() { return g_Pipe[0]; }

bool Sleep(int ms) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!Requested()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return true;
        struct pollfd wake {
            Fd(), POLLIN, 0
        };
        poll(&wake, 1, static_cast<int>(left));
    }
    return false;
}

void WaitForever() {
    while (!Requested()) {
        struct pollfd wake {
            Fd(), POLLIN, 0
        };
        poll(&wake, 1, -1);
    }
}

}  // namespace stop
