/*
 * Runs the daemon double as a Python child process and talks to it in lines over two pipes,
 * commands to its standard input and answers from its standard output. ReadLine cuts the incoming
 * bytes into lines, and WaitFor picks the line with the wanted prefix and keeps the others for
 * later calls. An "rx " line that arrives before the "ok" of a command is therefore not lost.
 * Send, NextRx and DrainRx rest on this. The buffers have no lock, so one thread at a time may use
 * an object.
 */
#include "DoubleProcess.h"

#include "ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "Hex.h"

namespace {

constexpr std::chrono::seconds kStartTimeout(20);
constexpr std::chrono::seconds kControlTimeout(10);

}  // namespace

DoubleProcess::DoubleProcess(const std::vector<std::string>& args) {
    signal(SIGPIPE, SIG_IGN);  // a double that died must fail the test, not end it
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    // The branch value is a long: the double takes this build's width.
    std::vector<std::string> all = {"/usr/bin/python3", DAEMON_DOUBLE, "--long-size", std::to_string(sizeof(long))};
    all.insert(all.end(), args.begin(), args.end());
    // The child closes all four original ends after its streams are set. If it kept toChild[1],
    // its own standard input would never reach the end.
    m_pid = StartChild(all, toChild[0], fromChild[1], {toChild[0], toChild[1], fromChild[0], fromChild[1]});
    close(toChild[0]);
    // With this write end still open here, a child that died would not end the stream, and
    // ReadLine would wait out its whole time.
    close(fromChild[1]);
    m_toChild = toChild[1];
    m_fromChild = fromChild[0];
    m_ready = !WaitFor("ready", kStartTimeout).empty();
}

DoubleProcess::~DoubleProcess() { Kill(); }

// The wait collects the killed child so that no zombie stays. With m_pid at -1 a second call, such
// as the destructor's, does not close the descriptors again.
void DoubleProcess::Kill() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    close(m_toChild);
    close(m_fromChild);
}

// Bytes after the line break stay in m_pending: from "ok\nrx 01" the caller gets "ok", and "rx 01"
// waits for the rest of its line.
bool DoubleProcess::ReadLine(std::string* line, std::chrono::steady_clock::time_point until) {
    for (;;) {
        const size_t end = m_pending.find('\n');
        if (end != std::string::npos) {
            *line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // A negative timeout would make poll wait forever. Zero still picks up what has already
        // arrived.
        if (left.count() < 0) left = std::chrono::milliseconds(0);
        struct pollfd p = {m_fromChild, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char chunk[4096];
        const ssize_t got = read(m_fromChild, chunk, sizeof chunk);
        if (got <= 0) return false;
        m_pending.append(chunk, static_cast<size_t>(got));
    }
}

// Looks through the kept lines first, oldest first, then reads new ones. An empty string means a
// timeout, a closed pipe or no child.
std::string DoubleProcess::WaitFor(const std::string& prefix, std::chrono::milliseconds timeout) {
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        if (it->compare(0, prefix.size(), prefix) == 0) {
            std::string found = *it;
            m_kept.erase(it);
            return found;
        }
    }
    if (m_pid <= 0) return "";
    // One deadline covers all lines read, so a stream of other lines cannot prolong the wait.
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::string line;
    while (ReadLine(&line, until)) {
        if (line.compare(0, prefix.size(), prefix) == 0) return line;
        m_kept.push_back(line);
    }
    return "";
}

bool DoubleProcess::Send(const std::string& line) {
    const std::string text = line + "\n";
    if (m_pid <= 0 || write(m_toChild, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return false;
    // The prefix also finds longer lines that begin with "ok", but only the bare word counts as
    // success.
    return WaitFor("ok", kControlTimeout) == "ok";
}

bool DoubleProcess::NextRx(std::vector<unsigned char>* bytes, std::chrono::milliseconds timeout) {
    const std::string line = WaitFor("rx ", timeout);
    if (line.empty()) return false;
    *bytes = ParseHex(line.substr(3));
    return true;
}

std::vector<std::vector<unsigned char>> DoubleProcess::DrainRx() {
    std::string line;
    // A deadline of now makes each poll return at once, so only output already waiting is taken.
    // Lines other than "rx " stay kept for WaitFor.
    const auto now = std::chrono::steady_clock::now();
    while (ReadLine(&line, now)) m_kept.push_back(line);
    std::vector<std::vector<unsigned char>> passes;
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        if (it->compare(0, 3, "rx ") == 0) {
            passes.push_back(ParseHex(it->substr(3)));
            it = m_kept.erase(it);
        } else {
            ++it;
        }
    }
    return passes;
}
