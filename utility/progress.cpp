// The clearing worker: the daemon's EEPROM image without the linearization, then synchronised.
#include "progress.h"

#include "CPort.h"
#include "EEPROMImage.h"
#include "FrontDebug.h"
#include "TouchRecords.h"
#include "frame.h"

namespace {

// Reads the word as a signed 16-bit number: 0xFFFF becomes -1, which the range test in
// IsUsableCorners() then refuses.
int64_t Signed(uint16_t word) { return static_cast<int16_t>(word); }

// The calibration step divides by this; 0 pins every touch to one corner.
int64_t TriangleDet(const uint16_t* c, int corner) {
    // Cross product of the diagonal from the first corner to the last with the side from the first
    // to the given corner, in 64 bits so that the products cannot overflow. With corners (0, 0),
    // (2000, 2000) and (0, 2000) it gives -1000000. The integer division turns results between -3
    // and 3 into 0, so nearly flat triangles count as flat.
    const int64_t ax = Signed(c[6]) - Signed(c[0]), ay = Signed(c[7]) - Signed(c[1]);
    const int64_t bx = Signed(c[corner]) - Signed(c[0]), by = Signed(c[corner + 1]) - Signed(c[1]);
    return (bx * ay - by * ax) / 4;
}

void SetCorners(uint16_t* to, const uint16_t* from) {
    for (int i = 0; i < eeprom::CalibWords; ++i) to[i] = from[i];
}

}  // namespace

int IsUsableCorners(const uint16_t* corners) {
    for (int i = 0; i < eeprom::CalibWords; ++i) {
        const int64_t v = Signed(corners[i]);
        if (v < 0 || v > kCoordMax) return 0;
    }
    // Word offsets of the two corners off the diagonal. The sign of the result is not looked at,
    // so mirrored corners pass as well.
    constexpr int kLR = 2, kUL = 4;
    return TriangleDet(corners, kUL) != 0 && TriangleDet(corners, kLR) != 0;
}

int ClearLinearizationImage(uint16_t* image) {
    bool linearized = false;
    // One word other than zero is enough for the image to count as linearized.
    for (int i = 0; i < eeprom::LinzWords; ++i) linearized = linearized || image[eeprom::LinzFirst + i] != 0;
    int defaulted = 0;
    if (!linearized) {
        SetCorners(image + eeprom::CalibFirst, eeprom::DefaultCorners);
    } else {
        if (IsUsableCorners(image + eeprom::LinzCornerFirst)) {
            // The measured corners must be copied out before the defaults overwrite them below.
            SetCorners(image + eeprom::CalibFirst, image + eeprom::LinzCornerFirst);
        } else {
            SetCorners(image + eeprom::CalibFirst, eeprom::DefaultCorners);
            defaulted = 1;
        }
        for (int i = 0; i < eeprom::LinzWords; ++i) image[eeprom::LinzFirst + i] = 0;
        SetCorners(image + eeprom::LinzCornerFirst, eeprom::DefaultCorners);
    }
    // Computed last, so that it matches the words as rewritten.
    image[eeprom::ChecksumWord] = EEPROMChecksum(image);
    return defaulted;
}

CProgressThread::CProgressThread(CPort* port, QObject* parent) : QThread(parent), m_pPort(port) {
    FRONTLOG(DBG_UTILITY, "<CProgressThread> CProgressThread create.");
}

void CProgressThread::WaitFinished() {
    // wait() returns at once for a thread that is not running, so the flag decides, and the loop
    // ends only when run() has set it. Call this only for a worker that has been started.
    wait();
    while (!m_bRunDone.load(std::memory_order_acquire)) QThread::yieldCurrentThread();
}

void CProgressThread::run() {
    RunSteps();
    // Set here and not in RunSteps(), so that the early returns there reach it too.
    m_bRunDone.store(true, std::memory_order_release);
}

// Reports 33 and 66 on the way and ends with a single 100 or -1, after which the tab tears the
// worker down. A failed step ends the run, and the steps before it are not undone.
void CProgressThread::RunSteps() {
    uint16_t image[kEEPROMWords] = {};
    int ret = m_pPort->GetDaemonEEPROM(image);
    FRONTLOG(DBG_UTILITY, "<CProgressThread> run():GetDaemonEEPROM ret=%d", ret);
    if (ret != 0) {
        emit moveProgress(-1);
        return;
    }
    if (ClearLinearizationImage(image)) {
        FRONTLOG(DBG_UTILITY, "<CProgressThread> run():linearization corners unusable, default corners taken");
    }
    emit moveProgress(33);
    ret = m_pPort->SetDaemonEEPROM(image);
    FRONTLOG(DBG_UTILITY, "<CProgressThread> run():SetDaemonEEPROM ret=%d", ret);
    if (ret != 0) {
        emit moveProgress(-1);
        return;
    }
    emit moveProgress(66);
    // For family code 0 the write to the controller is left out, and the run goes straight on to
    // the synchronisation.
    if (m_pPort->m_FamilyCode != 0) {
        ret = m_pPort->SetEEPROM(image);
        FRONTLOG(DBG_UTILITY, "<CProgressThread> run():SetEEPROM ret=%d", ret);
        if (ret != 0) {
            emit moveProgress(-1);
            return;
        }
    }
    if (m_pPort->SyncModuleData() != 0) {
        emit moveProgress(-1);
        return;
    }
    emit moveProgress(100);
}
