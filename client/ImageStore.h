// Storing a calibration result into the controller's EEPROM image: the daemon's image is read,
// edited, written back to the daemon and, for controllers of a known family, into the
// controller's own EEPROM, and then taken over by the daemon, which applies it and rewrites its
// parameter file. The 4-point screen, the linearization screens and the utility's clearing all
// store through here.
//
// A store is all or nothing: when a step after the read fails, the image read at the start is
// written back to the daemon (and to the controller once a controller write has begun, and
// taken over again once a take-over was asked for), so that the daemon's image, its parameter
// file and the controller's EEPROM hold what they held before.
#ifndef TOVINIX_CLIENT_IMAGESTORE_H
#define TOVINIX_CLIENT_IMAGESTORE_H

#include <cstdint>
#include <functional>

#include "EEPROMImage.h"

class CPort;

enum class StoreStep { ImageRead, DaemonWrite, ControllerWrite, Synchronise };

struct tagImageStore {
    const char* tag;       // log prefix, "<CCal4P>"
    unsigned long logBit;  // the front-end log bit of the caller's lines
    // Makes the new image out of the one read (word 63 is filled in afterwards); false stores
    // nothing.
    std::function<bool(uint16_t* image)> edit;
    // Told after each step that ran, with its result (0 done); optional.
    std::function<void(StoreStep step, int result)> stepDone;
};

// 0 when every step was done; -1 when a step failed (the log names it) or the edit refused.
int StoreImage(CPort* port, const tagImageStore& store);

// 1 when the image holds a linearization (any of words 8 to 32 is not 0).
int ImageHasLinearization(const uint16_t* image);

// 1 when eight corner words in the image's order (LLx, LLy, LRx, LRy, ULx, ULy, URx, URy) are
// positions on the panel (0 to 2047) whose two calibration triangles both have an area.
int IsUsableCorners(const uint16_t* corners);

#endif
