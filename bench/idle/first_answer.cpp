// first-answer: how long a front end that has just attached waits for its first answer. Each
// round attaches the rings of manager entry INDEX, sends a get request, takes its reply and
// detaches, then pauses (PAUSE ms and up to 100 ms more) so that the daemon sees it gone; with --stay it attaches once
// and times each request of the front end that stays attached instead. The time runs from the attach to the whole
// reply. Prints "rounds N p50 U us p99 U us max U us".
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LineLog.h"
#include "RingClient.h"
#include "Script.h"

namespace {

const char kUsage[] = "usage: first-answer [--index N] [--rounds N] [--pause MS] [--stay]\n";
const char kRequest[] = "request 03020046 0303003d00";

using Clock = std::chrono::steady_clock;

long long Percentile(const std::vector<long long>& sorted, double p) {
    if (sorted.empty()) return 0;
    return sorted[static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5)];
}

// Runs one script line through a pipe, as the ring client reads its scripts.
bool Run(Script& script, const std::string& line) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const std::string text = line + "\n";
    const bool written = write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fds[1]);
    const bool ok = written && script.Run(fds[0], "first-answer") == 0;
    close(fds[0]);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int index = 0, rounds = 20, pauseMs = 500;
    bool stay = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--index" && i + 1 < argc) {
            index = std::atoi(argv[++i]);
        } else if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (arg == "--pause" && i + 1 < argc) {
            pauseMs = std::atoi(argv[++i]);
        } else if (arg == "--stay") {
            stay = true;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (rounds <= 0 || pauseMs < 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    LineLog log;
    if (!log.OpenFile("/dev/null")) return 1;
    RingClient client(log);
    Script script;
    client.AddCommands(script);
    const std::string attach = "attach index=" + std::to_string(index);
    if (stay && !Run(script, attach)) return 1;
    std::vector<long long> times;
    for (int i = 0; i < rounds; ++i) {
        // A pause in step with the daemon's waits would land every request at the same point
        // of its wait: vary it over 100 ms.
        usleep(static_cast<useconds_t>(pauseMs * 1000 + (i * 37 % 100) * 1000));
        const Clock::time_point start = Clock::now();
        if ((!stay && !Run(script, attach)) || !Run(script, kRequest)) return 1;
        times.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
        if (!stay && !Run(script, "detach")) return 1;
    }
    std::sort(times.begin(), times.end());
    std::printf("rounds %d p50 %lld us p99 %lld us max %lld us\n", rounds, Percentile(times, 0.5),
                Percentile(times, 0.99), times.back());
    return 0;
}
