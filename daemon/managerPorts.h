// What the scan loop sees of the machine's ports: which device nodes are there, what a hidraw
// node says it is, and the device object made for a controller found. The daemon asks the real
// nodes and makes real device objects; the seam lets a test give its own list of ports.
#ifndef TOVINIX_DAEMON_MANAGERPORTS_H
#define TOVINIX_DAEMON_MANAGERPORTS_H

#include <cstddef>

struct hidraw_devinfo;
struct tagDaemonParam;
struct tagDeviceStart;
class CDeviceObject;

class CPortList {
public:
    virtual ~CPortList() = default;
    // True when a node is at the path.
    virtual bool Exists(const char* path) = 0;
    // The USB test's questions to a hidraw node: opened (a handle, or -1), its bus, vendor and
    // product, its product name (size bytes, always ended), closed again.
    virtual int OpenNode(const char* path) = 0;
    virtual bool RawInfo(int handle, hidraw_devinfo* info) = 0;
    virtual bool RawName(int handle, char* name, size_t size) = 0;
    virtual void CloseNode(int handle) = 0;
    // The object for a controller found at the path; the manager owns it.
    virtual CDeviceObject* NewDevice(const char* path, tagDaemonParam* param, const tagDeviceStart& start) = 0;
};

// The machine's own nodes; its device objects start the controllers' threads.
class CSystemPortList : public CPortList {
public:
    bool Exists(const char* path) override;
    int OpenNode(const char* path) override;
    bool RawInfo(int handle, hidraw_devinfo* info) override;
    bool RawName(int handle, char* name, size_t size) override;
    void CloseNode(int handle) override;
    CDeviceObject* NewDevice(const char* path, tagDaemonParam* param, const tagDeviceStart& start) override;
};

#endif
