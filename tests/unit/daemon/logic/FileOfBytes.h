// An anonymous temporary file holding the given bytes, at its start: the FILE* the file-format
// functions read.
#ifndef TOVINIX_TESTS_UNIT_DAEMON_LOGIC_FILEOFBYTES_H
#define TOVINIX_TESTS_UNIT_DAEMON_LOGIC_FILEOFBYTES_H

#include <cstdio>
#include <memory>
#include <string>

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

inline File FileOf(const std::string& bytes) {
    File file(tmpfile(), fclose);
    if (file && !bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file.get());
    if (file) rewind(file.get());
    return file;
}

#endif
