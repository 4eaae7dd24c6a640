#include "hidMultitouch.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "DebugPrint.h"

extern char** environ;

namespace {

constexpr int kIdTextSize = 5;  // four hex digits and the terminator

bool FourHexDigits(const char* text, size_t length) {
    if (length != 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// The first line of a sysfs attribute, without its newline.
bool ReadIdFile(const char* dir, const char* name, char* id) {
    char path[512];
    std::snprintf(path, sizeof(path), "%s%s/%s", kUsbDevicesDir, dir, name);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[16] = {};
    // One byte less than the zeroed buffer is read, so the text stays terminated for strcspn.
    ssize_t count = read(fd, text, sizeof(text) - 1);
    close(fd);
    if (count <= 0) return false;
    size_t length = std::strcspn(text, "\n");
    if (!FourHexDigits(text, length)) return false;
    // Lower case matches the "%04x" text that CheckUSBListToModule compares with strcmp.
    for (size_t i = 0; i < 4; ++i) id[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    id[4] = '\0';
    return true;
}

}  // namespace

void ProbeMultiModule() {
    if (access(kMultitouchNewId, F_OK) == 0) return;
    char program[] = "modprobe";
    char module[] = "hid-multitouch";
    char* argv[] = {program, module, nullptr};
    pid_t child = 0;
    int status = 0;
    int rc = posix_spawn(&child, kModprobePath, nullptr, nullptr, argv, environ);
    bool succeeded = false;
    if (rc == 0) {
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
        succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    } else {
        errno = rc;
    }
    if (succeeded) {
        DBGPRINT(LOG_INIT, "Do modprobe hid-multitouch success");
    } else {
        ERRPRINT(LOG_INIT, "Do modprobe hid-multitouch failed");
    }
}

void CheckUSBListToModule() {
    char vendor[kIdTextSize];
    std::snprintf(vendor, sizeof(vendor), "%04x", static_cast<unsigned>(TOVINIX_VENDOR_ID & 0xFFFF));
    DIR* dir = opendir(kUsbDevicesDir);
    if (dir == nullptr) {
        DBGPRINT(LOG_INIT, "popen failed");
        return;
    }
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        char deviceVendor[kIdTextSize];
        char product[kIdTextSize];
        // Interface directories such as "1-1:1.0" have no idVendor file, so ReadIdFile fails and
        // they drop out here.
        if (!ReadIdFile(entry->d_name, "idVendor", deviceVendor) || std::strcmp(deviceVendor, vendor) != 0) continue;
        if (!ReadIdFile(entry->d_name, "idProduct", product)) continue;
        DBGPRINT(LOG_INIT, "CheckUSBListToModule found %s device VID=%s, PID=%s.", "ZOVT", vendor, product);
        if (IsPidExisted(vendor, product) == 0) AddMultiModule(vendor, product);
    }
    closedir(dir);
}

// In "0003:1234:ABCD.0001" the separators sit at 4, 9 and 14, the vendor starts at 5 and the
// product at 10. Bus and instance are checked for form only.
bool MultitouchEntryMatches(const char* entry, const char* vendor, const char* product) {
    // BBBB:VVVV:PPPP.NNNN
    if (std::strlen(entry) != 19 || entry[4] != ':' || entry[9] != ':' || entry[14] != '.') return false;
    for (int start : {0, 5, 10, 15}) {
        if (!FourHexDigits(entry + start, 4)) return false;
    }
    return strncasecmp(entry + 5, vendor, 4) == 0 && strncasecmp(entry + 10, product, 4) == 0;
}

int IsPidExisted(const char* vendor, const char* product) {
    DIR* dir = opendir(kMultitouchDriverDir);
    if (dir == nullptr) {
        DBGPRINT(LOG_INIT, "Do command ls failed");
        return 0;
    }
    int found = 0;
    while (dirent* entry = readdir(dir)) {
        // The directory also holds control files such as new_id and bind, which fail the pattern.
        if (MultitouchEntryMatches(entry->d_name, vendor, product)) {
            found = 1;
            break;
        }
    }
    closedir(dir);
    return found;
}

void AddMultiModule(const char* vendor, const char* product) {
    char line[32];
    int length = std::snprintf(line, sizeof(line), "3 %s %s 103\n", vendor, product);
    int fd = open(kMultitouchNewId, O_WRONLY | O_CLOEXEC);
    // The line goes out in a single write, 16 bytes for two four-digit IDs; a short write counts
    // as failure.
    bool written = fd >= 0 && write(fd, line, static_cast<size_t>(length)) == length;
    if (fd >= 0) close(fd);
    if (!written) {
        ERRPRINT(LOG_INIT, "Add deviceID into hid-multitouch module failed");
        return;
    }
    DBGPRINT(LOG_INIT, "Add deviceID [%s:%s] into hid-multitouch success", vendor, product);
}
