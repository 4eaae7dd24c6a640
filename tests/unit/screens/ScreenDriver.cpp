#include "ScreenDriver.h"

#include <X11/keysym.h>

#include "ManagerTable.h"

bool FirstControllerEntry(DeviceInfoInShareMem* entry) {
    int shmId = -1;
    ManagerShareMemoryTable* table = AttachManagerTable(&shmId);
    if (!table) return false;
    const int count = CopyUsedDeviceEntries(table, entry, nullptr, 1);
    DetachManagerTable(table);
    return count == 1;
}

void SendEscape(Display* via, Window window, Display* keymapFrom) {
    XEvent event = {};
    event.xkey.type = KeyPress;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(via);
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(keymapFrom, XK_Escape);
    XSendEvent(via, window, False, KeyPressMask, &event);
    XFlush(via);
}
