// The 9-point linearization screen and the steps both linearization screens share: the target
// on the grid, filing the averaged samples by grid point, the result and its store.
#include "cal9p.h"

#include <cstring>

#include "EEPROMImage.h"
#include "FrontDebug.h"
#include "ImageStore.h"
#include "cal4p.h"

namespace {

const tagLinzKind kLinz9 = {"<CLinz9Cal>", linz::kTargets9, linz::Target9pt, linz::Default9pt, 3, Linz9Result};

int GridPointOf(const tagLinzKind& kind, int target) {
    return kind.gridOfTarget ? kind.gridOfTarget[target] : target;
}

void LogCornerWords(const tagLinzKind& kind, const char* mark, const unsigned short* words) {
    static const char* const kNames[] = {"LL", "LR", "UL", "UR"};
    for (int i = 0; i < 4; ++i) {
        FRONTLOG(DBG_CALIB, "%s %s%s=(%d,%d)", kind.tag, mark, kNames[i], static_cast<int16_t>(words[2 * i]),
                 static_cast<int16_t>(words[2 * i + 1]));
    }
}

// 0 when the linearization was stored everywhere; otherwise nothing of it is.
int StoreLinearization(CPort* port, const tagLinzKind& kind, const tagLinzState& state) {
    tagImageStore store = {kind.tag, DBG_CALIB, nullptr, nullptr};
    store.edit = [&kind, &state](uint16_t* image) {
        LinzFillImage(image, state.corner, state.delta);
        LogCornerWords(kind, "", image + eeprom::CalibFirst);
        LogCornerWords(kind, "2", image + eeprom::LinzCornerFirst);
        return true;
    };
    return StoreImage(port, store);
}

}  // namespace

void LinzInit(CalMap* screen, const tagLinzKind& kind, tagLinzState* state) {
    screen->m_PointCount = kind.targets;
    screen->m_CurrentPoint = 0;
    std::memset(state, 0, sizeof *state);
}

bool LinzTarget(const CalMap& screen, const tagLinzKind& kind, int target[2]) {
    // Read once: the receive thread moves it on, and past the last target there is none.
    const int current = screen.m_CurrentPoint;
    if (current >= screen.m_PointCount || current >= kind.targets) return false;
    const int g = GridPointOf(kind, current);
    target[0] = linz::TargetX[g % kLinzGrid];
    target[1] = linz::TargetY[g / kLinzGrid];
    return true;
}

void LinzSaveInput(CalMap* screen, const tagLinzKind& kind, tagLinzState* state, int x, int y) {
    screen->m_SumX += x;
    screen->m_SumY += y;
    ++screen->m_SampleCount;
    const int samples = screen->m_SamplesPerPoint;
    if (samples == 0 || screen->m_SampleCount != samples) return;
    screen->m_Progress = kProgressTaken;
    const int current = screen->m_CurrentPoint;
    if (current < screen->m_PointCount && current < kind.targets) {
        const int g = GridPointOf(kind, current);
        state->measuredX[g] = static_cast<int32_t>(screen->m_SumX / samples);
        state->measuredY[g] = static_cast<int32_t>(screen->m_SumY / samples);
        const int next = current + 1;
        screen->m_CurrentPoint = next;
        // The 9-point screen names the grid point; after its last target there is none.
        const int shown = !kind.gridOfTarget ? next : next < kind.targets ? kind.gridOfTarget[next] : -1;
        FRONTLOG(DBG_CALIB, "%s Show Next Point:: %d", kind.tag, shown);
        screen->OnDraw();
    }
    if (screen->m_CurrentPoint == screen->m_PointCount) screen->m_bCompleted = 1;
}

void LinzResult(CalMap* screen, const tagLinzKind& kind, tagLinzState* state) {
    const int usable = kind.result(state->measuredX, state->measuredY, state->corner, state->delta);
    if (!usable && screen->m_bCompleted) {
        FRONTLOG(DBG_CALIB, "%s The corners enclose no area: nothing stored", kind.tag);
        screen->m_bCompleted = 0;
    }
}

void LinzStore(CalMap* screen, const tagLinzKind& kind, const tagLinzState& state) {
    if (!screen->m_pPort) return;
    if (StoreLinearization(screen->m_pPort, kind, state) != 0) screen->m_bCompleted = 0;
}

CLinz9Cal::CLinz9Cal(CPort* port, char const* displayName) : CalMap(port, displayName) {
    LinzInit(this, kLinz9, &m_Linz);
}

CLinz9Cal::CLinz9Cal() : CalMap() { LinzInit(this, kLinz9, &m_Linz); }

CLinz9Cal::~CLinz9Cal() = default;

void CLinz9Cal::Run() { RunWithTimer(CalGetPointCallback); }

int CLinz9Cal::DoCalibration(PointCallback callback) {
    FRONTLOG(DBG_CALIB, "<CLinz9Cal> DoCalibration");
    return CalMap::DoCalibration(callback);
}

void CLinz9Cal::OnDraw() {
    int target[2];
    DrawTargetScreen(kLinz9.lines, kLinz9.lineCount, LinzTarget(*this, kLinz9, target) ? target : nullptr);
}

void CLinz9Cal::CalCalInfo() { LinzResult(this, kLinz9, &m_Linz); }

void CLinz9Cal::UpdateCalibInfo() { LinzStore(this, kLinz9, m_Linz); }

int CLinz9Cal::OnPoint() { return 1; }

void CLinz9Cal::SaveCurrentInput(int x, int y) { LinzSaveInput(this, kLinz9, &m_Linz, x, y); }
