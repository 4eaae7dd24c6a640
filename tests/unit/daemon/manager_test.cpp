// The scan loop over a port list of the test's own: controllers plugged in are added in node
// order up to the device limit, foreign nodes are passed over, an unplugged controller has its
// contacts released, its entry freed and its object removed, and one replaced at the same path
// is removed and its successor added. Device objects stand in for their threads: set up as the
// thread would, they count as running until the test ends them as a failed read would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/hidraw.h>
#include <linux/input.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DaemonParam.h"
#include "DaemonTestKit.h"
#include "TempLog.h"
#include "Tovinix.h"
#include "device.h"
#include "manager.h"
#include "managerPorts.h"

namespace {

constexpr uint16_t kForeignVendor = 0x1234;
constexpr char kKnownName[] = "Vexilo Inc. USB TouchController";
constexpr char kOtherName[] = "Some Pad";

int OpenNull() { return open("/dev/null", O_RDWR | O_CLOEXEC); }

// A device object as its thread leaves it once set up: the port and both virtual devices open
// (on /dev/null, their events recorded), its manager entry taken.
struct MadeDevice {
    std::string path;
    tagDeviceStart start;
    std::unique_ptr<RecordingEventSink> sink;
};

// Nodes by path, each with what it says of itself.
struct FakeNode {
    uint16_t vendor;
    std::string name;
    bool answers = true;  // false: the node opens but its information cannot be read
};

class FakePorts : public CPortList {
public:
    bool Exists(const char* path) override { return nodes.count(path) != 0; }
    int OpenNode(const char* path) override {
        if (!Exists(path)) return -1;
        opened.push_back(path);
        m_Open[m_NextHandle] = path;
        return m_NextHandle++;
    }
    bool RawInfo(int handle, hidraw_devinfo* info) override {
        const FakeNode* node = NodeOf(handle);
        if (node == nullptr || !node->answers) return false;
        *info = hidraw_devinfo{BUS_USB, static_cast<__s16>(node->vendor), 0x0001};
        return true;
    }
    bool RawName(int handle, char* name, size_t size) override {
        const FakeNode* node = NodeOf(handle);
        if (node == nullptr) return false;
        std::snprintf(name, size, "%s", node->name.c_str());
        return true;
    }
    void CloseNode(int handle) override { m_Open.erase(handle); }
    CDeviceObject* NewDevice(const char* path, tagDaemonParam* param, const tagDeviceStart& start) override {
        auto* device = new CDeviceObject(path, param, start, tagNoThread{true});
        device->GetInterface();
        device->InitDeviceParam();
        device->InitDefaults();
        device->m_Port_fd = OpenNull();
        device->m_Uinput.Single_fd = OpenNull();
        device->m_Uinput.Multi_fd = OpenNull();
        made.push_back(
            {path, start, std::make_unique<RecordingEventSink>(device->m_Uinput.Single_fd, device->m_Uinput.Multi_fd)});
        device->SetEventSink(made.back().sink.get());
        std::snprintf(device->m_DeviceInfo.DevicePath, sizeof(device->m_DeviceInfo.DevicePath), "%s", path);
        param->Manager->AddDeviceInfoIntoShareMem(device);
        return device;
    }

    size_t OpenHandles() const { return m_Open.size(); }

    std::map<std::string, FakeNode> nodes;
    std::vector<std::string> opened;  // every node opened for the USB test, in order
    std::vector<MadeDevice> made;     // every device object made, in order

private:
    const FakeNode* NodeOf(int handle) const {
        auto open = m_Open.find(handle);
        if (open == m_Open.end()) return nullptr;
        auto node = nodes.find(open->second);
        return node == nodes.end() ? nullptr : &node->second;
    }
    std::map<int, std::string> m_Open;
    int m_NextHandle = 3;
};

class ScanLoopTest : public TempLogTest {
protected:
    void SetUp() override {
        TempLogTest::SetUp();
        Kernel_Major = 6;
        Kernel_Minor = 1;
        Kernel_Release = 0;
        bDeviceRemoved = false;
        struct sigaction action = {};
        action.sa_handler = SigHandlerRemoveDevice;
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR2, &action, &m_OldAction);
        param.DeviceNums = 10;
        manager = std::make_unique<CManager>(&param);
        manager->SetPortList(&ports);
        for (auto& entry : table.DeviceInfo) {
            std::snprintf(entry.DevicePath, sizeof(entry.DevicePath), "%s", kFreeDevicePath);
            entry.DevInterface = kDevInterfaceUnused;
        }
        manager->m_pShareTable = &table;
        manager->m_ShmID = 0;
    }
    void TearDown() override {
        manager.reset();
        sigaction(SIGUSR2, &m_OldAction, nullptr);
        bDeviceRemoved = false;
        Kernel_Major = Kernel_Minor = Kernel_Release = 0;
        TempLogTest::TearDown();
    }

