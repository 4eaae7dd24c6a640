// shm-poke: writes bytes into an existing System V segment, as any local user may do to the
// daemon's world-writable manager table and rings.
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "Hex.h"

namespace {
const char kUsage[] =
    "usage: shm-poke KEY OFFSET HEX\n"
    "Writes the bytes of HEX at OFFSET into the existing segment of KEY (decimal or 0x hex).\n"
    "Exit status: 0, 1 when there is no such segment or the bytes do not fit, 2 on bad usage.\n";
}

int main(int argc, char** argv) {
    long long key = 0, offset = 0;
    Bytes bytes;
    // The key may be written signed or unsigned, and the offset can't be negative or above
    // 1048576.
    if (argc != 4 || !ParseNumber(argv[1], INT32_MIN, UINT32_MAX, key) || !ParseNumber(argv[2], 0, 1 << 20, offset) ||
        !ParseHex(argv[3], bytes)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    int id = shmget(static_cast<key_t>(key), 0, 0);
    shmid_ds info{};
    // A failed shmget skips shmctl, so errno still holds the reason for the message.
    if (id < 0 || shmctl(id, IPC_STAT, &info) != 0) {
        std::fprintf(stderr, "shm-poke: no segment with key %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    // The sum is unsigned and the offset small, so it doesn't wrap. Ending exactly at the
    // segment's end is allowed: in 872 bytes, 4 bytes fit at 868 but not at 869.
    if (static_cast<unsigned long long>(offset) + bytes.size() > info.shm_segsz) {
        std::fprintf(stderr, "shm-poke: %zu bytes at %lld do not fit in %zu\n", bytes.size(), offset,
                     static_cast<size_t>(info.shm_segsz));
        return 1;
    }
    // Without SHM_RDONLY the attach asks for write access too, and fails when the segment's
    // permissions deny it.
    void* at = shmat(id, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        std::fprintf(stderr, "shm-poke: cannot attach %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    // Written without a lock, so a process reading meanwhile may see part of the bytes.
    std::memcpy(static_cast<char*>(at) + offset, bytes.data(), bytes.size());
    shmdt(at);
    return 0;
}
