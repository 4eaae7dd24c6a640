#include "Inbox.h"

#include <algorithm>
#include <chrono>

#include "Stop.h"

namespace {
constexpr size_t kKept = 4096;
}  // namespace

void Inbox::Push(const Bytes& message) {
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Unseen.push_back(message);
        // A simulator that nobody waits on keeps only the recent past.
        if (m_Unseen.size() > kKept) m_Unseen.pop_front();
    }
    m_Arrived.notify_all();
}

// Messages that do not match are dropped too, so a later wait cannot find them. The queue is
// searched before the clock is checked, so a timeout of 0 still finds a message that has already
// arrived.
bool Inbox::WaitFor(const Bytes& prefix, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> hold(m_Lock);
    for (;;) {
        while (!m_Unseen.empty()) {
            bool match = StartsWith(m_Unseen.front(), prefix);
            m_Unseen.pop_front();
            if (match) return true;
        }
        if (stop::Requested() || Clock::now() >= end) return false;
        // Short slices so that a stop request also ends the wait.
        m_Arrived.wait_until(hold, std::min(end, Clock::now() + std::chrono::milliseconds(50)));
    }
}

bool Inbox::WaitCommand(const Words& words, std::string& error) {
    Bytes prefix;
    long long timeout = 5000;
    if (words.size() > 3 || (words.size() >= 2 && words[1] != "*" && !ParseHex(words[1], prefix)) ||
        (words.size() == 3 && !ParseNumber(words[2], 0, 3600000, timeout))) {
        error = "usage: " + words[0] + " [HEXPREFIX|* [TIMEOUT_MS]]";
        return false;
    }
    if (WaitFor(prefix, static_cast<int>(timeout))) return true;
    if (!stop::Requested()) {
        error = words[0] + ": nothing beginning with '" + ToHex(prefix) + "' within " + std::to_string(timeout) + " ms";
        return false;
    }
    return true;
}
