// Stand-in for the touch beep until its own unit is in the tree. Weak, so that the beep's own
// definition takes its place as soon as it is linked.
#include "device.h"

__attribute__((weak)) void CDeviceObject::SendBeepSound(tagPointInfo*) {}
