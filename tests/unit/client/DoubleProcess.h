// Runs the daemon double as a child process and talks to it line by line.
#ifndef TOVINIX_TESTS_CLIENT_DOUBLEPROCESS_H
#define TOVINIX_TESTS_CLIENT_DOUBLEPROCESS_H

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class DoubleProcess {
public:
    // Starts the double with these extra arguments and waits for its "ready".
    explicit DoubleProcess(const std::vector<std::string>& args = {});
    ~DoubleProcess();
    DoubleProcess(const DoubleProcess&) = delete;
    DoubleProcess& operator=(const DoubleProcess&) = delete;

    bool ready() const { return m_ready; }
    // Sends one control line and waits for its "ok".
    bool Send(const std::string& line);
    // The next line that starts with prefix (others are kept for later), or "" after timeout.
    std::string WaitFor(const std::string& prefix, std::chrono::milliseconds timeout);
    // The bytes of the next pass the double took from the application-to-daemon ring.
    bool NextRx(std::vector<unsigned char>* bytes, std::chrono::milliseconds timeout);
    // Every pass taken so far that nobody asked for yet.
    std::vector<std::vector<unsigned char>> DrainRx();
    // Ends the double at once (segments stay behind) and reaps it.
    void Kill();
    pid_t pid() const { return m_pid; }

private:
    bool ReadLine(std::string* line, std::chrono::steady_clock::time_point until);

    pid_t m_pid = -1;
    int m_toChild = -1;
    int m_fromChild = -1;
    bool m_ready = false;
    std::string m_pending;
    std::vector<std::string> m_kept;
};

#endif
