// Built with the tests and never run: it fails to compile when device.h brings the uinput or
// the termios header to the units that include it. Those headers belong to the units that
// create the virtual devices and set the serial port, and include them themselves.
#include "device.h"

#ifdef UINPUT_IOCTL_BASE
constexpr bool kUinputSeen = true;
#else
constexpr bool kUinputSeen = false;
#endif

#ifdef TCSANOW
constexpr bool kTermiosSeen = true;
#else
constexpr bool kTermiosSeen = false;
#endif

static_assert(!kUinputSeen, "device.h includes <linux/uinput.h>");
static_assert(!kTermiosSeen, "device.h includes <termios.h>");
