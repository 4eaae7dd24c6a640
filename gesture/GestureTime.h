// Time for the gesture recognizer: wall-clock readings and their differences.
#ifndef TOVINIX_GESTURE_GESTURETIME_H
#define TOVINIX_GESTURE_GESTURETIME_H

#include <sys/time.h>

#include <cstdint>
#include <functional>

// Where the recognizer reads the time; tests drive the time windows through it.
using GestureClock = std::function<timeval()>;

timeval GestureWallClock();

// a - b in milliseconds, rounded half up.
int64_t GetDiffTime(const timeval& a, const timeval& b);

#endif
