// How one request call runs: its name for the log, its pause and wait, and whether it is a
// controller command (padded and shifted on USB ports).
#ifndef TOVINIX_CLIENT_PORTREQUEST_H
#define TOVINIX_CLIENT_PORTREQUEST_H

#include "CPort.h"

constexpr int kUSBCommandMin = 6;  // a USB controller command is padded to 6 bytes
constexpr int kPauseShort = 5;     // ms
constexpr int kPauseLong = 100;    // ms
constexpr int kWaitDaemon = 1;     // s
constexpr int kWaitLong = 3;       // s

struct tagRequestSpec {
    const char* name;
    int pauseMs;
    int waitSec;
    bool controller;
    const char* enterLine;  // when it differs from "<CPort> Enter <name>()"
    bool leaveWithResult;
};

#endif
