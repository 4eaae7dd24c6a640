// The signal watch's state (SignalWatch.cpp): the watcher thread and what it may do in each
// phase of the run.
#ifndef TOVINIX_CLIENT_SIGNALWATCH_H
#define TOVINIX_CLIENT_SIGNALWATCH_H

#include <mutex>

#include <X11/Xlib.h>
#include <pthread.h>

struct tagSignalWatch {
    int pipe[2] = {-1, -1};  // the signal handler's and the run's bytes to the watcher
    pthread_t thread = pthread_t();
    bool running = false;             // the watcher thread was started and not joined yet
    bool ownSignals = false;          // this run holds the process-wide signal dispositions
    std::mutex mutex;                 // the phase below against the watcher's ending of the run
    bool windowUp = false;            // the event loop may run: it is ended through the window
    bool cancelled = false;           // the run was ended during its start: requests cut short
    Display* startDisplay = nullptr;  // the watcher's own connection for Esc during the start
    bool startLost = false;           // that connection broke
};

#endif
