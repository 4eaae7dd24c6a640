// The clearing worker: the daemon's EEPROM image without the linearization, then synchronised.
#include "progress.h"

#include "CPort.h"
#include "EEPROMImage.h"
#include "FrontDebug.h"
#include "ImageStore.h"
#include "frame.h"

namespace {

// Clears the linearization from a controller's EEPROM image on a worker thread. RunSteps hands
// StoreImage two callbacks: one edits the image through ClearLinearizationImage, the other logs
// steps and reports progress. Listeners receive 33 and 66 as steps succeed, then 100 or -1 as the
// last signal. After starting the thread, its owner calls WaitFinished before deleting it.
void SetCorners(uint16_t* to, const uint16_t* from) {
    for (int i = 0; i < eeprom::CalibWords; ++i) to[i] = from[i];
}

}  // namespace

int ClearLinearizationImage(uint16_t* image) {
    int defaulted = 0;
    if (!ImageHasLinearization(image)) {
        SetCorners(image + eeprom::CalibFirst, eeprom::DefaultCorners);
    } else {
        if (IsUsableCorners(image + eeprom::LinzCornerFirst)) {
            // Must precede the reset of the measured corners below, which overwrites the source of
            // this copy.
            SetCorners(image + eeprom::CalibFirst, image + eeprom::LinzCornerFirst);
        } else {
            SetCorners(image + eeprom::CalibFirst, eeprom::DefaultCorners);
            defaulted = 1;
        }
        for (int i = 0; i < eeprom::LinzWords; ++i) image[eeprom::LinzFirst + i] = 0;
        SetCorners(image + eeprom::LinzCornerFirst, eeprom::DefaultCorners);
    }
    // Comes last because the checksum has to match the words changed above.
    image[eeprom::ChecksumWord] = EEPROMChecksum(image);
    return defaulted;
}

CProgressThread::CProgressThread(CPort* port, QObject* parent) : QThread(parent), m_pPort(port) {
    FRONTLOG(DBG_UTILITY, "<CProgressThread> CProgressThread create.");
}

void CProgressThread::WaitFinished() {
    // Needs a started thread: wait() returns at once on one that never ran, and the loop below
    // would spin on a flag that run() sets.
    wait();
    while (!m_bRunDone.load(std::memory_order_acquire)) QThread::yieldCurrentThread();
}

void CProgressThread::run() {
    RunSteps();
    // Set after RunSteps, so a waiter that sees the flag knows the port is no longer in use here.
    m_bRunDone.store(true, std::memory_order_release);
}

void CProgressThread::RunSteps() {
    tagImageStore store = {"<CProgressThread>", DBG_UTILITY, nullptr, nullptr};
    store.edit = [](uint16_t* image) {
        if (ClearLinearizationImage(image)) {
            FRONTLOG(DBG_UTILITY, "<CProgressThread> run():linearization corners unusable, default corners taken");
        }
        return true;
    };
    store.stepDone = [this](StoreStep step, int ret) {
        switch (step) {
            case StoreStep::ImageRead:
                FRONTLOG(DBG_UTILITY, "<CProgressThread> run():GetDaemonEEPROM ret=%d", ret);
                if (ret == 0) emit moveProgress(33);
                break;
            case StoreStep::DaemonWrite:
                FRONTLOG(DBG_UTILITY, "<CProgressThread> run():SetDaemonEEPROM ret=%d", ret);
                if (ret == 0) emit moveProgress(66);
                break;
            case StoreStep::ControllerWrite:
                FRONTLOG(DBG_UTILITY, "<CProgressThread> run():SetEEPROM ret=%d", ret);
                break;
            case StoreStep::Synchronise: break;
        }
    };
    // A failed step sends no progress of its own; the failure shows up here as -1.
    emit moveProgress(StoreImage(m_pPort, store) == 0 ? 100 : -1);
}
