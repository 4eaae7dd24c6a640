/*
 * Writes each line, newline and flush under one mutex, which also guards the switch of files, so
 * threads sharing a LineLog cannot mix their lines.
 */
#include "LineLog.h"

LineLog::~LineLog() {
    if (m_File) std::fclose(m_File);
}

bool LineLog::OpenFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "ae");
    if (!file) return false;
    std::lock_guard<std::mutex> hold(m_Lock);
    if (m_File) std::fclose(m_File);
    m_File = file;
    return true;
}

void LineLog::Line(const std::string& text) {
    std::lock_guard<std::mutex> hold(m_Lock);
    FILE* out = m_File ? m_File : stdout;
    std::fputs(text.c_str(), out);
    std::fputc('\n', out);
    std::fflush(out);
}
