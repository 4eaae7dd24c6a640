// output-gap NAME COUNT: reads the input device called NAME until COUNT reports (SYN_REPORT)
// have come, then prints "reports N largest_gap_ms G mean_gap_ms M" from the events' own
// timestamps. Prints "ready" once the device is open. Measures; asserts nothing.
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Rescans every event node about every 10 ms, up to 1000 times, so a device that appears within
// the first ten seconds or so is still found. The caller owns the returned descriptor; -1 means no
// pass matched the name.
int OpenByName(const char* name) {
    for (int tries = 0; tries < 1000; ++tries) {
        DIR* dir = opendir("/dev/input");
        while (dir != nullptr) {
            dirent* entry = readdir(dir);
            if (entry == nullptr) break;
            if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
            std::string path = std::string("/dev/input/") + entry->d_name;
            int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            // The ioctl is given one byte less than the zeroed buffer holds, so the name stays
            // terminated for strcmp.
            char found[256] = {};
            if (fd >= 0 && ioctl(fd, EVIOCGNAME(sizeof found - 1), found) >= 0 && std::strcmp(found, name) == 0) {
                closedir(dir);
                return fd;
            }
            if (fd >= 0) close(fd);
        }
        if (dir != nullptr) closedir(dir);
        usleep(10000);
    }
    return -1;
}

// For example, 12 s and 345678 us give 12345.678.
double Millis(const input_event& ev) { return ev.input_event_sec * 1000.0 + ev.input_event_usec / 1000.0; }

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: output-gap NAME COUNT\n");
        return 2;
    }
    const long want = std::atol(argv[2]);
    int fd = OpenByName(argv[1]);
    if (fd < 0) {
        std::fprintf(stderr, "output-gap: no device '%s'\n", argv[1]);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    long reports = 0;
    double first = 0, last = 0, largest = 0;
    input_event ev{};
    while (reports < want && read(fd, &ev, sizeof ev) == static_cast<ssize_t>(sizeof ev)) {
        if (ev.type != EV_SYN || ev.code != SYN_REPORT) continue;
        const double at = Millis(ev);
        if (reports == 0)
            first = at;
        else if (at - last > largest)
            largest = at - last;
        last = at;
        ++reports;
    }
    const double mean = reports > 1 ? (last - first) / (reports - 1) : 0;
    std::printf("reports %ld largest_gap_ms %.1f mean_gap_ms %.1f\n", reports, largest, mean);
    return 0;
}
