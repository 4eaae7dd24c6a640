#include "RingClient.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "PortFifo.h"
#include "ShareMem.h"

namespace {

constexpr int kDefaultWaitMs = 3000;
constexpr int kDefaultAttachWaitMs = 15000;
// Sleep between two looks at the ring indices; a wait can overrun its deadline by about this much.
constexpr int kPollMicros = 500;

using Clock = std::chrono::steady_clock;

Clock::time_point After(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }
void Pause() { std::this_thread::sleep_for(std::chrono::microseconds(kPollMicros)); }

// The fields are shared with another process. This acquire load pairs with a release store on the
// other side, so ring bytes written before an index moved are visible once the new index is seen.
int32_t Load(const int32_t* field) { return __atomic_load_n(field, __ATOMIC_ACQUIRE); }
// Release order: the Data bytes written or read before this call are finished before the other
// side can see the new index.
void Store(int32_t* field, int32_t value) { __atomic_store_n(field, value, __ATOMIC_RELEASE); }
// Indices come from shared memory and may hold anything, so they are checked before they are used
// as a subscript into Data.
bool Valid(int32_t index) { return index >= 0 && index < kFifoDataSize; }

// Sets error only on failure, which lets callers tell a bad number from a wrong word count by
// whether error is still empty.
bool Number(const std::string& text, long long min, long long max, long long& out, std::string& error) {
    if (ParseNumber(text, min, max, out)) return true;
    error = "not a number in range: " + text;
    return false;
}

// Attaches an existing segment; never creates one.
void* AttachKey(int key, size_t size) {
    // Size 0 and no IPC_CREAT look the key up whatever the segment's size; the real size is
    // checked below, so that no field lies beyond the mapping.
    int id = shmget(key, 0, 0);
    if (id < 0) return nullptr;
    shmid_ds info{};
    if (shmctl(id, IPC_STAT, &info) != 0 || info.shm_segsz < size) return nullptr;
    void* at = shmat(id, nullptr, 0);
    return at == reinterpret_cast<void*>(-1) ? nullptr : at;
}

// Both keys must be set, since one ring alone is of no use here. A path that begins with "NULL"
// also marks the entry as not in use.
bool EntryUsed(const DeviceInfoInShareMem& e) {
    return e.DeviceD2AKey != 0 && e.DeviceA2DKey != 0 && std::strncmp(e.DevicePath, "NULL", 4) != 0;
}

// The length of the packet that starts the bytes, 0 while it cannot be told yet.
size_t PacketLength(const Bytes& bytes) {
    // The second byte decides the length, so one byte is not enough. A second byte of 0x03 gives 3
    // + 2 = 5 bytes in all; 0x81 has bit 7 set and gives the fixed point packet size.
    if (bytes.size() < 2) return 0;
    if (bytes[1] & 0x80) return kPointPacketSize;
    return static_cast<size_t>(bytes[1]) + 2;
}

}  // namespace