    void Plug(const std::string& path, uint16_t vendor = TOVINIX_VENDOR_ID, const std::string& name = kKnownName) {
        ports.nodes[path] = FakeNode{vendor, name};
    }
    // The controller goes with its node; its thread's next read fails and the thread ends.
    void Unplug(const std::string& path) {
        ports.nodes.erase(path);
        if (CDeviceObject* device = Device(path)) device->EndThreadAndAskForCheck();
    }
    CDeviceObject* Device(const std::string& path) const {
        for (CDeviceObject* d = manager->m_pDeviceHead; d != nullptr; d = d->m_pNext) {
            if (path == d->DevicePath()) return d;
        }
        ADD_FAILURE() << "no device object for " << path;
        return nullptr;
    }
    // Contacts touching in one frame, in id order: {id, x, y}.
    void Touch(const std::string& path, const std::vector<std::vector<int>>& contacts) {
        CDeviceObject* device = Device(path);
        if (device == nullptr) return;
        for (const auto& c : contacts) {
            tagPointInfo point{c[0], 1, c[1], c[2], 0};
            device->ReportPoint(&point);
        }
    }
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (CDeviceObject* d = manager->m_pDeviceHead; d != nullptr; d = d->m_pNext) paths.push_back(d->DevicePath());
        return paths;
    }
    // The events the device object made for the Nth controller wrote, each line once.
    Lines TakeEvents(size_t made) {
        Lines lines;
        lines.swap(ports.made.at(made).sink->lines);
        return lines;
    }
    std::vector<std::string> TablePaths() const {
        std::vector<std::string> paths;
        for (const auto& entry : table.DeviceInfo) paths.push_back(entry.DevicePath);
        return paths;
    }
    size_t Opened() const { return ports.opened.size(); }

    FakePorts ports;  // outlives the manager and the device objects it made
    tagDaemonParam param{};
    ManagerShareMemoryTable table{};
    std::unique_ptr<CManager> manager;

private:
    struct sigaction m_OldAction = {};
};

const std::vector<std::string> kFreeTable(kMaxManagedDevices, kFreeDevicePath);
std::vector<std::string> TableWith(std::vector<std::string> paths) {
    paths.resize(kMaxManagedDevices, kFreeDevicePath);
    return paths;
}

TEST_F(ScanLoopTest, AddsOurControllersInNodeOrderAndTestsOtherNodesInEveryCycle) {
    Plug("/dev/hidraw0", kForeignVendor, "Other Maker Pad");
    Plug("/dev/hidraw2", TOVINIX_VENDOR_ID, std::string(kKnownName) + " Rev 2");
    Plug("/dev/hidraw3");
    ports.nodes["/dev/hidraw3"].answers = false;
    Plug("/dev/hidraw5", TOVINIX_VENDOR_ID, kOtherName);
    manager->ScanCycle();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/dev/hidraw2", "/dev/hidraw5"}));
    EXPECT_EQ(manager->m_DeviceCount, 2);
    ASSERT_EQ(ports.made.size(), 2u);
    EXPECT_EQ(ports.made[0].start.GenericDeviceName, 0);
    EXPECT_EQ(ports.made[1].start.GenericDeviceName, 1);
    EXPECT_EQ(ports.made[0].start.ProbeIapType, kIapFirmware);
    EXPECT_EQ(ports.opened, (std::vector<std::string>{"/dev/hidraw0", "/dev/hidraw2", "/dev/hidraw3", "/dev/hidraw5"}));
    EXPECT_EQ(ports.OpenHandles(), 0u);
    EXPECT_EQ(TablePaths(), TableWith({"/dev/hidraw2", "/dev/hidraw5"}));
    EXPECT_EQ(table.NumsofDevices, 2);

    // Served nodes are not opened again; the others are tested again.
    ports.opened.clear();
    manager->ScanCycle();
    EXPECT_EQ(ports.opened, (std::vector<std::string>{"/dev/hidraw0", "/dev/hidraw3"}));
    EXPECT_EQ(ports.made.size(), 2u);
    EXPECT_EQ(ports.OpenHandles(), 0u);
    const std::string log = Log();
    EXPECT_NE(log.find("Portpath [/dev/hidraw2] is already created"), std::string::npos);
    EXPECT_NE(log.find("Vendor ID 1234 is not compatible"), std::string::npos);
    EXPECT_NE(log.find("Failed to get HIDRAW Device Info at /dev/hidraw3!"), std::string::npos);
}

