// The one store path of the calibration results, and the two image tests it and its callers
// share.
#include "ImageStore.h"

#include <cstring>

#include "CPort.h"
#include "FrontDebug.h"
#include "TouchRecords.h"
#include "linzmath.h"

namespace {

const char* StepName(StoreStep step) {
    switch (step) {
        case StoreStep::ImageRead: return "the image read ('M')";
        case StoreStep::DaemonWrite: return "the daemon write ('L')";
        case StoreStep::ControllerWrite: return "the controller write ('B')";
        case StoreStep::Synchronise: return "the take-over ('C')";
    }
    return "?";
}

int Done(const tagImageStore& store, StoreStep step, int result) {
    if (store.stepDone) store.stepDone(step, result);
    return result;
}

// Puts the image read at the start back wherever the failed store had begun to write; -1 always
// (the store failed), whether everything could be put back or not (the log tells).
int PutBack(CPort* port, const tagImageStore& store, uint16_t* before, StoreStep failed, bool controllerBegun) {
    FRONTLOG(store.logBit, "%s Store failed at %s: the image read before is put back", store.tag, StepName(failed));
    bool back = true;
    if (port->SetDaemonEEPROM(before) != 0) {
        FRONTLOG(store.logBit, "%s The daemon's image could not be put back", store.tag);
        back = false;
    }
    if (controllerBegun && port->SetEEPROM(before) != 0) {
        FRONTLOG(store.logBit, "%s The controller's EEPROM could not be put back", store.tag);
        back = false;
    }
    // A take-over that failed on this side may still have been carried out by the daemon (its
    // answer lost): asked again, the daemon applies and files the image it holds again. Never
    // with an image that is not back in full.
    if (back && failed == StoreStep::Synchronise && port->SyncModuleData() != 0) {
        FRONTLOG(store.logBit, "%s The daemon did not take the image read before over", store.tag);
        back = false;
    }
    if (back) FRONTLOG(store.logBit, "%s The image read before is back", store.tag);
    return -1;
}

}  // namespace

int StoreImage(CPort* port, const tagImageStore& store) {
    uint16_t before[kEEPROMWords] = {};
    if (Done(store, StoreStep::ImageRead, port->GetDaemonEEPROM(before)) != 0) {
        FRONTLOG(store.logBit, "%s Store failed at %s: nothing stored", store.tag, StepName(StoreStep::ImageRead));
        return -1;
    }
    uint16_t image[kEEPROMWords];
    std::memcpy(image, before, sizeof image);
    if (!store.edit(image)) return -1;
    image[eeprom::ChecksumWord] = EEPROMChecksum(image);
    if (Done(store, StoreStep::DaemonWrite, port->SetDaemonEEPROM(image)) != 0) {
        return PutBack(port, store, before, StoreStep::DaemonWrite, false);
    }
    const bool controller = port->m_FamilyCode != 0;
    if (controller && Done(store, StoreStep::ControllerWrite, port->SetEEPROM(image)) != 0) {
        return PutBack(port, store, before, StoreStep::ControllerWrite, true);
    }
    if (Done(store, StoreStep::Synchronise, port->SyncModuleData()) != 0) {
        return PutBack(port, store, before, StoreStep::Synchronise, controller);
    }
    return 0;
}

int ImageHasLinearization(const uint16_t* image) {
    for (int i = 0; i < eeprom::LinzWords; ++i) {
        if (image[eeprom::LinzFirst + i] != 0) return 1;
    }
    return 0;
}

int IsUsableCorners(const uint16_t* corners) {
    for (int i = 0; i < eeprom::CalibWords; ++i) {
        const int v = static_cast<int16_t>(corners[i]);
        if (v < 0 || v > kCoordMax) return 0;
    }
    // The screens keep their corners as LL, LR, UR, UL.
    const int16_t screen[linz::kCornerValues] = {static_cast<int16_t>(corners[0]), static_cast<int16_t>(corners[1]),
                                                 static_cast<int16_t>(corners[2]), static_cast<int16_t>(corners[3]),
                                                 static_cast<int16_t>(corners[6]), static_cast<int16_t>(corners[7]),
                                                 static_cast<int16_t>(corners[4]), static_cast<int16_t>(corners[5])};
    return CornersHaveArea(screen);
}