void RingClient::AddCommands(Script& script) {
    script.Add("attach", [this](const Words& w, std::string& e) { return Attach(w, e); });
    script.Add("send", [this](const Words& w, std::string& e) {
        Bytes bytes;
        if (w.size() != 2 || !ParseHex(w[1], bytes)) {
            e = "usage: send HEX";
            return false;
        }
        return Send(bytes, e);
    });
    script.Add("expect", [this](const Words& w, std::string& e) { return Expect(w, 1, e); });
    script.Add("request", [this](const Words& w, std::string& e) {
        Bytes bytes;
        if (w.size() < 3 || !ParseHex(w[1], bytes)) {
            e = "usage: request HEX EXPECTED [MS]";
            return false;
        }
        // Nothing is drained first: a packet left unread from before the send is the one Expect
        // compares. If the send fails, nothing is awaited.
        return Send(bytes, e) && Expect(w, 2, e);
    });
    script.Add("read", [this](const Words& w, std::string& e) {
        long long ms = kDefaultWaitMs;
        if (w.size() > 1 && !Number(w[1], 0, 600000, ms, e)) return false;
        Bytes packet;
        // The packet itself is dropped; ReadPacket has already logged it, which is the purpose of
        // the command.
        return ReadPacket(static_cast<int>(ms), packet, e);
    });
    script.Add("drain", [this](const Words&, std::string& e) {
        if (!Attached(e)) return false;
        // Bytes already taken out of the ring are unread too. Left here, half a packet would be
        // joined to later bytes and spoil the framing.
        m_Pending.clear();
        int32_t write = Load(&m_D2A->WriteIndex);
        if (Valid(write)) Store(&m_D2A->ReadIndex, write);
        return true;
    });
    script.Add("poke", [this](const Words& w, std::string& e) { return Poke(w, e); });
    script.Add("resync", [this](const Words&, std::string& e) { return Resync(e); });
    script.Add("wait-taken", [this](const Words& w, std::string& e) {
        long long ms = kDefaultWaitMs;
        if (w.size() > 1 && !Number(w[1], 0, 600000, ms, e)) return false;
        return WaitTaken(static_cast<int>(ms), e);
    });
    script.Add("until", [this](const Words& w, std::string& e) {
        Bytes want, got;
        long long ms = kDefaultWaitMs;
        if (w.size() < 2 || !ParseHex(w[1], want) || (w.size() > 2 && !Number(w[2], 0, 600000, ms, e))) {
            if (e.empty()) e = "usage: until HEX [MS]";
            return false;
        }
        // One deadline covers the whole search, so a stream of other packets cannot extend the
        // wait.
        const auto deadline = After(static_cast<int>(ms));
        do {
            // Each read gets only the time that remains, clamped to 0 once the deadline has
            // passed. With 1000 ms asked and 400 used, the next read may wait 600. A wait of 0
            // still returns a packet that is already there.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (!ReadPacket(left > 0 ? static_cast<int>(left) : 0, got, e)) return false;
        } while (got != want);
        return true;
    });
    script.Add("say", [this](const Words& w, std::string&) {
        std::string text;
        for (size_t i = 1; i < w.size(); ++i) text += (i > 1 ? " " : "") + w[i];
        m_Log.Line(text);
        return true;
    });
    script.Add("detach", [this](const Words&, std::string&) {
        Detach();
        m_Log.Line("detached");
        return true;
    });
}

bool RingClient::Attached(std::string& error) const {
    if (m_D2A && m_A2D) return true;
    error = "not attached";
    return false;
}

