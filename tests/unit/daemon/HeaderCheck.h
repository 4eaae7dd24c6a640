// Included after one header in a unit that is built with the tests and never run: it fails to
// compile when that header brought the uinput or the termios header along. Those belong to the
// units that create the virtual devices and set the serial port, and include them themselves.
#ifndef TOVINIX_TESTS_UNIT_DAEMON_HEADERCHECK_H
#define TOVINIX_TESTS_UNIT_DAEMON_HEADERCHECK_H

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

static_assert(!kUinputSeen, "the header checked includes <linux/uinput.h>");
static_assert(!kTermiosSeen, "the header checked includes <termios.h>");

#endif
