// touch-latency: plugs in a USB touch controller through /dev/uhid, plays touch reports at a
// fixed rate and times each from its UHID_INPUT2 write to the SYN_REPORT of its frame on the
// input device named on the command line. Prints p50, p99 and the largest value.
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "HidrawNode.h"
#include "Stop.h"
#include "UhidDevice.h"

namespace {

const char kUsage[] =
    "usage: touch-latency --device NAME [--count N] [--rate HZ] [--node-file FILE] [--start-file F]\n"
    "                     [--pid PID]\n"
    "Plugs in a controller (vendor 0x2DE9, report 3 in and out, report 4 touches), writes its\n"
    "hidraw node's path to FILE, waits for the input device NAME, for its first frame and for\n"
    "the file F to exist, then sends N (default 10000) touch reports at HZ (default 200) and\n"
    "prints 'measuring', the figures ('reports N frames F lost L p50 U us p99 U us max U us'), 'done'.\n"
    "With --pid it also prints the write system calls of process PID per report ('writes W') and\n"
    "the wake-ups of its threads but the main one per report ('wakeups W').\n";

// Report 3 in and out (63 bytes each) and a 63-byte vendor input report 4.
const char kRdesc[] = "0600ff0901a10185037508953f150026ff00090181020901910285047508953f09018102c0";

// The listener the virtual controller needs: it ignores events and output reports, returns EIO for
// each get-report request and 0 for each set-report request.
class Quiet : public UhidListener {
public:
    void OnEvent(const std::string&) override {}
    void OnOutput(const Bytes&, uint8_t) override {}
    int OnGetReport(uint8_t, uint8_t, Bytes&) override { return EIO; }
    int OnSetReport(uint8_t, uint8_t, const Bytes&) override { return 0; }
};

// Uses the monotonic clock because main sleeps until absolute times on that same clock, and
// because setting the wall clock must not distort a latency.
long long NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Rescans every 50 ms until the timeout, since the device may be created long after this program
// starts. The descriptor returned belongs to the caller and is non-blocking, which WaitForFrame
// and Drain both depend on; -1 means the time ran out.
int OpenInputByName(const std::string& name, int timeoutMs) {
    const long long end = NowNs() + timeoutMs * 1000000LL;
    while (NowNs() < end) {
        if (DIR* dir = opendir("/dev/input")) {
            while (dirent* entry = readdir(dir)) {
                if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
                const std::string path = std::string("/dev/input/") + entry->d_name;
                int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) continue;
                char text[256] = {};
                if (ioctl(fd, EVIOCGNAME(sizeof(text) - 1), text) >= 0 && name == text) {
                    closedir(dir);
                    return fd;
                }
                close(fd);
            }
            closedir(dir);
        }
        usleep(50000);
    }
    return -1;
}

// WaitForFrame and Drain both add to this. Main zeroes it after the warm-up so that the printed
// figure leaves the warm-up frames out.
long g_Frames = 0;  // every SYN_REPORT read

// Builds the report id and 63 payload bytes that the descriptor declares. State 1 is a touch and 0
// a lift. Coordinates go low byte first: x = 525 is 0x020D, so bytes 2 and 3 become 0x0D and 0x02.
Bytes TouchReport(int state, int x, int y) {
    Bytes report(64, 0);
    report[0] = 0x04;
    report[1] = static_cast<uint8_t>(state);  // contact 0
    report[2] = static_cast<uint8_t>(x);
    report[3] = static_cast<uint8_t>(x >> 8);
    report[4] = static_cast<uint8_t>(y);
    report[5] = static_cast<uint8_t>(y >> 8);
    return report;
}

