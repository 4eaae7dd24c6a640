// One whole line per call, flushed at once: the simulators' log that tests read while the
// simulator runs. Safe to call from several threads.
#ifndef TOVINIX_TOOLS_LINELOG_H
#define TOVINIX_TOOLS_LINELOG_H

#include <cstdio>
#include <mutex>
#include <string>

class LineLog {
public:
    LineLog() = default;
    ~LineLog();
    LineLog(const LineLog&) = delete;
    LineLog& operator=(const LineLog&) = delete;

    // Appends to PATH instead of standard output. False (errno set) when it cannot be opened.
    bool OpenFile(const std::string& path);
    void Line(const std::string& text);

private:
    std::mutex m_Lock;
    FILE* m_File = nullptr;  // null: standard output
};

#endif
