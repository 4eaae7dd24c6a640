// Screen-rotation tracking: the map from the screen's rotation to Orientation, and a device
// that finds no X server.
#include "rotation.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "ControllerLink.h"
#include "DaemonParam.h"
#include "TempLog.h"
#include "device.h"

namespace {

// XRandR's rotation and reflection bits (Xlib's headers do not mix with GoogleTest's).
constexpr uint16_t RR_Rotate_0 = 1, RR_Rotate_90 = 2, RR_Rotate_180 = 4, RR_Rotate_270 = 8;
constexpr uint16_t RR_Reflect_X = 16, RR_Reflect_Y = 32;

TEST(OrientationOf, RotationsMapAndEverythingElseKeepsOrientation) {
    const std::pair<uint16_t, int32_t> cases[] = {
        {RR_Rotate_0, 0},
        {RR_Rotate_90, 3},
        {RR_Rotate_180, 2},
        {RR_Rotate_270, 1},
        {0, rotation::kNoOrientation},
        {RR_Rotate_90 | RR_Reflect_X, rotation::kNoOrientation},
        {RR_Rotate_0 | RR_Reflect_Y, rotation::kNoOrientation},
        {RR_Reflect_X, rotation::kNoOrientation},
        {RR_Rotate_0 | RR_Rotate_90, rotation::kNoOrientation},
    };
    for (const auto& c : cases) EXPECT_EQ(rotation::OrientationOf(c.first), c.second) << "rotation " << c.first;
}

class DisplayInit : public DetachedDeviceTest {
protected:
    void SetUp() override {
        // A display that no server serves, so that the test never meets a real one.
        setenv("DISPLAY", ":65000", 1);
        DetachedDeviceTest::SetUp();
    }
};

TEST_F(DisplayInit, NothingWhenRotationTrackingIsOff) {
    device_->Orientation = 2;
    device_->DevXInit();
    EXPECT_EQ(device_->m_Rotation.pDisplay, nullptr);
    EXPECT_EQ(Log().find("X Display"), std::string::npos);
    EXPECT_EQ(device_->Orientation, 2);
}

TEST_F(DisplayInit, NoServerGivesOneErrorLineAndNoTracking) {
    device_->DetectRotation = 1;
    device_->Orientation = 2;
    device_->DevXInit();
    EXPECT_EQ(device_->m_Rotation.pDisplay, nullptr);
    const std::string log = Log();
    const size_t at = log.find("Open X Display failed");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(log.find("Open X Display failed", at + 1), std::string::npos);
    EXPECT_EQ(device_->Orientation, 2);
}

}  // namespace
