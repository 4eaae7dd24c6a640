// Messages a simulator received from the host, for the scripts' wait commands. Each wait
// looks only at messages after the one the previous wait matched.
#ifndef TOVINIX_TOOLS_INBOX_H
#define TOVINIX_TOOLS_INBOX_H

#include <condition_variable>
#include <deque>
#include <mutex>

#include "Hex.h"
#include "Script.h"

class Inbox {
public:
    void Push(const Bytes& message);
    // True when a message beginning with prefix arrived (or had arrived) within timeoutMs.
    bool WaitFor(const Bytes& prefix, int timeoutMs);
    // The script command "NAME [HEXPREFIX|* [TIMEOUT_MS]]" (default 5000 ms).
    bool WaitCommand(const Words& words, std::string& error);

private:
    std::mutex m_Lock;
    std::condition_variable m_Arrived;
    std::deque<Bytes> m_Unseen;
};

#endif
