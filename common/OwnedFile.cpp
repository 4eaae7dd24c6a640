#include "OwnedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int OpenOwnedFile(const char* path, int flags, bool* foreign) {
    *foreign = false;
    int fd = open(path, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kOwnedFileMode);
    if (fd < 0) {
        // ELOOP: a symlink; ENXIO: a FIFO nobody reads; EACCES: another user's file that the
        // kernel's protected_regular rule keeps root from opening with O_CREAT.
        *foreign = errno == ELOOP || errno == ENXIO || errno == EACCES || errno == EISDIR;
        return -1;
    }
    // A second link means the data belongs to some other name too (another user may have
    // linked a file of ours, /etc/shadow say, to this path): writing it would write that file.
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() || info.st_nlink != 1) {
        close(fd);
        *foreign = true;
        errno = EPERM;
        return -1;
    }
    return fd;
}

int OpenOrReplaceOwnedFile(const char* path, int flags) {
    bool foreign;
    int fd = OpenOwnedFile(path, flags | O_CREAT, &foreign);
    if (fd >= 0 || !foreign) return fd;
    if (unlink(path) != 0 && !(errno == EISDIR && rmdir(path) == 0)) return -1;
    return OpenOwnedFile(path, flags | O_CREAT | O_EXCL, &foreign);
}
