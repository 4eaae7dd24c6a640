// poll-relay [MS]: what a receive wait costs on its own. Waits in poll() with a timeout of MS
// (default 4) ms on the read end of a pipe that never gets a byte, again and again, until
// SIGTERM or SIGINT.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

volatile sig_atomic_t g_Stop = 0;
void OnStop(int) { g_Stop = 1; }

constexpr int kDefaultWaitMs = 4;

}  // namespace

int main(int argc, char** argv) {
    const int waitMs = argc > 1 ? std::atoi(argv[1]) : kDefaultWaitMs;
    if (argc > 2 || waitMs <= 0) {
        std::fputs("usage: poll-relay [MS]\n", stderr);
        return 2;
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        std::perror("poll-relay: pipe");
        return 1;
    }
    struct sigaction stop = {};
    stop.sa_handler = OnStop;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    pollfd quiet{pipeFds[0], POLLIN, 0};
    while (!g_Stop) poll(&quiet, 1, waitMs);
    return 0;
}
