// The running kernel's version and the USB zero-byte rule that follows from it.
#ifndef TOVINIX_DAEMON_KERNELVERSION_H
#define TOVINIX_DAEMON_KERNELVERSION_H

constexpr char kKernelVersionPath[] = "/proc/version";

// Kernel_Major, Kernel_Minor, Kernel_Release from /proc/version (0 when it cannot be read).
void GetKernelVersion();
// The same from another file holding the kernel's version text.
void GetKernelVersionFrom(const char* path);
// bytesShift: 1 on kernels 2.6.0 to 2.6.34, else 0.
void GetUSBBytesShift();

#endif
