// The process-wide signal dispositions of one calibration run. Every signal whose default would
// end the process is caught instead and reported as one byte on a descriptor, so that the run
// ends its normal way and sets the daemon back; SIGPIPE is ignored, so that a write to a pipe
// whose reader has gone fails with EPIPE. Afterwards the previous dispositions come back and a
// caught signal is raised again, so that the process then does what it would have done.
#ifndef TOVINIX_CLIENT_RUNSIGNALS_H
#define TOVINIX_CLIENT_RUNSIGNALS_H

// The byte written to the descriptor for each signal caught.
constexpr char kRunSignalByte = 'S';

// Installs the run's dispositions; false (nothing changed) when another run holds them.
bool InstallRunSignals(int notifyFd);
// The first signal caught since InstallRunSignals, or 0.
int CaughtRunSignal();
// The previous dispositions back, then the caught signal (if any) raised again.
void RestoreRunSignals();

#endif
