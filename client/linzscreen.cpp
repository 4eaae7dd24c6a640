// The linearization screen: the target on the grid, filing the averaged samples by grid point,
// the result and its store.
#include "linzscreen.h"

#include <cstring>

#include "EEPROMImage.h"
#include "FrontDebug.h"
#include "ImageStore.h"
#include "sampling.h"

namespace {

// Runs a linearization whose grid, texts and maths come from a tagLinzKind, so one class serves
// different target counts. OnDraw shows the current target, and SaveCurrentInput has AverageSample
// work with TakeTarget, which files a position under its grid point in m_Linz. CalCalInfo turns
// those positions into corners and deltas, and UpdateCalibInfo stores them, so it has to come
// second. Both clear m_bCompleted when their step fails.
void LogCornerWords(const char* tag, const char* mark, const uint16_t* words) {
    static const char* const kNames[] = {"LL", "LR", "UL", "UR"};
    for (int i = 0; i < 4; ++i) {
        FRONTLOG(DBG_CALIB, "%s %s%s=(%d,%d)", tag, mark, kNames[i], static_cast<int16_t>(words[2 * i]),
                 static_cast<int16_t>(words[2 * i + 1]));
    }
}

}  // namespace

CLinzScreen::CLinzScreen(const tagLinzKind& kind, CPort* port, char const* displayName)
    : CalMap(port, displayName), m_Kind(kind) {
    InitGrid();
}

CLinzScreen::CLinzScreen(const tagLinzKind& kind) : CalMap(), m_Kind(kind) { InitGrid(); }

CLinzScreen::~CLinzScreen() = default;

void CLinzScreen::InitGrid() {
    m_Sampling.m_PointCount = m_Kind.targets;
    m_Sampling.m_CurrentPoint = 0;
    std::memset(&m_Linz, 0, sizeof m_Linz);
}

void CLinzScreen::Run() { RunWithTimer(CalGetPointCallback); }

int CLinzScreen::DoCalibration(PointCallback callback) {
    FRONTLOG(DBG_CALIB, "%s", m_Kind.runLine);
    return CalMap::DoCalibration(callback);
}

int CLinzScreen::OnPoint() { return 1; }

// Without a table, target numbers are grid points already. With linz::Target9pt as the table,
// target 5 is grid point 14. The index is not checked here.
int CLinzScreen::GridPointOf(int target) const { return m_Kind.gridOfTarget ? m_Kind.gridOfTarget[target] : target; }

bool CLinzScreen::CurrentTarget(int target[2]) const {
    // Read once: the receive thread moves it on, and past the last target there is none.
    const int current = m_Sampling.m_CurrentPoint;
    if (current >= m_Sampling.m_PointCount || current >= m_Kind.targets) return false;
    // Grid rows count from the bottom while screen y grows downward, so TargetY runs from high to
    // low: grid point 0 is shown at (102, 1945), grid point 14 at (1945, 1024).
    const int g = GridPointOf(current);
    target[0] = linz::TargetX[g % kLinzGrid];
    target[1] = linz::TargetY[g / kLinzGrid];
    return true;
}

void CLinzScreen::OnDraw() {
    int target[2];
    DrawTargetScreen(m_Kind.lines, m_Kind.lineCount, CurrentTarget(target) ? target : nullptr);
}

void CLinzScreen::SaveCurrentInput(int x, int y) { AverageSample(this, x, y, m_Kind.targets, TakeTarget); }

void CLinzScreen::TakeTarget(CalMap* base, int target, int32_t x, int32_t y) {
    CLinzScreen* screen = static_cast<CLinzScreen*>(base);
    const tagLinzKind& kind = screen->m_Kind;
    const int g = screen->GridPointOf(target);
    screen->m_Linz.measuredX[g] = x;
    screen->m_Linz.measuredY[g] = y;
    // The 9-point screen names the grid point; after its last target there is none.
    const int next = target + 1;
    const int shown = !kind.gridOfTarget ? next : next < kind.targets ? kind.gridOfTarget[next] : -1;
    FRONTLOG(DBG_CALIB, "%s Show Next Point:: %d", kind.tag, shown);
}

void CLinzScreen::CalCalInfo() {
    // The result functions replace the measured positions with corrections, so a second call on
    // the same samples would not give the same result.
    const int usable = m_Kind.result(m_Linz.measuredX, m_Linz.measuredY, m_Linz.corner, m_Linz.delta);
    if (!usable && m_bCompleted) {
        FRONTLOG(DBG_CALIB, "%s The corners enclose no area: nothing stored", m_Kind.tag);
        m_bCompleted = 0;
    }
}

void CLinzScreen::UpdateCalibInfo() {
    // Without a port there is nothing to write to, and m_bCompleted keeps its value.
    if (!m_pPort) return;
    if (StoreLinearization() != 0) m_bCompleted = 0;
}

// 0 when the linearization was stored everywhere; otherwise nothing of it is.
int CLinzScreen::StoreLinearization() {
    tagImageStore store = {m_Kind.tag, DBG_CALIB, nullptr, nullptr};
    // Reads m_Linz when the edit is called, so the corners and deltas must be final by then. The
    // logging follows the fill and shows the new words.
    store.edit = [this](uint16_t* image) {
        LinzFillImage(image, m_Linz.corner, m_Linz.delta);
        LogCornerWords(m_Kind.tag, "", image + eeprom::CalibFirst);
        LogCornerWords(m_Kind.tag, "2", image + eeprom::LinzCornerFirst);
        return true;
    };
    return StoreImage(m_pPort, store);
}