// Waits for the next SYN_REPORT; false when none came within timeoutMs.
bool WaitForFrame(int fd, int timeoutMs) {
    const long long end = NowNs() + timeoutMs * 1000000LL;
    for (;;) {
        input_event events[64];
        // Reads before looking at the clock, so a frame that is already queued is found without a
        // poll.
        ssize_t n = read(fd, events, sizeof(events));
        // With nothing queued n is -1, and -1 divided by the signed event size truncates to 0, so
        // the loop body is skipped. Without the cast the division would be unsigned and give a
        // huge count.
        for (ssize_t i = 0; i < n / static_cast<ssize_t>(sizeof(input_event)); ++i) {
            if (events[i].type == EV_SYN && events[i].code == SYN_REPORT) {
                ++g_Frames;
                return true;
            }
        }
        // Rounds down to whole milliseconds, so the wait ends once less than 1 ms remains.
        const long long left = (end - NowNs()) / 1000000LL;
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        // The result is not needed: after data, a timeout or a signal the loop reads again and
        // works out the remaining time afresh.
        poll(&p, 1, static_cast<int>(left));
    }
}

// Empties the queue so that old frames cannot be taken for the answer to a later report. It ends
// when read returns -1 on an empty queue; on a blocking descriptor it would hang instead.
void Drain(int fd) {
    input_event events[64];
    ssize_t n;
    while ((n = read(fd, events, sizeof(events))) > 0) {
        for (ssize_t i = 0; i < n / static_cast<ssize_t>(sizeof(input_event)); ++i) {
            g_Frames += events[i].type == EV_SYN && events[i].code == SYN_REPORT;
        }
    }
}

// Write system calls of a process so far; -1 when they cannot be read.
long long WriteCalls(long pid) {
    // Without --pid the pid is 0, and the -1 returned here makes main leave the figure out.
    if (pid <= 0) return -1;
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%ld/io", pid);
    FILE* f = std::fopen(path, "r");
    if (!f) return -1;
    long long calls = -1;
    char line[128];
    while (std::fgets(line, sizeof(line), f)) {
        if (std::sscanf(line, "syscw: %lld", &calls) == 1) break;
    }
    std::fclose(f);
    return calls;
}

// Wake-ups from a wait (voluntary context switches) of a process's threads but its main one so
// far; -1 when they cannot be read.
long long ThreadWakeups(long pid) {
    if (pid <= 0) return -1;
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%ld/task", pid);
    DIR* dir = opendir(path);
    if (!dir) return -1;
    long long sum = 0;
    while (dirent* entry = readdir(dir)) {
        // Skips "." and "..", and the main thread, whose thread id equals the process id.
        if (entry->d_name[0] == '.' || std::atol(entry->d_name) == pid) continue;
        char status[320];
        std::snprintf(status, sizeof(status), "/proc/%ld/task/%s/status", pid, entry->d_name);
        FILE* f = std::fopen(status, "r");
        // A thread can end between the directory read and this open; it is then left out of the
        // sum.
        if (!f) continue;
        char line[128];
        long long switches = 0;
        while (std::fgets(line, sizeof(line), f)) {
            // The match starts at the beginning of the line, so the "nonvoluntary_ctxt_switches"
            // line is not mistaken for this one.
            if (std::sscanf(line, "voluntary_ctxt_switches: %lld", &switches) == 1) break;
        }
        std::fclose(f);
        sum += switches;
    }
    closedir(dir);
    return sum;
}