// attach [index=N] [path=P] [wait=MS]: the entry as soon as it carries ring keys.
bool RingClient::Attach(const Words& words, std::string& error) {
    std::map<std::string, std::string> opts;
    if (!SplitKeyValues(words, 1, opts, error)) return false;
    // An index of -1 means that any entry will do.
    long long index = -1, wait = kDefaultAttachWaitMs;
    if (opts.count("index") && !Number(opts["index"], 0, kMaxManagedDevices - 1, index, error)) return false;
    if (opts.count("wait") && !Number(opts["wait"], 0, 600000, wait, error)) return false;
    // Comes after the options are checked, so a mistyped attach leaves the present rings attached.
    Detach();
    const auto deadline = After(static_cast<int>(wait));
    DeviceInfoInShareMem entry{};
    int found = -1;
    while (found < 0) {
        // Mapped afresh on each round, so a table that does not exist yet, or is replaced while we
        // wait, is still found.
        auto* table = static_cast<ManagerShareMemoryTable*>(AttachKey(kManagerShmKey, sizeof(ManagerShareMemoryTable)));
        if (table) {
            for (int i = 0; i < kMaxManagedDevices && found < 0; ++i) {
                DeviceInfoInShareMem e;
                // Works on a private copy, which outlives the shmdt below and cannot change
                // between the checks and the use of its keys.
                std::memcpy(&e, &table->DeviceInfo[i], sizeof(e));
                // Ends the path within its array, whatever the table holds, for the string
                // comparison and the log line.
                e.DevicePath[sizeof(e.DevicePath) - 1] = '\0';
                if (!EntryUsed(e) || (index >= 0 && i != index)) continue;
                if (opts.count("path") && opts["path"] != e.DevicePath) continue;
                entry = e;
                found = i;
            }
            shmdt(table);
        }
        if (found >= 0) break;
        // Tested after a scan, so wait=0 still looks at the table once.
        if (Clock::now() >= deadline) {
            error = "no controller entry with ring keys in the manager table";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_D2A = static_cast<tagPortFIFO*>(AttachKey(entry.DeviceD2AKey, kFifoSegmentSize));
    m_A2D = static_cast<tagPortFIFO*>(AttachKey(entry.DeviceA2DKey, kFifoSegmentSize));
    if (!m_D2A || !m_A2D) {
        // One of the two may have been attached; this releases it and leaves both pointers null,
        // as Attached expects.
        Detach();
        error = "cannot attach the rings of entry " + std::to_string(found);
        return false;
    }
    // Whatever an earlier front end left unread is not ours.
    int32_t write = Load(&m_D2A->WriteIndex);
    if (Valid(write)) Store(&m_D2A->ReadIndex, write);
    char line[200];
    std::snprintf(line, sizeof line, "attached entry %d path %s interface %u d2a 0x%08x a2d 0x%08x", found,
                  entry.DevicePath, entry.DevInterface, static_cast<unsigned>(entry.DeviceD2AKey),
                  static_cast<unsigned>(entry.DeviceA2DKey));
    m_Log.Line(line);
    return true;
}

// Works in any state, as null pointers are skipped: the destructor, a failed attach and a repeated
// detach all come here. Only our mapping goes; the segments themselves remain.
void RingClient::Detach() {
    if (m_D2A) shmdt(m_D2A);
    if (m_A2D) shmdt(m_A2D);
    m_D2A = m_A2D = nullptr;
    m_Pending.clear();
}

// All bytes at once, once there is room for them (a ring keeps one byte free).
bool RingClient::Send(const Bytes& bytes, std::string& error) {
    if (!Attached(error)) return false;
    // A ring of N bytes takes at most N - 1, so a longer request could never find room and is
    // refused without waiting.
    if (bytes.size() >= static_cast<size_t>(kFifoDataSize)) {
        error = "more bytes than a ring holds";
        return false;
    }
    const auto deadline = After(kDefaultWaitMs);
    for (;;) {
        int32_t read = Load(&m_A2D->ReadIndex), write = Load(&m_A2D->WriteIndex);
        if (!Valid(read) || !Valid(write)) {
            error = "application-to-daemon ring indices out of range";
            return false;
        }
        // Free bytes, less the one that keeps a full ring distinct from an empty one. Equal
        // indices give N - 1; read 5 and write 3 give 1; read 3 and write 5 give N - 3. Adding N
        // keeps the left side of the modulo from going negative.
        int room = (read - write - 1 + kFifoDataSize) % kFifoDataSize;
        if (room >= static_cast<int>(bytes.size())) {
            for (uint8_t b : bytes) {
                m_A2D->Data[write] = b;
                write = (write + 1) % kFifoDataSize;
            }
            // Published once, after the last byte, so the reader never sees part of the request.
            Store(&m_A2D->WriteIndex, write);
            return true;
        }
        if (Clock::now() >= deadline) {
            error = "no room in the application-to-daemon ring";
            return false;
        }
        Pause();
    }
}

void RingClient::TakeAvailable() {
    int32_t read = Load(&m_D2A->ReadIndex), write = Load(&m_D2A->WriteIndex);
    // Bad indices count as nothing to read, so ReadPacket ends in its time-out rather than with an
    // error of its own.
    if (!Valid(read) || !Valid(write)) return;
    while (read != write) {
        m_Pending.push_back(m_D2A->Data[read]);
        read = (read + 1) % kFifoDataSize;
    }
    // Moved only after the copy, because it gives the space back to the writer, which may
    // overwrite it at once.
    Store(&m_D2A->ReadIndex, read);
}

bool RingClient::ReadPacket(int ms, Bytes& packet, std::string& error) {
    if (!Attached(error)) return false;
    const auto deadline = After(ms);
    for (;;) {
        // Runs before the deadline test, so bytes that are already in the ring count even when ms
        // is 0.
        TakeAvailable();
        size_t length = PacketLength(m_Pending);
        // A packet may arrive in pieces, or several at once. With a length of 3 and 4 bytes
        // pending, the fourth stays for the next call; after a time-out the incomplete bytes stay
        // as well.
        if (length > 0 && m_Pending.size() >= length) {
            packet.assign(m_Pending.begin(), m_Pending.begin() + static_cast<long>(length));
            m_Pending.erase(m_Pending.begin(), m_Pending.begin() + static_cast<long>(length));
            m_Log.Line("packet " + ToHex(packet));
            return true;
        }
        if (Clock::now() >= deadline) {
            error = "no whole packet within " + std::to_string(ms) + " ms; have " + ToHex(m_Pending);
            return false;
        }
        Pause();
    }
}

// expect HEX [MS]: the next packet is exactly HEX.
bool RingClient::Expect(const Words& words, size_t first, std::string& error) {
    Bytes want, got;
    long long ms = kDefaultWaitMs;
    if (words.size() <= first || !ParseHex(words[first], want) ||
        (words.size() > first + 1 && !Number(words[first + 1], 0, 600000, ms, error))) {
        if (error.empty()) error = "usage: expect HEX [MS]";
        return false;
    }
    if (!ReadPacket(static_cast<int>(ms), got, error)) return false;
    if (got == want) return true;
    error = "expected " + ToHex(want) + ", got " + ToHex(got);
    return false;
}

// poke a2d|d2a read|write|size VALUE: a header field set to anything, as a hostile front end may.
bool RingClient::Poke(const Words& words, std::string& error) {
    if (!Attached(error)) return false;
    long long value = 0;
    if (words.size() != 4 || (words[1] != "a2d" && words[1] != "d2a") ||
        !Number(words[3], INT32_MIN, INT32_MAX, value, error)) {
        if (error.empty()) error = "usage: poke a2d|d2a read|write|size VALUE";
        return false;
    }
    tagPortFIFO* ring = words[1] == "a2d" ? m_A2D : m_D2A;
    int32_t* field = words[2] == "read"    ? &ring->ReadIndex
                     : words[2] == "write" ? &ring->WriteIndex
                     : words[2] == "size"  ? &ring->Size
                                           : nullptr;
    if (!field) {
        error = "no such field: " + words[2];
        return false;
    }
    Store(field, static_cast<int32_t>(value));
    return true;
}

// After a hostile spell: our indices back in line with the daemon's published ones.
bool RingClient::Resync(std::string& error) {
    if (!Attached(error)) return false;
    // Each side moves only the index it owns: write on the ring we fill, read on the ring we
    // empty. Both rings then look empty, and bytes not yet taken in either direction are given up.
    Store(&m_A2D->WriteIndex, Load(&m_A2D->ReadIndex));
    Store(&m_D2A->ReadIndex, Load(&m_D2A->WriteIndex));
    m_Pending.clear();
    return true;
}

// Until the daemon has taken everything we wrote.
bool RingClient::WaitTaken(int ms, std::string& error) {
    if (!Attached(error)) return false;
    const auto deadline = After(ms);
    // Equal indices mean an empty ring. A full one cannot look the same, because Send leaves one
    // byte free.
    while (Load(&m_A2D->ReadIndex) != Load(&m_A2D->WriteIndex)) {
        if (Clock::now() >= deadline) {
            error = "the daemon did not take the bytes within " + std::to_string(ms) + " ms";
            return false;
        }
        Pause();
    }
    return true;
}
