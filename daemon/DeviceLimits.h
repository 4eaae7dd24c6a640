// Sizes of a controller's per-contact records and command buffers, shared by the device object
// and the receive and output functions that work on its records.
#ifndef TOVINIX_DAEMON_DEVICELIMITS_H
#define TOVINIX_DAEMON_DEVICELIMITS_H

constexpr int kMaxContacts = 20;
constexpr int kCommandBufSize = 128;
constexpr int kPortReadSize = 65;
constexpr int kDeviceTextSize = 64;
constexpr int kDevicePathSize = 64;

#endif
