/*
 * Follows the X screen's rotation and turns it into the device's Orientation. DevXInit opens the
 * connection and takes over the rotation found, and MonitorRotationEvent then handles one event
 * per call. Both end with EndLostDisplay, because a broken connection is only flagged by Xlib's
 * handlers during a call and must be closed afterwards. A null pDisplay means that tracking is
 * off.
 */
#include "rotation.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "DebugPrint.h"
#include "device.h"

namespace {

int LogXError(Display*, XErrorEvent* error) {
    ERRPRINT(LOG_MAIN, "X error %d on request %d.%d", error->error_code, error->request_code, error->minor_code);
    return 0;
}

// Returning lets Xlib go on to the display's exit handler, MarkDisplayLost.
int LogXIOError(Display*) {
    ERRPRINT(LOG_MAIN, "X display connection lost");
    return 0;
}

// Xlib's default ends the process here; only this device's tracking ends instead.
void MarkDisplayLost(Display*, void* lost) { *static_cast<bool*>(lost) = true; }

}  // namespace

namespace rotation {

void InitThreads() { XInitThreads(); }

// Orientation counts quarter turns the other way round: 90 degrees gives 3 and 270 gives 1. A
// rotation combined with a reflection bit matches no case.
int32_t OrientationOf(uint16_t rotation) {
    switch (rotation) {
        case RR_Rotate_0: return 0;
        case RR_Rotate_90: return 3;
        case RR_Rotate_180: return 2;
        case RR_Rotate_270: return 1;
        default: return kNoOrientation;
    }
}

Display* OpenDisplay(bool* lost) {
    *lost = false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    XSetErrorHandler(LogXError);
    XSetIOErrorHandler(LogXIOError);
    // Xlib keeps the pointer, so the flag must live as long as the connection.
    XSetIOErrorExitHandler(display, MarkDisplayLost, lost);
    XRRSelectInput(display, DefaultRootWindow(display), RRScreenChangeNotifyMask);
    return display;
}

uint16_t CurrentRotation(Display* display) {
    XRRScreenConfiguration* config = XRRGetScreenInfo(display, DefaultRootWindow(display));
    // 0 is no XRandR rotation, so OrientationOf maps it to kNoOrientation and Orientation stays as
    // it was.
    if (config == nullptr) return 0;
    Rotation current = 0;
    XRRConfigCurrentConfiguration(config, &current);
    XRRFreeScreenConfigInfo(config);
    return current;
}

bool NextRotation(Display* display, uint16_t* rotation) {
    // XNextEvent would block on an empty queue.
    if (XPending(display) == 0) return false;
    XEvent event{};  // stays empty when the connection breaks in the read
    XNextEvent(display, &event);
    // Xlib's own record of the screen has to be updated from the event before the rotation is
    // read.
    bool updated = XRRUpdateConfiguration(&event) == 1;
    if (updated) *rotation = CurrentRotation(display);
    XSync(display, True);
    return updated;
}

int ConnectionFd(Display* display) { return ConnectionNumber(display); }

bool EventsQueued(Display* display) { return XQLength(display) > 0; }

void CloseDisplay(Display* display) { XCloseDisplay(display); }

}  // namespace rotation

void CDeviceObject::DevXInit() {
    if (DetectRotation != 1) return;
    m_Rotation.pDisplay = rotation::OpenDisplay(&m_Rotation.bXDisplayLost);
    if (m_Rotation.pDisplay == nullptr) {
        ERRPRINT(LOG_MAIN, "Open X Display failed");
        return;
    }
    // A screen turned before the daemon started is followed from the first touch.
    m_Rotation.LastRotation = rotation::CurrentRotation(m_Rotation.pDisplay);
    SetOrientationByRotation();
    EndLostDisplay();
}

// Needs an open display, and may itself close it and set pDisplay to null, so the caller has to
// check before each call.
void CDeviceObject::MonitorRotationEvent() {
    if (rotation::NextRotation(m_Rotation.pDisplay, &m_Rotation.LastRotation)) SetOrientationByRotation();
    EndLostDisplay();
}

void CDeviceObject::SetOrientationByRotation() {
    int32_t orientation = rotation::OrientationOf(m_Rotation.LastRotation);
    if (orientation != rotation::kNoOrientation) Orientation = orientation;
    DBGPRINT(LOG_MAIN, "Screen rotation %u, Orientation %d", m_Rotation.LastRotation, Orientation);
}

void CDeviceObject::EndLostDisplay() {
    if (!m_Rotation.bXDisplayLost || m_Rotation.pDisplay == nullptr) return;
    ERRPRINT(LOG_MAIN, "X display lost: rotation tracking ends for [%s]", m_DevicePath);
    DevXClose();
}

void CDeviceObject::DevXClose() {
    if (m_Rotation.pDisplay == nullptr) return;
    rotation::CloseDisplay(m_Rotation.pDisplay);
    // Makes a second close do nothing.
    m_Rotation.pDisplay = nullptr;
}
