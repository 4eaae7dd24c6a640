// Screen-rotation tracking: one X display connection per device, XRandR screen-change events
// on the default root window, and the map from the screen's rotation to the pipeline's
// Orientation.
#ifndef TOVINIX_DAEMON_ROTATION_H
#define TOVINIX_DAEMON_ROTATION_H

#include <cstdint>

typedef struct _XDisplay Display;

// A device's rotation tracking: its display connection, the rotation last seen, and whether
// Xlib found the connection broken (set from Xlib's I/O error handler).
struct tagRotationState {
    Display* pDisplay = nullptr;
    uint16_t LastRotation = 0;
    bool bXDisplayLost = false;
};

namespace rotation {

constexpr int32_t kNoOrientation = -1;

// Xlib for threads: before any thread of the process starts.
void InitThreads();

// The Orientation for an XRandR rotation; kNoOrientation for any other value (a reflection
// among them).
int32_t OrientationOf(uint16_t rotation);

// The default display (DISPLAY) with screen-change events selected on the default root
// window; null when it cannot be opened. *lost is set when the connection breaks later:
// the caller then closes it instead of the process ending.
Display* OpenDisplay(bool* lost);

// The default root window's current rotation; 0 when the server does not say.
uint16_t CurrentRotation(Display* display);

// Takes at most one pending event and drops the rest. True when it was a configuration
// update; *rotation is then the screen's rotation.
bool NextRotation(Display* display, uint16_t* rotation);

// The connection's descriptor, readable when the server has sent something.
int ConnectionFd(Display* display);

// True when Xlib holds events read already, which no wait on the descriptor would show.
bool EventsQueued(Display* display);

void CloseDisplay(Display* display);

}  // namespace rotation

#endif
