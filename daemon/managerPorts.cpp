// The scan loop's view of the machine's own nodes.
#include "managerPorts.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "device.h"

bool CSystemPortList::Exists(const char* path) { return access(path, F_OK) == 0; }

int CSystemPortList::OpenNode(const char* path) { return open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC); }

bool CSystemPortList::RawInfo(int handle, hidraw_devinfo* info) { return ioctl(handle, HIDIOCGRAWINFO, info) >= 0; }

// The kernel ends the name only when it has room: one byte is kept back for the end.
bool CSystemPortList::RawName(int handle, char* name, size_t size) {
    if (size == 0) return false;
    name[size - 1] = '\0';
    return ioctl(handle, HIDIOCGRAWNAME(size - 1), name) >= 0;
}

void CSystemPortList::CloseNode(int handle) { close(handle); }

CDeviceObject* CSystemPortList::NewDevice(const char* path, tagDaemonParam* param, const tagDeviceStart& start) {
    return new CDeviceObject(path, param, start);
}
