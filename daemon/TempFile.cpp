/*
 * Replaces a file by way of a temporary one. CreateTempFile opens it, the caller fills it directly
 * or with CopyFileRange, and CommitTempFile or DiscardTempFile ends the sequence. Both of these
 * close the stream, so it must not be used afterwards, whatever the result.
 */
#include "TempFile.h"

#include <errno.h>
#include <fcntl.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "DebugPrint.h"

namespace {

constexpr size_t kCopyChunk = 4096;

// The rename is only durable once the directory entry is on disk too.
void SyncDirectoryOf(const char* path) {
    // dirname may write into its argument, so it gets a copy; a bare file name yields ".".
    char copy[4096];
    std::snprintf(copy, sizeof copy, "%s", path);
    int fd = open(dirname(copy), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (fsync(fd) != 0) ERRPRINT(LOG_INIT, "Failed to sync the directory of %s: %s", path, strerror(errno));
    close(fd);
}

}  // namespace

FILE* CreateTempFile(const char* tempPath) {
    int fd = open(tempPath, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        // close and unlink can change errno, and the caller needs the one from fdopen.
        int saved = errno;
        close(fd);
        unlink(tempPath);
        errno = saved;
    }
    return file;
}

bool CommitTempFile(FILE* temp, const char* tempPath, const char* path) {
    // fflush must precede fsync, which only covers what has left the stdio buffer; ferror catches
    // writes that failed earlier.
    bool written = fflush(temp) == 0 && !ferror(temp) && fsync(fileno(temp)) == 0;
    int saved = errno;
    bool closed = fclose(temp) == 0;
    if (written && !closed) saved = errno;
    if (!written || !closed || rename(tempPath, path) != 0) {
        if (written && closed) saved = errno;
        unlink(tempPath);
        ERRPRINT(LOG_INIT, "Failed to write %s: %s, the file is left as it was", path, strerror(saved));
        return false;
    }
    SyncDirectoryOf(path);
    return true;
}

void DiscardTempFile(FILE* temp, const char* tempPath) {
    fclose(temp);
    unlink(tempPath);
}

bool CopyFileRange(FILE* from, long start, long end, FILE* to) {
    if (fseek(from, start, SEEK_SET) != 0) return false;
    char chunk[kCopyChunk];
    long left = end < 0 ? -1 : end - start;
    while (left != 0) {
        // From 100 to 5000, left is 4900: one read of 4096 bytes, then one of 804.
        size_t want = left < 0 || left > static_cast<long>(sizeof chunk) ? sizeof chunk : static_cast<size_t>(left);
        size_t got = fread(chunk, 1, want, from);
        if (got > 0 && fwrite(chunk, 1, got, to) != got) return false;
        if (left > 0) left -= static_cast<long>(got);
        // A short read is the normal finish of an open-ended copy, where left stays negative, but
        // a failure for a bounded one.
        if (got < want) return left <= 0 && !ferror(from);
    }
    return true;
}
