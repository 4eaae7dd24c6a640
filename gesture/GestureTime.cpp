#include "GestureTime.h"

timeval GestureWallClock() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return now;
}

int64_t GetDiffTime(const timeval& a, const timeval& b) {
    const double ms =
        static_cast<double>(a.tv_sec - b.tv_sec) * 1000.0 + static_cast<double>(a.tv_usec - b.tv_usec) / 1000.0 + 0.5;
    return static_cast<int64_t>(ms);
}
