/*
 * Opens a port on the first controller listed in the shared table, and sends a synthetic Escape
 * key press to a window.
 */
#include "ScreenDriver.h"

#include <cstdio>

#include <X11/keysym.h>

#include "FrontDebug.h"
#include "ManagerTable.h"

CPort* OpenFirstController() {
    GetKernelVersion();
    GetUSBBytesShift();
    int shmId = -1;
    ManagerShareMemoryTable* table = AttachManagerTable(&shmId);
    DeviceInfoInShareMem entry;
    const int count = table ? CopyUsedDeviceEntries(table, &entry, nullptr, 1) : 0;
    if (table) DetachManagerTable(table);
    if (count != 1) {
        std::fprintf(stderr, "no controller\n");
        return nullptr;
    }
    // The entry is a local copy, so the table can be detached before this. The caller owns the
    // port.
    return new CPort(entry);
}

void SendEscape(Display* via, Window window, Display* keymapFrom) {
    XEvent event = {};
    event.xkey.type = KeyPress;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(via);
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(keymapFrom, XK_Escape);
    XSendEvent(via, window, False, KeyPressMask, &event);
    // Xlib buffers requests; without the flush the event could stay in the client.
    XFlush(via);
}
