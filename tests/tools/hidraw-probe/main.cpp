// hidraw-probe: prints what a hidraw node tells about its device, writes output reports to it
// and reads input reports from it, as a host program sees them.
#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Hex.h"

namespace {
const char kUsage[] =
    "usage: hidraw-probe [--write HEX]... [--get-feature ID]... [--read COUNT [--timeout MS]]\n"
    "                    /dev/hidrawN\n"
    "Prints the node's identity:\n"
    "  info bus 0xBBBB vendor 0xVVVV product 0xPPPP   (HIDIOCGRAWINFO)\n"
    "  name \"...\"  phys \"...\"                      (HIDIOCGRAWNAME, HIDIOCGRAWPHYS)\n"
    "  rdesc HEX                                    (HIDIOCGRDESC)\n"
    "then writes each --write report (logged 'wrote N'), asks each feature report (printed as\n"
    "'feature HEX', report ID first; HIDIOCGFEATURE) and prints up to COUNT input reports\n"
    "as 'input HEX' (waiting at most MS ms for each, default 5000).\n"
    "Exit status: 0, 1 when an ioctl, write or read failed or timed out, 2 on bad usage.\n";

// Reads errno, so it has to be called directly after the call that failed, before anything else
// can change it. The message goes to standard output along with the results.
int Fail(const char* what) {
    std::printf("error %s: %s\n", what, std::strerror(errno));
    return 1;
}

int PrintIdentity(int fd) {
    hidraw_devinfo info{};
    if (ioctl(fd, HIDIOCGRAWINFO, &info) < 0) return Fail("HIDIOCGRAWINFO");
    std::printf("info bus 0x%04x vendor 0x%04x product 0x%04x\n", static_cast<unsigned>(info.bustype),
                static_cast<unsigned>(static_cast<uint16_t>(info.vendor)),
                static_cast<unsigned>(static_cast<uint16_t>(info.product)));
    char text[256] = {};
    if (ioctl(fd, HIDIOCGRAWNAME(sizeof text - 1), text) < 0) return Fail("HIDIOCGRAWNAME");
    std::printf("name \"%s\"\n", text);
    std::memset(text, 0, sizeof text);
    if (ioctl(fd, HIDIOCGRAWPHYS(sizeof text - 1), text) < 0) return Fail("HIDIOCGRAWPHYS");
    std::printf("phys \"%s\"\n", text);
    int size = 0;
    if (ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0) return Fail("HIDIOCGRDESCSIZE");
    hidraw_report_descriptor desc{};
    desc.size = static_cast<uint32_t>(size);
    if (ioctl(fd, HIDIOCGRDESC, &desc) < 0) return Fail("HIDIOCGRDESC");
    std::printf("rdesc %s\n", ToHex(desc.value, std::min<size_t>(desc.size, sizeof desc.value)).c_str());
    return 0;
}

int GetFeature(int fd, uint8_t id) {
    // The first byte tells the ioctl which report is wanted; the reply then overwrites the buffer,
    // and got is its length.
    uint8_t report[4096] = {id};
    int got = ioctl(fd, HIDIOCGFEATURE(sizeof report), report);
    if (got < 0) return Fail("HIDIOCGFEATURE");
    std::printf("feature %s\n", ToHex(report, static_cast<size_t>(got)).c_str());
    return 0;
}

int ReadReports(int fd, long long count, long long timeoutMs) {
    for (long long i = 0; i < count; ++i) {
        struct pollfd in {
            fd, POLLIN, 0
        };
        int ready = poll(&in, 1, static_cast<int>(timeoutMs));
        if (ready == 0) {
            std::printf("error read: no input report within %lld ms\n", timeoutMs);
            return 1;
        }
        uint8_t report[4096];
        ssize_t got = ready < 0 ? -1 : read(fd, report, sizeof report);
        if (got < 0) return Fail("read");
        std::printf("input %s\n", ToHex(report, static_cast<size_t>(got)).c_str());
        std::fflush(stdout);
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<Bytes> writes;
    std::vector<uint8_t> features;
    long long id = 0;
    long long readCount = 0, timeoutMs = 5000;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        Bytes report;
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--write" && i + 1 < argc && ParseHex(argv[i + 1], report) && !report.empty()) {
            writes.push_back(report);
            ++i;
        } else if (arg == "--get-feature" && i + 1 < argc && ParseNumber(argv[i + 1], 0, 255, id)) {
            features.push_back(static_cast<uint8_t>(id));
            ++i;
        } else if (arg == "--read" && i + 1 < argc && ParseNumber(argv[i + 1], 0, 1000000, readCount)) {
            ++i;
        } else if (arg == "--timeout" && i + 1 < argc && ParseNumber(argv[i + 1], 0, 3600000, timeoutMs)) {
            ++i;
        } else if (path.empty() && arg[0] != '-') {
            path = arg;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (path.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return Fail("open");
    int status = PrintIdentity(fd);
    for (const Bytes& report : writes) {
        if (status != 0) break;
        ssize_t written = write(fd, report.data(), report.size());
        if (written < 0)
            status = Fail("write");
        else
            std::printf("wrote %zd\n", written);
    }
    for (uint8_t feature : features)
        if (status == 0) status = GetFeature(fd, feature);
    if (status == 0) status = ReadReports(fd, readCount, timeoutMs);
    close(fd);
    return status;
}
