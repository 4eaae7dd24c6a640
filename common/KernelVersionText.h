// The kernel-version rule shared by the daemon and the front ends: the start of the kernel's
// version text (the front ends read 20 bytes, the daemon 64), less "Linux version ", split at '.'
// into three decimal numbers.
#ifndef TOVINIX_COMMON_KERNELVERSIONTEXT_H
#define TOVINIX_COMMON_KERNELVERSIONTEXT_H

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

constexpr size_t kKernelVersionBytes = 20;
constexpr size_t kKernelVersionPrefix = 14;  // "Linux version "

// The decimal number at the start of text (0 when none); saturates instead of overflowing.
inline int32_t KernelVersionNumber(const char* text) {
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

// text holds the bytes read, zero-terminated; a missing or empty piece counts as 0.
inline void ParseKernelVersionText(const char* text, size_t length, int numbers[3]) {
    numbers[0] = numbers[1] = numbers[2] = 0;
    if (length <= kKernelVersionPrefix) return;
    const char* piece = text + kKernelVersionPrefix;
    for (int i = 0; i < 3 && piece; ++i) {
        numbers[i] = KernelVersionNumber(piece);
        piece = std::strchr(piece, '.');
        if (piece) ++piece;
    }
}

// Reads the first `bytes` bytes (at most 64) of the kernel's version file at path and parses them;
// false, with all three numbers 0, when the file cannot be opened.
inline bool ReadKernelVersionFile(const char* path, size_t bytes, int numbers[3]) {
    numbers[0] = numbers[1] = numbers[2] = 0;
    FILE* file = std::fopen(path, "re");
    if (!file) return false;
    char text[64 + 1] = {};
    const size_t got = std::fread(text, 1, bytes < 64 ? bytes : 64, file);
    std::fclose(file);
    ParseKernelVersionText(text, got, numbers);
    return true;
}

// Old 2.6 kernels want one zero byte in front of a USB controller command.
inline int USBBytesShiftFor(int major, int minor, int release) {
    return major == 2 && minor == 6 && release <= 34 ? 1 : 0;
}

#endif
