// evread: finds an input device by name and prints its identity, capabilities, axis ranges and
// then its events, in a stable text form for tests.
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "EventNames.h"
#include "Hex.h"
#include "Stop.h"

namespace {
const char kUsage[] =
    "usage: evread [--wait MS] [--count N] [--timeout MS] [--nth K] NAME\n"
    "       evread [--count N] [--timeout MS] --path /dev/input/eventN\n"
    "Waits up to --wait ms (default 5000) for the K-th (default 1st) input device named NAME\n"
    "(EVIOCGNAME, exact) under /dev/input and prints:\n"
    "  device PATH / name \"NAME\" / id bus 0xBBBB vendor 0xVVVV product 0xPPPP version 0xNNNN\n"
    "  types EV_...          codes EV_TYPE CODE...      props INPUT_PROP_...\n"
    "  abs ABS_... min N max N fuzz N flat N resolution N   (one line per axis)\n"
    "  ready\n"
    "then one line per event ('EV_ABS ABS_X 100', 'EV_KEY BTN_TOUCH 1', 'SYN_REPORT') until\n"
    "N events (--count 0: none), --timeout ms after ready, the device's removal or SIGTERM,\n"
    "and last 'end count|timeout|removed|stopped'.\n"
    "Exit status: 0, 1 when the device was not found or could not be read, 2 on bad usage.\n";

using Bits = std::vector<unsigned long>;
constexpr int kLongBits = static_cast<int>(sizeof(unsigned long) * 8);

// Fetches one bit set from the device: the properties for a negative type, the supported event
// types for type 0, else the codes of that type. The size leaves room for bit max itself; with
// 64-bit longs, max 31 gives 31 / 64 + 1 = 1 word. A failed ioctl clears the set, so the caller
// sees nothing as supported.
Bits GetBits(int fd, int type, int max) {
    Bits bits(static_cast<size_t>(max / kLongBits + 1), 0);
    int request = type < 0 ? EVIOCGPROP(bits.size() * sizeof(unsigned long))
                           : EVIOCGBIT(type, bits.size() * sizeof(unsigned long));
    if (ioctl(fd, request, bits.data()) < 0) std::fill(bits.begin(), bits.end(), 0);
    return bits;
}

bool Has(const Bits& bits, int n) { return (bits[static_cast<size_t>(n / kLongBits)] >> (n % kLongBits)) & 1UL; }

std::vector<int> DeviceNumbers() {
    std::vector<int> numbers;
    if (DIR* dir = opendir("/dev/input")) {
        while (dirent* entry = readdir(dir)) {
            int n = 0;
            char tail = 0;
            // The extra %c catches a tail after the number: "event3" converts one item and is
            // kept, "event3x" converts two and is dropped.
            if (std::sscanf(entry->d_name, "event%d%c", &n, &tail) == 1) numbers.push_back(n);
        }
        closedir(dir);
    }
    // readdir promises no order. Sorting by number puts event2 before event10 and gives --nth a
    // fixed meaning.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::string DeviceName(int fd) {
    char name[256] = {};
    // The last byte is held back from the ioctl, so the zero fill still ends a name that was cut
    // short.
    if (ioctl(fd, EVIOCGNAME(sizeof name - 1), name) < 0) return "";
    return name;
}

// Opens the nth device called name; -1 when there is none (yet).
int FindByName(const std::string& name, int nth, std::string& path) {
    int seen = 0;
    for (int n : DeviceNumbers()) {
        std::string candidate = "/dev/input/event" + std::to_string(n);
        int fd = open(candidate.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // A node that cannot be opened is passed over and does not count towards nth.
        if (fd < 0) continue;
        // The short circuit raises seen for matching names only. Earlier matches are closed below
        // like any other node, and path is written only on success, which main relies on to tell
        // its two errors apart.
        if (DeviceName(fd) == name && ++seen == nth) {
            path = candidate;
            return fd;
        }
        close(fd);
    }
    return -1;
}

void PrintIdentity(int fd, const std::string& path) {
    std::printf("device %s\n", path.c_str());
    std::printf("name \"%s\"\n", DeviceName(fd).c_str());
    input_id id{};
    ioctl(fd, EVIOCGID, &id);
    std::printf("id bus 0x%04x vendor 0x%04x product 0x%04x version 0x%04x\n", id.bustype, id.vendor, id.product,
                id.version);
    Bits types = GetBits(fd, 0, EV_MAX);
    std::string line = "types";
    for (int t = 0; t <= EV_MAX; ++t)
        if (Has(types, t)) line += " " + evnames::TypeName(t);
    std::printf("%s\n", line.c_str());
    for (int t = 1; t <= EV_MAX; ++t) {
        int max = evnames::CodeMax(t);
        if (!Has(types, t) || max < 0) continue;
        Bits codes = GetBits(fd, t, max);
        line = "codes " + evnames::TypeName(t);
        for (int c = 0; c <= max; ++c)
            if (Has(codes, c)) line += " " + evnames::CodeName(t, c);
        std::printf("%s\n", line.c_str());
    }
    Bits props = GetBits(fd, -1, INPUT_PROP_MAX);
    line = "props";
    for (int p = 0; p <= INPUT_PROP_MAX; ++p)
        if (Has(props, p)) line += " " + evnames::PropName(p);
    std::printf("%s\n", line.c_str());
    if (Has(types, EV_ABS)) {
        Bits axes = GetBits(fd, EV_ABS, ABS_MAX);
        for (int a = 0; a <= ABS_MAX; ++a) {
            input_absinfo info{};
            if (!Has(axes, a) || ioctl(fd, EVIOCGABS(a), &info) < 0) continue;
            std::printf("abs %s min %d max %d fuzz %d flat %d resolution %d\n", evnames::CodeName(EV_ABS, a).c_str(),
                        info.minimum, info.maximum, info.fuzz, info.flat, info.resolution);
        }
    }
}

std::string EventText(const input_event& ev) {
    if (ev.type == EV_SYN) return evnames::CodeName(EV_SYN, ev.code);
    return evnames::TypeName(ev.type) + " " + evnames::CodeName(ev.type, ev.code) + " " + std::to_string(ev.value);
}

// Prints events until the end condition; returns the end's name.
const char* PrintEvents(int fd, long long count, long long timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    long long printed = 0;
    for (;;) {
        // Tested before the poll, so a count of 0 ends without reading anything. A negative count,
        // the default, means no limit.
        if (count >= 0 && printed >= count) return "count";
        int wait = -1;
        // With a timeout of 0, wait stays -1 and poll blocks until an event or a stop.
        if (timeoutMs > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            // left is cut to whole milliseconds, so a remainder below 1 ms already counts as the
            // timeout.
            if (left <= 0) return "timeout";
            wait = static_cast<int>(left);
        }
        struct pollfd fds[2] = {{fd, POLLIN, 0}, {stop::Fd(), POLLIN, 0}};
        // After EINTR both revents are still zero, so the checks below fall through to another
        // round with a newly computed wait.
        if (poll(fds, 2, wait) < 0 && errno != EINTR) return "removed";
        // The stop comes before the device, so events still queued at that moment are not printed.
        if (fds[1].revents) return "stopped";
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return "removed";
        if (!(fds[0].revents & POLLIN)) continue;
        input_event events[64];
        ssize_t got = read(fd, events, sizeof events);
        // The descriptor is non-blocking, so a read that finds nothing goes back to poll instead
        // of ending the run.
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (got <= 0) return "removed";
        for (size_t i = 0; i < static_cast<size_t>(got) / sizeof(input_event); ++i) {
            // One read can bring more events than are still wanted. With a count of 10 and 64
            // events read, ten are printed and the rest of the batch is dropped.
            if (count >= 0 && printed >= count) break;
            std::printf("%s\n", EventText(events[i]).c_str());
            ++printed;
        }
        std::fflush(stdout);
    }
}
}  // namespace

int main(int argc, char** argv) {
    long long waitMs = 5000, count = -1, timeoutMs = 0, nth = 1;
    std::string name, path;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto number = [&](long long max, long long& out) {
            return i + 1 < argc && ParseNumber(argv[++i], 0, max, out);
        };
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        bool ok = arg == "--wait"      ? number(3600000, waitMs)
                  : arg == "--count"   ? number(1LL << 40, count)
                  : arg == "--timeout" ? number(3600000, timeoutMs)
                  : arg == "--nth"     ? number(1000, nth) && nth > 0
                  : arg == "--path"    ? (i + 1 < argc && !(path = argv[++i]).empty())
                                       : (name.empty() && arg[0] != '-' && !(name = arg).empty());
        if (!ok) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (name.empty() == path.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!stop::Install()) return 1;
    int fd = -1;
    if (!path.empty()) {
        fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } else {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while ((fd = FindByName(name, static_cast<int>(nth), path)) < 0 && std::chrono::steady_clock::now() < end &&
               stop::Sleep(20)) {}
    }
    if (fd < 0) {
        if (path.empty())
            std::printf("error no input device named \"%s\"\n", name.c_str());
        else
            std::printf("error cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    PrintIdentity(fd, path);
    std::printf("ready\n");
    std::fflush(stdout);
    std::printf("end %s\n", PrintEvents(fd, count, timeoutMs));
    close(fd);
    return 0;
}
