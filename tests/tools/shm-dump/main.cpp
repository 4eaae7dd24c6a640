// shm-dump: prints the daemon's manager table or one controller ring from System V shared
// memory as stable text. Read-only: attaches an existing segment and never creates one.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "Hex.h"
#include "PortFifo.h"
#include "ShareMem.h"

namespace {
// The text repeats facts that the code below fixes: the order of the printed fields, the exit
// codes and the least segment sizes. Change it together with PrintTable, PrintRing and main, since
// scripts that read the output rely on it.
const char kUsage[] =
    "usage: shm-dump table [KEY]\n"
    "       shm-dump ring KEY\n"
    "Prints the manager table (default key 20111005; 872 bytes) or the ring segment of KEY\n"
    "(524 bytes) as text, one field a line; KEY is decimal or 0x hex, as the table prints it.\n"
    "table: Daemon_Version, DaemonPID, CheckWord, CheckWordMatches yes|no, DaemonAlive yes|no,\n"
    "       NumsofDevices, then 'DeviceInfo N DevicePath \"...\" DevInterface N Align HEX\n"
    "       DeviceD2AKey 0x... DeviceD2ASize N DeviceA2DKey 0x... DeviceA2DSize N' for all ten.\n"
    "ring:  ReadIndex, WriteIndex, Size, Pending N (or 'Pending invalid' for indices out of\n"
    "       range), Data HEX (the pending bytes in order).\n"
    "Exit status: 0, 1 when there is no such segment or it is too small, 2 on bad usage.\n";

// Attaches the existing segment of key read-only; null (message printed) when it cannot.
const void* Attach(int key, size_t need) {
    // Size 0 asks shmget for no least size, so a segment that is too small still gets an id here
    // and reaches the message below that names both sizes.
    int id = shmget(key, 0, 0);
    if (id < 0) {
        std::printf("error no segment with key 0x%08x: %s\n", static_cast<unsigned>(key), std::strerror(errno));
        return nullptr;
    }
    shmid_ds info{};
    if (shmctl(id, IPC_STAT, &info) != 0) {
        std::printf("error cannot read segment 0x%08x: %s\n", static_cast<unsigned>(key), std::strerror(errno));
        return nullptr;
    }
    // ReadSegment copies need bytes from the mapping, so a smaller segment has to be refused
    // before it is attached. A larger one passes, and its extra bytes are ignored.
    if (info.shm_segsz < need) {
        std::printf("error segment 0x%08x has %zu bytes, expected %zu\n", static_cast<unsigned>(key),
                    static_cast<size_t>(info.shm_segsz), need);
        return nullptr;
    }
    void* at = shmat(id, nullptr, SHM_RDONLY);
    // shmat reports failure as the address -1, not as null. It is turned into null here so that
    // callers have one value to test.
    if (at == reinterpret_cast<void*>(-1)) {
        std::printf("error cannot attach segment 0x%08x: %s\n", static_cast<unsigned>(key), std::strerror(errno));
        return nullptr;
    }
    std::printf("segment key 0x%08x size %zu\n", static_cast<unsigned>(key), static_cast<size_t>(info.shm_segsz));
    return at;
}

// One copy of the whole record, so that every line describes the same moment as far as
// possible.
template <class Record>
bool ReadSegment(int key, Record& out) {
    const void* at = Attach(key, sizeof(Record));
    if (!at) return false;
    // The copy takes no lock, so a writer may change the segment while it runs. Printing from the
    // copy still keeps the values that are checked the same as the values that are used.
    std::memcpy(&out, at, sizeof out);
    shmdt(at);
    return true;
}

// A fixed-size text field: up to its first zero byte, never past its end.
std::string Text(const char* field, size_t size) {
    std::string text = "\"";
    size_t i = 0;
    for (; i < size && field[i] != '\0'; ++i) {
        // Without the unsigned cast a byte such as 0xE9 could be negative where char is signed,
        // and would print as \xffffffe9 instead of \xe9. A line feed becomes \x0a, which keeps
        // each field on its line.
        unsigned char c = static_cast<unsigned char>(field[i]);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        }
    }
    text += '"';
    // The loop reaches size only when the field holds no zero byte. The word stands outside the
    // quotes, so it can't be mistaken for the field's own text.
    if (i == size) text += " unterminated";
    return text;
}

