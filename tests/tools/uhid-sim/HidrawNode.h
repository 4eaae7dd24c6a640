// Finds the hidraw node the kernel made for our uhid device, through sysfs: the HID device
// that was not there before the create and whose ids, name and phys are ours.
#ifndef TOVINIX_TOOLS_HIDRAWNODE_H
#define TOVINIX_TOOLS_HIDRAWNODE_H

#include <set>
#include <string>

#include "UhidDevice.h"

class HidrawNode {
public:
    // Call right before the create: notes the HID devices that exist already.
    void Snapshot();
    // Waits up to timeoutMs for the node of a device described by d to exist under /dev;
    // gives its name ("hidraw0"). False on timeout or stop.
    bool WaitCreated(const UhidDescription& d, int timeoutMs, std::string& node);
    // Waits until the HID device found by WaitCreated has gone.
    bool WaitRemoved(int timeoutMs);

private:
    std::set<std::string> m_Before;
    std::string m_HidDevice;  // sysfs path of the device found
};

#endif
