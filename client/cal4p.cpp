// The 4-point calibration: four targets near the corners, each the average of one touch, stored
// as the calibration corners of the controller's EEPROM image.
#include "cal4p.h"

#include <iterator>

#include "EEPROMImage.h"
#include "FrontDebug.h"
#include "ImageStore.h"
#include "linzmath.h"
#include "sampling.h"

// Collects an averaged touch for each of four targets and writes the averages into the EEPROM
// image as corners. CalGetPointCallback drives the screen from point packets: TouchSample skips or
// counts samples, SaveCurrentInput averages them and moves to the next target, and LiftOff decides
// between repeating, going on and quitting. CalCalInfo must run before UpdateCalibInfo, which
// stores m_Corners. The progress and sample fields are shared with the drawing side.
const int TargetX[kCal4PTargets] = {102, 1945, 1945, 102};
// Pairs with TargetX by index in the order of touching: lower left, lower right, upper right,
// upper left. Y grows downwards.
const int TargetY[kCal4PTargets] = {1945, 1945, 102, 102};

namespace {

constexpr int kFrameLines[] = {102, 1945};

}  // namespace

CCal4P::CCal4P(CPort* port, char const* displayName) : CalMap(port, displayName) {
    m_Sampling.m_PointCount = kCal4PTargets;
}

CCal4P::CCal4P() : CalMap() { m_Sampling.m_PointCount = kCal4PTargets; }

CCal4P::~CCal4P() = default;

void CCal4P::Run() { RunWithTimer(CalGetPointCallback); }

int CCal4P::DoCalibration(PointCallback callback) {
    FRONTLOG(DBG_CALIB, "<CCal4P> DoCalibration");
    return CalMap::DoCalibration(callback);
}

int CCal4P::OnPoint() { return 1; }

void CCal4P::SaveCurrentInput(int x, int y) { AverageSample(this, x, y, kCal4PTargets, TakeTarget); }

void CCal4P::TakeTarget(CalMap* base, int target, int32_t x, int32_t y) {
    CCal4P* screen = static_cast<CCal4P*>(base);
    screen->m_AvgX[target] = x;
    screen->m_AvgY[target] = y;
    FRONTLOG(DBG_CALIB, "<CCal4P> Show Next Point:: %d", target + 1);
}

void CCal4P::OnDraw() {
    // Read once: the receive thread moves it on.
    const int current = m_Sampling.m_CurrentPoint;
    const bool shown = current < m_Sampling.m_PointCount && current < kCal4PTargets;
    const int target[2] = {shown ? TargetX[current] : 0, shown ? TargetY[current] : 0};
    DrawTargetScreen(kFrameLines, static_cast<int>(std::size(kFrameLines)), shown ? target : nullptr);
}

// Keeps the order of touching, x before y, so the upper right corner is at 4 and 5 and the upper
// left at 6 and 7. StoreCorners swaps these two pairs for the image.
void CCal4P::CalCalInfo() {
    for (int i = 0; i < kCal4PTargets; ++i) {
        m_Corners[2 * i] = static_cast<int16_t>(m_AvgX[i]);
        m_Corners[2 * i + 1] = static_cast<int16_t>(m_AvgY[i]);
    }
    FRONTLOG(DBG_CALIB, "<CCal4P> LL=(%d,%d)", m_Corners[0], m_Corners[1]);
    FRONTLOG(DBG_CALIB, "<CCal4P> LR=(%d,%d)", m_Corners[2], m_Corners[3]);
    FRONTLOG(DBG_CALIB, "<CCal4P> UL=(%d,%d)", m_Corners[6], m_Corners[7]);
    FRONTLOG(DBG_CALIB, "<CCal4P> UR=(%d,%d)", m_Corners[4], m_Corners[5]);
}

void CCal4P::UpdateCalibInfo() {
    if (!m_pPort) return;
    // A failed store withdraws the completed mark that SaveCurrentInput set.
    if (StoreCorners() != 0) m_bCompleted = 0;
}

// 0 when the corners were stored everywhere; otherwise nothing of them is.
int CCal4P::StoreCorners() {
    if (!CornersHaveArea(m_Corners)) {
        FRONTLOG(DBG_CALIB, "<CCal4P> The corners enclose no area: nothing stored");
        return -1;
    }
    // The image's order: LL, LR, UL, UR.
    const int16_t corners[8] = {m_Corners[0], m_Corners[1], m_Corners[2], m_Corners[3],
                                m_Corners[6], m_Corners[7], m_Corners[4], m_Corners[5]};
    tagImageStore store = {"<CCal4P>", DBG_CALIB, nullptr, nullptr};
    store.edit = [&corners](uint16_t* image) {
        // A linearized image keeps its calibration with the linearization's corners.
        const int first = ImageHasLinearization(image) ? eeprom::LinzCornerFirst : eeprom::CalibFirst;
        for (int i = 0; i < eeprom::CalibWords; ++i) image[first + i] = static_cast<uint16_t>(corners[i]);
        return true;
    };
    return StoreImage(m_pPort, store);
}
