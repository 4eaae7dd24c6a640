/*
 * Loads the kernel version into three globals and derives bytesShift from them. GetUSBBytesShift
 * reads those globals, so GetKernelVersion has to run before it.
 */
#include "KernelVersion.h"

#include <cstdio>
#include <cstring>

#include "DaemonParam.h"
#include "DebugPrint.h"
#include "KernelVersionText.h"

int32_t Kernel_Major = 0;
int32_t Kernel_Minor = 0;
int32_t Kernel_Release = 0;
int32_t bytesShift = 0;

constexpr size_t kVersionBytes = 64;

void GetKernelVersionFrom(const char* path) {
    // Cleared first, so a failed read leaves zeros and not the numbers of an earlier call.
    Kernel_Major = Kernel_Minor = Kernel_Release = 0;
    int numbers[3];
    if (!ReadKernelVersionFile(path, kVersionBytes, numbers)) {
        DBGPRINT(LOG_INIT, "Open %s failed", path);
        return;
    }
    Kernel_Major = numbers[0];
    Kernel_Minor = numbers[1];
    Kernel_Release = numbers[2];
    DBGPRINT(LOG_INIT, "Kernel_Major = %d", Kernel_Major);
    DBGPRINT(LOG_INIT, "Kernel_Minor = %d", Kernel_Minor);
    DBGPRINT(LOG_INIT, "Kernel_Release = %d", Kernel_Release);
}

void GetKernelVersion() { GetKernelVersionFrom(kKernelVersionPath); }

void GetUSBBytesShift() { bytesShift = USBBytesShiftFor(Kernel_Major, Kernel_Minor, Kernel_Release); }
