// The daemon's start-up: parameter block, command line, parameter dump and the start-up order.
#ifndef TOVINIX_DAEMON_TOVINIX_H
#define TOVINIX_DAEMON_TOVINIX_H

#include "DaemonParam.h"

// The block's built-in defaults.
void InitDefaultParam(tagDaemonParam* param);

// Log globals to their start-up values, block defaults, log file name and banner, kernel
// version, and the SIGUSR2 handler.
void InitEnvironment(tagDaemonParam* param);

// The command line over the block and the log globals. Returns kGoOn, or the exit status after
// a version print or a refused combination.
int GetOpt(int argc, char* argv[], tagDaemonParam* param);

void PrintParamToLog(const tagDaemonParam* param);

// SIGUSR2: a device may be gone; the scan loop takes the flag (and writes the log line).
void SigHandlerRemoveDevice(int signalNumber);

// Descriptors 0 to 2 that are closed are opened on /dev/null, so that no file the daemon opens
// later becomes its standard output.
void OpenStandardDescriptors();

// The whole daemon; returns only with an exit status from start-up.
int TovinixMain(int argc, char* argv[]);

#endif
