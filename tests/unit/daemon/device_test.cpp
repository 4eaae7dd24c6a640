// Device object pieces that need no controller: the interface a path gives and the zero bytes
// in front of a USB command.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "DaemonParam.h"
#include "device.h"

namespace {

// Builds a CDeviceObject from a path and the custom-path flags, lets GetInterface classify it and
// compares the interface, its copy in the device information and the command header. The second
// test sets the global bytesShift, on which the static shiftUSBHdr depends, and puts the old value
// back at the end.
struct InterfaceCase {
    const char* path;
    uint8_t customFlags;
    uint8_t interface;
    uint8_t header;
};

class InterfaceTest : public ::testing::TestWithParam<InterfaceCase> {};

TEST_P(InterfaceTest, PathGivesInterfaceAndHeader) {
    const InterfaceCase& c = GetParam();
    tagDaemonParam param{};
    param.CustomPathFlags = c.customFlags;
    CDeviceObject device(c.path, &param, tagDeviceStart{1, 0, 0}, kNoThread);
    device.GetInterface();
    EXPECT_EQ(device.DevInterface, c.interface);
    EXPECT_EQ(device.m_CmdHeader, c.header);
    EXPECT_EQ(device.m_DeviceInfo.DevInterface, c.interface);
}

// The custom flag makes an unknown path serial but does not override a hidraw path.
INSTANTIATE_TEST_SUITE_P(Paths, InterfaceTest,
                         ::testing::Values(InterfaceCase{"/dev/hidraw3", 0, 0, 0x03},
                                           InterfaceCase{"/dev/ttyS0", 0, 1, 0x0A},
                                           InterfaceCase{"/dev/ttyUSB1", 0, 1, 0x0A},
                                           InterfaceCase{"/dev/serial/by-id/x", kCustomSerialPath, 1, 0x0A},
                                           InterfaceCase{"/dev/hidraw0", kCustomSerialPath, 0, 0x03},
                                           InterfaceCase{"/dev/input/event0", 0, 0xFF, 0}));

TEST(ShiftUSBHdr, MovesTheImageBehindTheZeroBytes) {
    uint8_t image[65];
    std::iota(image, image + 64, 1);
    image[64] = 0xEE;
    const int saved = bytesShift;

    bytesShift = 0;
    CDeviceObject::shiftUSBHdr(image);
    EXPECT_EQ(image[0], 1);
    EXPECT_EQ(image[64], 0xEE);

    // The old byte 63 moves to index 64, over the 0xEE marker, so with a shift of 1 the buffer
    // needs 65 bytes.
    bytesShift = 1;
    CDeviceObject::shiftUSBHdr(image);
    EXPECT_EQ(image[0], 0);
    for (int i = 1; i <= 64; ++i) EXPECT_EQ(image[i], i) << i;
    bytesShift = saved;
}

}  // namespace
