#include "KernelVersion.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "DaemonParam.h"
#include "DebugPrint.h"

int32_t Kernel_Major = 0;
int32_t Kernel_Minor = 0;
int32_t Kernel_Release = 0;
int32_t bytesShift = 0;

namespace {

constexpr size_t kVersionBytes = 64;
constexpr size_t kVersionPrefix = 14;  // "Linux version "

// The decimal number at the start of text (0 when none); saturates instead of overflowing.
int32_t LeadingNumber(const char* text) {
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

}  // namespace

void GetKernelVersionFrom(const char* path) {
    Kernel_Major = Kernel_Minor = Kernel_Release = 0;
    FILE* file = fopen(path, "re");
    if (!file) {
        DBGPRINT(LOG_INIT, "Open %s failed", path);
        return;
    }
    char text[kVersionBytes + 1] = {};
    size_t got = fread(text, 1, kVersionBytes, file);
    fclose(file);
    int32_t numbers[3] = {0, 0, 0};
    if (got > kVersionPrefix) {
        const char* piece = text + kVersionPrefix;
        for (int i = 0; i < 3 && piece; ++i) {
            numbers[i] = LeadingNumber(piece);
            piece = strchr(piece, '.');
            if (piece) ++piece;
        }
    }
    Kernel_Major = numbers[0];
    Kernel_Minor = numbers[1];
    Kernel_Release = numbers[2];
    DBGPRINT(LOG_INIT, "Kernel_Major = %d", Kernel_Major);
    DBGPRINT(LOG_INIT, "Kernel_Minor = %d", Kernel_Minor);
    DBGPRINT(LOG_INIT, "Kernel_Release = %d", Kernel_Release);
}

void GetKernelVersion() { GetKernelVersionFrom(kKernelVersionPath); }

void GetUSBBytesShift() { bytesShift = (Kernel_Major == 2 && Kernel_Minor == 6 && Kernel_Release <= 34) ? 1 : 0; }