struct LimitCase {
    int8_t deviceNums;
    std::vector<std::string> added;      // after the first cycle
    std::vector<std::string> afterLoss;  // after the first of them went, and two cycles more
};

class DeviceLimitTest : public ScanLoopTest, public ::testing::WithParamInterface<LimitCase> {};

// Three of ours plugged in: no more objects than the limit, and no node opened at all while it
// is reached, until a controller goes.
TEST_P(DeviceLimitTest, ScansOnlyBelowTheLimit) {
    const LimitCase& c = GetParam();
    param.DeviceNums = c.deviceNums;
    Plug("/dev/hidraw1");
    Plug("/dev/hidraw4");
    Plug("/dev/hidraw6");
    Plug("/dev/hidraw7", kForeignVendor);
    manager->ScanCycle();
    EXPECT_EQ(Paths(), c.added);
    EXPECT_EQ(manager->m_DeviceCount, static_cast<int16_t>(c.added.size()));

    const size_t before = Opened();
    manager->ScanCycle();
    manager->ScanCycle();
    EXPECT_EQ(Paths(), c.added);
    if (manager->m_DeviceCount >= param.DeviceNums) {
        EXPECT_EQ(Opened(), before) << "a node was opened while full";
    }
    if (c.added.empty()) return;

    Unplug(c.added[0]);
    manager->ScanCycle();
    manager->ScanCycle();
    EXPECT_EQ(Paths(), c.afterLoss);
    EXPECT_EQ(manager->m_DeviceCount, static_cast<int16_t>(c.afterLoss.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, DeviceLimitTest,
    ::testing::Values(LimitCase{1, {"/dev/hidraw1"}, {"/dev/hidraw4"}},
                      LimitCase{2, {"/dev/hidraw1", "/dev/hidraw4"}, {"/dev/hidraw4", "/dev/hidraw6"}},
                      LimitCase{10, {"/dev/hidraw1", "/dev/hidraw4", "/dev/hidraw6"}, {"/dev/hidraw4", "/dev/hidraw6"}},
                      LimitCase{0, {}, {}}, LimitCase{-1, {}, {}}),
    [](const auto& info) {
        const int limit = info.param.deviceNums;
        return (limit < 0 ? "Minus" : "") + std::to_string(limit < 0 ? -limit : limit);
    });

// Two contacts down on the controller that goes, one on the one that stays.
TEST_F(ScanLoopTest, UnpluggedControllerIsReleasedFreedAndRemovedInOneCycle) {
    Plug("/dev/hidraw0");
    Plug("/dev/hidraw1");
    manager->ScanCycle();
    ASSERT_EQ(Paths(), (std::vector<std::string>{"/dev/hidraw0", "/dev/hidraw1"}));
    Touch("/dev/hidraw0", {{0, 100, 200}, {1, 300, 400}});
    Touch("/dev/hidraw1", {{0, 500, 600}});
    TakeEvents(0);
    TakeEvents(1);

    Unplug("/dev/hidraw0");
    Plug("/dev/hidraw3");
    manager->ScanCycle();
    EXPECT_EQ(TakeEvents(0), (Lines{Batch(Up(0) + Down(1, 300, 400)), Batch(Up(1))}));
    EXPECT_EQ(TakeEvents(1), Lines{});
    // The cycle that takes the request scans for nothing.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/dev/hidraw1"}));
    EXPECT_EQ(manager->m_DeviceCount, 1);
    EXPECT_EQ(TablePaths(), TableWith({kFreeDevicePath, "/dev/hidraw1"}));
    EXPECT_EQ(table.NumsofDevices, 1);
    const std::string log = Log();
    EXPECT_NE(log.find("USB Device [/dev/hidraw0] is removed"), std::string::npos);
    EXPECT_NE(log.find("Device [/dev/hidraw0] was removed, existed device amount = 1"), std::string::npos);

    manager->ScanCycle();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/dev/hidraw1", "/dev/hidraw3"}));
    EXPECT_EQ(TablePaths(), TableWith({"/dev/hidraw3", "/dev/hidraw1"}));
    EXPECT_EQ(TakeEvents(1), Lines{});
}

// A request for a check (a serial thread's idle passes, say) while every controller is still
// there: nothing is released or removed, and scanning goes on in the next cycle.
TEST_F(ScanLoopTest, CheckWithoutALossRemovesNothing) {
    Plug("/dev/hidraw0");
    manager->ScanCycle();
    Touch("/dev/hidraw0", {{0, 100, 200}});
    TakeEvents(0);
    Plug("/dev/hidraw1");
    bDeviceRemoved = true;
    manager->ScanCycle();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/dev/hidraw0"}));
    EXPECT_EQ(TakeEvents(0), Lines{});
    manager->ScanCycle();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/dev/hidraw0", "/dev/hidraw1"}));
}

struct ReplacementCase {
    const char* name;
    uint16_t vendor;
    const char* product;
    std::vector<std::string> after;  // the list once the successor had its cycle
    uint8_t genericName;             // the successor's, when it is taken
};

class ReplacedTest : public ScanLoopTest, public ::testing::WithParamInterface<ReplacementCase> {};

// The node comes back at the same path before the check: the old object's thread has ended, so
// it is released and removed although a node is there, and the next cycle tests the newcomer.
TEST_P(ReplacedTest, OldObjectGoesAndTheNewcomerIsTested) {
    const ReplacementCase& c = GetParam();
    Plug("/dev/hidraw0");
    manager->ScanCycle();
    Touch("/dev/hidraw0", {{0, 100, 200}});
    TakeEvents(0);
    Unplug("/dev/hidraw0");
    Plug("/dev/hidraw0", c.vendor, c.product);

    manager->ScanCycle();
    EXPECT_EQ(TakeEvents(0), Lines{Batch(Up(0))});
    EXPECT_EQ(Paths(), std::vector<std::string>{});
    EXPECT_EQ(manager->m_DeviceCount, 0);
    EXPECT_EQ(TablePaths(), kFreeTable);
    EXPECT_NE(Log().find("Device thread of [/dev/hidraw0] has ended"), std::string::npos);

    manager->ScanCycle();
    EXPECT_EQ(Paths(), c.after);
    ASSERT_EQ(ports.made.size(), 1 + c.after.size());
    if (!c.after.empty()) {
        EXPECT_EQ(ports.made.back().start.GenericDeviceName, c.genericName);
    }
}

INSTANTIATE_TEST_SUITE_P(Newcomers, ReplacedTest,
                         ::testing::Values(ReplacementCase{"Ours", TOVINIX_VENDOR_ID, kKnownName, {"/dev/hidraw0"}, 0},
                                           ReplacementCase{
                                               "OursUnnamed", TOVINIX_VENDOR_ID, kOtherName, {"/dev/hidraw0"}, 1},
                                           ReplacementCase{"Foreign", kForeignVendor, kOtherName, {}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RemovedCase {
    const char* name;
    uint8_t interface;
    bool portOpen, nodeThere, running;
    int removed;
    const char* line;  // what the check logs, when anything
};

class IsDeviceRemovedTest : public ScanLoopTest, public ::testing::WithParamInterface<RemovedCase> {};

TEST_P(IsDeviceRemovedTest, JudgesTheDevice) {
    const RemovedCase& c = GetParam();
    if (c.nodeThere) Plug("/dev/hidraw0");
    CDeviceObject device("/dev/hidraw0", &param, tagDeviceStart{1, 0, 0}, tagNoThread{c.running});
    device.DevInterface = c.interface;
    device.m_Port_fd = c.portOpen ? OpenNull() : -1;
    EXPECT_EQ(manager->IsDeviceRemoved(&device), c.removed);
    if (c.line[0] != '\0') {
        EXPECT_NE(Log().find(c.line), std::string::npos) << Log();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, IsDeviceRemovedTest,
    ::testing::Values(
        RemovedCase{"PortNeverOpened", kDevInterfaceUSB, false, true, true, 1, "Port_fd is unavailable"},
        RemovedCase{"NodeGone", kDevInterfaceUSB, true, false, true, 1, "USB Device [/dev/hidraw0] is removed"},
        RemovedCase{"ThreadEnded", kDevInterfaceUSB, true, true, false, 1, "Device thread of [/dev/hidraw0] has ended"},
        RemovedCase{"SerialThreadEnded", kDevInterfaceRS232, true, true, false, 1,
                    "Device thread of [/dev/hidraw0] has ended"},
        RemovedCase{"Present", kDevInterfaceUSB, true, true, true, 0, ""},
        RemovedCase{"NeitherInterface", kDevInterfaceNone, true, false, true, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
