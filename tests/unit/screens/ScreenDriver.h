// What the in-process screen tests share: the first controller of the table, and an Esc key
// sent to a screen's window from another connection, as a keyboard would deliver it.
#ifndef TOVINIX_TESTS_SCREENDRIVER_H
#define TOVINIX_TESTS_SCREENDRIVER_H

#include <X11/Xlib.h>

#include "ShareMem.h"

bool FirstControllerEntry(DeviceInfoInShareMem* entry);
// The keycode comes from the keymap of keymapFrom (a round trip: never on a connection whose
// event loop another thread is waiting in); via only sends.
void SendEscape(Display* via, Window window, Display* keymapFrom);

#endif
