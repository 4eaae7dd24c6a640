// The kernel-version rule shared by the daemon and the front ends: the first 20 bytes of the
// kernel's version text, less "Linux version ", split at '.' into three decimal numbers.
#ifndef TOVINIX_COMMON_KERNELVERSIONTEXT_H
#define TOVINIX_COMMON_KERNELVERSIONTEXT_H

#include <cstddef>
#include <cstring>

constexpr size_t kKernelVersionBytes = 20;
constexpr size_t kKernelVersionPrefix = 14;  // "Linux version "

// text holds the bytes read, zero-terminated; a missing or empty piece counts as 0.
inline void ParseKernelVersionText(const char* text, size_t length, int numbers[3]) {
    numbers[0] = numbers[1] = numbers[2] = 0;
    if (length <= kKernelVersionPrefix) return;
    const char* piece = text + kKernelVersionPrefix;
    for (int i = 0; i < 3 && piece; ++i) {
        int value = 0;
        for (const char* c = piece; *c >= '0' && *c <= '9' && value < 100000; ++c) value = value * 10 + (*c - '0');
        numbers[i] = value;
        piece = std::strchr(piece, '.');
        if (piece) ++piece;
    }
}

// Old 2.6 kernels want one zero byte in front of a USB controller command.
inline int USBBytesShiftFor(int major, int minor, int release) {
    return major == 2 && minor == 6 && release <= 34 ? 1 : 0;
}

#endif
