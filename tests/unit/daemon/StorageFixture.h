// Device objects without their thread, with the settings and parameter files in the test's
// scratch directory.
#ifndef TOVINIX_TESTS_UNIT_DAEMON_STORAGEFIXTURE_H
#define TOVINIX_TESTS_UNIT_DAEMON_STORAGEFIXTURE_H

#include <memory>
#include <string>
#include <vector>

#include "ControllerLink.h"
#include "TempLog.h"
#include "device.h"

// Device() hands out raw pointers while m_Devices owns the objects, so they are valid until
// TearDown. Tests may create several devices, which share m_Paths.
class StorageTest : public TempLogTest {
protected:
    void SetUp() override {
        TempLogTest::SetUp();
        m_Settings = Path("TovinixL.ini");
        m_Temp = Path("TovinixL.tmp");
        m_Prefix = Path("Tovinix");
        // Holds pointers into the three strings above, which must stay unchanged from here on.
        m_Paths = tagStoragePaths{m_Settings.c_str(), m_Temp.c_str(), m_Prefix.c_str()};
        m_Param = tagDaemonParam{};
        m_Param.DeviceNums = 1;
    }
    void TearDown() override {
        // The devices go first, while the scratch directory with the log and settings still
        // exists.
        m_Devices.clear();
        TempLogTest::TearDown();
    }

    // A controller at address (USB unless serial), with the default settings of its set-up.
    CDeviceObject* Device(const std::string& address, bool serial = false, int baud = 0) {
        CDeviceObject* device = DetachedDevice(m_Param, serial ? kDevInterfaceRS232 : kDevInterfaceUSB, baud).release();
        // snprintf cuts an address that is too long and still terminates it.
        snprintf(device->Physical_Address, sizeof device->Physical_Address, "%s", address.c_str());
        device->m_PortBaudRate = baud;
        device->m_pStoragePaths = &m_Paths;
        m_Devices.emplace_back(device);
        return device;
    }

    std::string Settings() const { return ReadFile(m_Settings); }
    // Figure 3 gives the path ending in "Tovinix3.param".
    std::string ParamPath(int figure) const { return m_Prefix + std::to_string(figure) + ".param"; }

    std::string m_Settings, m_Temp, m_Prefix;
    tagStoragePaths m_Paths{};
    tagDaemonParam m_Param{};
    std::vector<std::unique_ptr<CDeviceObject>> m_Devices;
};

#endif
