// What the in-process screen tests share: a port on the first controller, and an Esc key
// sent to a screen's window from another connection, as a keyboard would deliver it.
#ifndef TOVINIX_TESTS_SCREENDRIVER_H
#define TOVINIX_TESTS_SCREENDRIVER_H

#include <X11/Xlib.h>

#include "CPort.h"

// A port on the first controller of the daemon's table, with the kernel's rules read; null
// (after a line on standard error) when there is none.
CPort* OpenFirstController();
// The keycode comes from the keymap of keymapFrom (a round trip: never on a connection whose
// event loop another thread is waiting in); via only sends.
void SendEscape(Display* via, Window window, Display* keymapFrom);

#endif
