// Settings records exchanged byte for byte between the daemon and the front ends, the report
// mode, the branch value and the contact record of the point pipeline.
//
// Every record keeps the platform's natural layout; alignment bytes are named so that any
// initialisation zeroes them and a request's bytes can be copied in as they come.
#ifndef TOVINIX_COMMON_TOUCHRECORDS_H
#define TOVINIX_COMMON_TOUCHRECORDS_H

#include <cstddef>
#include <cstdint>

// Controller coordinates run 0..2047; the calibrated frame keeps a margin of 102 on each side.
constexpr int kCoordMax = 2047;
constexpr int kCalibMargin = 102;
constexpr int kCalibLow = 102;
constexpr int kCalibHigh = 1945;

// Raw positions at which the four calibration targets were touched.
struct tagCalInfo {
    int16_t LLX, LLY;  // lower left
    int16_t LRX, LRY;  // lower right
    int16_t ULX, ULY;  // upper left
    int16_t URX, URY;  // upper right
};
static_assert(sizeof(tagCalInfo) == 16, "tagCalInfo is 16 bytes");
static_assert(offsetof(tagCalInfo, URY) == 14, "tagCalInfo layout");

// One correction of the 5 x 5 linearization grid.
struct tagLinzDelta {
    int16_t DX, DY;
};
static_assert(sizeof(tagLinzDelta) == 4, "tagLinzDelta is 4 bytes");

constexpr int kLinzGrid = 5;
constexpr int kLinzPoints = kLinzGrid * kLinzGrid;

// Corners measured for the linearization, then the grid; entry = x cell * 5 + y cell.
struct tagLinzInfo {
    tagCalInfo Corner;
    tagLinzDelta Delta[kLinzPoints];
};
static_assert(sizeof(tagLinzInfo) == 116, "tagLinzInfo is 116 bytes");
static_assert(offsetof(tagLinzInfo, Delta) == 16, "tagLinzInfo layout");

// Edge compensation in percent per band (100 = unchanged).
struct tagEdgeInfo {
    int32_t EdgeLeft;
    int32_t EdgeRight;
    int32_t EdgeTop;
    int32_t EdgeBottom;
    uint16_t EdgeCompensate;  // 1 on, 0 off
    uint8_t Align[2];
};
static_assert(sizeof(tagEdgeInfo) == 20, "tagEdgeInfo is 20 bytes");
static_assert(offsetof(tagEdgeInfo, EdgeCompensate) == 16, "tagEdgeInfo layout");

// Press-and-hold right click.
struct tagRightClick {
    uint16_t RightClickEnable;  // 1 on, 0 off
    uint8_t Align[2];
    int32_t RightClickRange;      // largest move that still counts as holding still
    uint32_t RightClickDuration;  // milliseconds before the right click
};
static_assert(sizeof(tagRightClick) == 12, "tagRightClick is 12 bytes");
static_assert(offsetof(tagRightClick, RightClickRange) == 4, "tagRightClick layout");
static_assert(offsetof(tagRightClick, RightClickDuration) == 8, "tagRightClick layout");

// Hold filter.
struct tagHoldInfo {
    uint16_t HoldFilterEnable;  // 1 on, 0 off
    uint8_t Align[2];
    int32_t HoldRange;  // move that the filter suppresses
};
static_assert(sizeof(tagHoldInfo) == 8, "tagHoldInfo is 8 bytes");
static_assert(offsetof(tagHoldInfo, HoldRange) == 4, "tagHoldInfo layout");

// Display area the touches are mapped onto.
enum SplitRectModes : uint8_t {
    kSplitFull = 0,
    kSplitUpperRight = 1,
    kSplitUpperLeft = 2,
    kSplitLowerLeft = 3,
    kSplitLowerRight = 4,
    kSplitUpper = 5,
    kSplitLower = 6,
    kSplitRight = 7,
    kSplitLeft = 8,
    kSplitCustom = 9,
};

struct tagrectinfo {
    uint8_t SplitRectMode;  // SplitRectModes
    uint8_t ScreenNo;       // chosen by the front end; kept, logged and stored only
    uint8_t Align[2];
    int32_t CustomRectLeft;  // 0..2047
    int32_t CustomRectRight;
    int32_t CustomRectTop;
    int32_t CustomRectBottom;
};
static_assert(sizeof(tagrectinfo) == 20, "tagrectinfo is 20 bytes");
static_assert(offsetof(tagrectinfo, ScreenNo) == 1, "tagrectinfo layout");
static_assert(offsetof(tagrectinfo, CustomRectLeft) == 4, "tagrectinfo layout");
static_assert(offsetof(tagrectinfo, CustomRectBottom) == 16, "tagrectinfo layout");

// Touch beep.
enum BeepStateBits : uint8_t { kBeepOnTouch = 0x01, kBeepOnRelease = 0x02 };
enum BeepDeviceBits : uint8_t { kBeepConsole = 0x01, kBeepSoundCard = 0x02 };

struct tagBeepInfo {
    uint8_t BeepState;   // BeepStateBits
    uint8_t BeepDevice;  // BeepDeviceBits
    uint8_t Align[2];
    int32_t BeepFreq;    // Hz
    int32_t BeepLength;  // milliseconds
};
static_assert(sizeof(tagBeepInfo) == 12, "tagBeepInfo is 12 bytes");
static_assert(offsetof(tagBeepInfo, BeepFreq) == 4, "tagBeepInfo layout");
static_assert(offsetof(tagBeepInfo, BeepLength) == 8, "tagBeepInfo layout");

// Report (mouse) mode: 32 bits on the wire, one byte in the device object.
enum ReportModes : uint8_t {
    kReportMouse = 1,
    kReportClickOnTouch = 2,
    kReportClickOnRelease = 3,
    kReportTouch = 4,  // multi-touch
};
constexpr size_t kReportModeWireSize = 4;

// Branch value: where points go. Its width is a long's, so both sides must share a word size.
typedef unsigned long BranchValue;
enum BranchValues : unsigned long {
    kBranchDevices = 0,    // points go to the virtual input devices
    kBranchRawToApp = 1,   // raw points also go to the front end (calibration screens)
    kBranchProcToApp = 2,  // processed points go to the front end instead (draw test)
};
static_assert(sizeof(BranchValue) == sizeof(void*), "the branch value is a long");

// One contact carried through the point pipeline.
struct tagPointInfo {
    int32_t id;     // contact id, 0 for the first contact
    int32_t state;  // bit 0: touching
    int32_t x;
    int32_t y;
    int32_t extra;  // 0 for serial-form reports; carried, never output
};
static_assert(sizeof(tagPointInfo) == 20, "tagPointInfo is five 32-bit fields");
constexpr int32_t kPointTouching = 0x01;

#endif
