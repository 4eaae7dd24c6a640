// Built with the tests and never run: it fails to compile when device.h brings the uinput or
// the termios header to the units that include it.
#include "device.h"

#include "HeaderCheck.h"