// Signal 0 delivers nothing and just tests whether the process exists. EPERM means that it exists
// but belongs to another user, so it counts as alive. The test for pid > 0 comes first because
// kill takes 0 and negative numbers as process groups.
bool Alive(int32_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

int PrintTable(int key) {
    ManagerShareMemoryTable t;
    if (!ReadSegment(key, t)) return 1;
    std::printf("Daemon_Version %s\n", Text(t.Daemon_Version, sizeof t.Daemon_Version).c_str());
    std::printf("DaemonPID %d\n", t.DaemonPID);
    std::printf("CheckWord %d\n", t.CheckWord);
    // The expected word is worked out again from the PID in the same copy, so a table whose two
    // fields don't belong together shows "no".
    std::printf("CheckWordMatches %s\n", t.CheckWord == ManagerCheckWord(t.DaemonPID) ? "yes" : "no");
    std::printf("DaemonAlive %s\n", Alive(t.DaemonPID) ? "yes" : "no");
    std::printf("NumsofDevices %d\n", t.NumsofDevices);
    for (int i = 0; i < kMaxManagedDevices; ++i) {
        const DeviceInfoInShareMem& e = t.DeviceInfo[i];
        std::printf(
            "DeviceInfo %d DevicePath %s DevInterface %u Align %s DeviceD2AKey 0x%08x DeviceD2ASize %d "
            "DeviceA2DKey 0x%08x DeviceA2DSize %d\n",
            i, Text(e.DevicePath, sizeof e.DevicePath).c_str(), e.DevInterface, ToHex(e.Align, sizeof e.Align).c_str(),
            static_cast<unsigned>(e.DeviceD2AKey), e.DeviceD2ASize, static_cast<unsigned>(e.DeviceA2DKey),
            e.DeviceA2DSize);
    }
    return 0;
}

int PrintRing(int key) {
    tagPortFIFO r;
    if (!ReadSegment(key, r)) return 1;
    std::printf("ReadIndex %d\nWriteIndex %d\nSize %d\n", r.ReadIndex, r.WriteIndex, r.Size);
    // Indices come from another process: only a consistent ring is walked.
    if (r.Size <= 0 || r.Size > kFifoDataSize || r.ReadIndex < 0 || r.ReadIndex >= r.Size || r.WriteIndex < 0 ||
        r.WriteIndex >= r.Size) {
        // Unusable indices are a finding to print, not a failure of the tool, so the exit status
        // stays 0. No Data line follows.
        std::printf("Pending invalid\n");
        return 0;
    }
    Bytes pending;
    // Both indices were checked to lie in 0 to Size - 1, so the walk is sure to meet WriteIndex.
    // With Size 8, ReadIndex 6 and WriteIndex 1 it takes the bytes at 6, 7 and 0. Equal indices
    // mean an empty ring.
    for (int i = r.ReadIndex; i != r.WriteIndex; i = (i + 1) % r.Size) pending.push_back(r.Data[i]);
    std::printf("Pending %zu\nData %s\n", pending.size(), ToHex(pending).c_str());
    return 0;
}

bool ParseKey(const char* text, int& key) {
    long long value = 0;
    // The range covers both ways to write a 32-bit key: as a negative decimal or as the unsigned
    // hex that the table prints. 0x80000001 is read as 2147483649 and becomes the int -2147483647.
    // On failure key keeps its old value.
    if (!ParseNumber(text, INT32_MIN, UINT32_MAX, value)) return false;
    key = static_cast<int>(static_cast<uint32_t>(value));
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "-h" || what == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    int key = kManagerShmKey;
    // Without a KEY argument the default set above stays in force. A KEY that doesn't parse makes
    // the condition false, so control falls through to the usage text and status 2.
    if (what == "table" && (argc == 2 || (argc == 3 && ParseKey(argv[2], key)))) return PrintTable(key);
    if (what == "ring" && argc == 3 && ParseKey(argv[2], key)) return PrintRing(key);
    std::fputs(kUsage, stderr);
    return 2;
}
