// The idle timer's own state (IdleTimer.cpp), beside the members the screens read.
#ifndef TOVINIX_CLIENT_IDLETIMER_H
#define TOVINIX_CLIENT_IDLETIMER_H

#include <condition_variable>
#include <mutex>

struct tagIdleTimer {
    bool wanted = false;    // asked for before the window existed: it starts with the window
    bool joinable = false;  // the thread was started and not joined yet
    std::mutex mutex;       // the stop request against the thread's one-second wait
    std::condition_variable cv;
};

#endif
