/*
 * Finds the new device by comparing sysfs before and after a create, then polls until its node can
 * be used or until the device has gone. The calls belong in the order Snapshot, create,
 * WaitCreated, destroy, WaitRemoved, because each wait uses what an earlier step stored. Both
 * waits end early when a stop is requested.
 */
#include "HidrawNode.h"

#include <dirent.h>
#include <sys/stat.h>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "Stop.h"

namespace {
const char kHidDevices[] = "/sys/bus/hid/devices";

// A directory that can't be opened gives an empty set, so callers that poll just see nothing yet
// and try again.
std::set<std::string> ListDir(const std::string& path) {
    std::set<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The uevent of a HID device carries HID_ID=BUS:VENDOR:PRODUCT (8 hex digits each after the
// bus), HID_NAME and HID_PHYS.
bool IsOurs(const std::string& device, const UhidDescription& d) {
    char id[64];
    // Bus 3, vendor 0x1234 and product 0x5678 give HID_ID=0003:00001234:00005678. The line must
    // match in full, so the padding and capitals matter.
    std::snprintf(id, sizeof id, "HID_ID=%04X:%08X:%08X", d.bus, d.vendor, d.product);
    std::ifstream uevent(device + "/uevent");
    bool idOk = false, nameOk = false, physOk = false;
    for (std::string line; std::getline(uevent, line);) {
        if (line == id) idOk = true;
        if (line == "HID_NAME=" + d.name) nameOk = true;
        if (line == "HID_PHYS=" + d.phys) physOk = true;
    }
    return idOk && nameOk && physOk;
}

template <class Check>
bool Poll(int timeoutMs, Check check) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The check runs before the clock is read, so even a timeout of 0 tests once.
    while (!check()) {
        if (stop::Requested() || std::chrono::steady_clock::now() >= end) return false;
        stop::Sleep(10);
    }
    return true;
}
}  // namespace

void HidrawNode::Snapshot() {
    m_Before = ListDir(kHidDevices);
    m_HidDevice.clear();
}

bool HidrawNode::WaitCreated(const UhidDescription& d, int timeoutMs, std::string& node) {
    return Poll(timeoutMs, [&] {
        for (const std::string& name : ListDir(kHidDevices)) {
            if (m_Before.count(name)) continue;
            std::string device = std::string(kHidDevices) + "/" + name;
            if (!IsOurs(device, d)) continue;
            for (const std::string& raw : ListDir(device + "/hidraw")) {
                // The sysfs entry can show up before the node under /dev, so the device is stored
                // and reported only when both exist.
                if (!Exists("/dev/" + raw)) continue;
                m_HidDevice = device;
                node = raw;
                return true;
            }
        }
        return false;
    });
}

bool HidrawNode::WaitRemoved(int timeoutMs) {
    if (m_HidDevice.empty()) return true;
    bool gone = Poll(timeoutMs, [&] { return !Exists(m_HidDevice); });
    // After a timeout the path is kept, so a later call waits for the same device again.
    if (gone) m_HidDevice.clear();
    return gone;
}
