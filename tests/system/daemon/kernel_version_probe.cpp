// Prints the daemon's view of the running kernel: major, minor, release and the zero-byte count.
#include <cstdio>

#include "DaemonParam.h"
#include "KernelVersion.h"

int main() {
    GetKernelVersion();
    GetUSBBytesShift();
    printf("%d %d %d %d\n", Kernel_Major, Kernel_Minor, Kernel_Release, bytesShift);
    return 0;
}
