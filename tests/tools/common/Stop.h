// Process-wide stop request: SIGINT, SIGTERM and SIGHUP (or a script's "quit") end the tools'
// scripts, waits and serving loops without killing them mid-write.
#ifndef TOVINIX_TOOLS_STOP_H
#define TOVINIX_TOOLS_STOP_H

namespace stop {
bool Install();  // false when the wake-up pipe cannot be made
void Request();  // async-signal-safe
bool Requested();
int Fd();            // readable once a stop was requested: add it to poll() sets
bool Sleep(int ms);  // false when a stop came first
void WaitForever();  // until a stop is requested
}  // namespace stop

#endif
