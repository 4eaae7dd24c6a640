// Stand-ins for the point pipeline's entries until pipeline.cpp is in the tree. Weak, so that
// the pipeline's own definitions take their place as soon as they are linked.
#include "DebugPrint.h"
#include "device.h"

__attribute__((weak)) void CDeviceObject::ProcessCalib(tagPointInfo*) {}

__attribute__((weak)) void CDeviceObject::ProcessPoint(tagPointInfo* point) {
    DBGPRINT(LOG_PIPE, "Contact ID=%d, X=%d, Y=%d, State=%d", point->id, point->x, point->y, point->state);
}