// Picks the nearest rank and expects values in ascending order. With 10000 values, p = 0.99 gives
// 0.99 * 9999 + 0.5 = 9899.51, so index 9899.
long long Percentile(std::vector<long long> sorted, double p) {
    if (sorted.empty()) return 0;
    size_t at = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    std::string device, nodeFile, startFile;
    long count = 10000, rate = 200, pid = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--device" && i + 1 < argc) {
            device = argv[++i];
        } else if (arg == "--count" && i + 1 < argc) {
            count = std::atol(argv[++i]);
        } else if (arg == "--rate" && i + 1 < argc) {
            rate = std::atol(argv[++i]);
        } else if (arg == "--node-file" && i + 1 < argc) {
            nodeFile = argv[++i];
        } else if (arg == "--pid" && i + 1 < argc) {
            pid = std::atol(argv[++i]);
        } else if (arg == "--start-file" && i + 1 < argc) {
            startFile = argv[++i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (device.empty() || count <= 0 || rate <= 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!stop::Install()) return 1;
    Quiet quiet;
    UhidDevice uhid(quiet);
    UhidDescription description;
    description.name = "Vexilo Inc. USB TouchController";
    description.phys = "usb-latency/input0";
    description.vendor = 0x2DE9;
    description.product = 0x0001;
    ParseHex(kRdesc, description.rdesc);
    HidrawNode node;
    std::string error, name;
    node.Snapshot();
    if (!uhid.Open() || !uhid.Create(description, error) || !node.WaitCreated(description, 10000, name)) {
        std::fprintf(stderr, "touch-latency: no controller: %s %s\n", error.c_str(), std::strerror(errno));
        return 1;
    }
    if (!nodeFile.empty()) {
        if (FILE* f = std::fopen(nodeFile.c_str(), "w")) {
            std::fprintf(f, "/dev/%s\n", name.c_str());
            std::fclose(f);
        }
    }
    const int fd = OpenInputByName(device, 60000);
    if (fd < 0) {
        std::fprintf(stderr, "touch-latency: no input device '%s'\n", device.c_str());
        return 1;
    }
    // Whoever reads the node may still be setting the controller up: touch until a frame comes.
    bool live = false;
    for (int i = 0; i < 3000 && !live; ++i) {
        uhid.Input(TouchReport(1, 500 + (i % 2) * 25, 600), error);
        live = WaitForFrame(fd, 20);
    }
    if (!live) {
        std::fprintf(stderr, "touch-latency: no frame on '%s'\n", device.c_str());
        return 1;
    }
    while (!startFile.empty() && access(startFile.c_str(), F_OK) != 0) usleep(20000);
    usleep(200000);
    Drain(fd);
    g_Frames = 0;
    std::printf("measuring\n");
    std::fflush(stdout);

    // Every report moves the contact 25 units: it passes the hold filter and ends the nudge and
    // the press-and-hold detection of the touch, so each report makes exactly one frame.
    std::vector<long long> latencies;
    latencies.reserve(static_cast<size_t>(count));
    long lost = 0;
    const long long period = 1000000000LL / rate;
    const long long writesBefore = WriteCalls(pid);
    const long long wakeupsBefore = ThreadWakeups(pid);
    long long next = NowNs();
    for (long i = 0; i < count; ++i) {
        next += period;
        const Bytes report = TouchReport(1, 500 + ((i + 1) % 2) * 25, 600);
        const long long start = NowNs();
        uhid.Input(report, error);
        if (WaitForFrame(fd, 1000)) {
            latencies.push_back(NowNs() - start);
        } else {
            ++lost;
        }
        timespec until{static_cast<time_t>(next / 1000000000LL), static_cast<long>(next % 1000000000LL)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
    }
    const long long wakeupsAfter = ThreadWakeups(pid);
    usleep(200000);
    Drain(fd);
    const long long writesAfter = WriteCalls(pid);
    if (writesBefore >= 0 && writesAfter >= 0) {
        std::printf("writes %.3f per report\n",
                    static_cast<double>(writesAfter - writesBefore) / static_cast<double>(count));
    }
    if (wakeupsBefore >= 0 && wakeupsAfter >= 0) {
        std::printf("wakeups %.3f per report\n",
                    static_cast<double>(wakeupsAfter - wakeupsBefore) / static_cast<double>(count));
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("reports %ld frames %ld lost %ld p50 %lld us p99 %lld us max %lld us\n", count, g_Frames, lost,
                Percentile(latencies, 0.50) / 1000, Percentile(latencies, 0.99) / 1000,
                latencies.empty() ? 0 : latencies.back() / 1000);
    std::printf("done\n");
    std::fflush(stdout);
    uhid.Input(TouchReport(0, 500, 600), error);
    WaitForFrame(fd, 1000);
    close(fd);
    uhid.Destroy(error);
    return 0;
}
