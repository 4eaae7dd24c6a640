// The front ends' request calls against the real daemon and a simulated USB controller: a
// table of calls with the result and output each must give, then the point packets of a touch
// through the registered callback while the branch value is 1.
//
// usage: client_e2e LOGFILE
// The controller is the one the job script plugs in (its texts, EEPROM image and extra reply
// rules are set there). Prints "ok NAME" or "FAIL NAME: ..." per row, and "touch now" when the
// touch may be played; exit status 0 when every row passed.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CPort.h"
#include "FrontDebug.h"
#include "Hex.h"
#include "ManagerTable.h"

namespace {

// What the job script gives the simulated controller.
const char kVersion[] = "V1.2.3.4567";
const char kModel[] = "X1";  // short enough to come in one report
const char kType[] = "PCAP3150";

constexpr int kWaitPointsMs = 20000;  // a bound for a lost packet, not a timing check

std::string Word(unsigned short word) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", word);
    return text;
}

// Bytes counting up from seed: a record whose every byte is told apart.
template <typename Record>
Record Pattern(int seed) {
    Record record;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&record);
    for (size_t i = 0; i < sizeof record; ++i) bytes[i] = static_cast<unsigned char>(seed + i);
    return record;
}

template <typename Record>
std::string PatternHex(int seed) {
    const Record record = Pattern<Record>(seed);
    return ToHex(&record, sizeof record);
}

// The controller's image as the simulator has it by default: 0x100 + 3i, then the sum word.
void ControllerImage(unsigned short* image) {
    unsigned short sum = eeprom::ChecksumSeed;
    for (int i = 0; i < eeprom::ChecksumWord; ++i) {
        image[i] = static_cast<unsigned short>(0x100 + 3 * i);
        sum = static_cast<unsigned short>(sum + image[i]);
    }
    image[eeprom::ChecksumWord] = sum;
}

struct Row {
    const char* what;
    int result;
    std::string output;  // what the call leaves in its outputs, as text
    std::function<int(CPort&, std::string&)> call;
};

// A get after a set of the same record: the stored record comes back.
template <typename Record>
Row SetRow(const char* what, int seed, int (CPort::*set)(Record*)) {
    return {what, 0, PatternHex<Record>(seed), [seed, set](CPort& p, std::string& out) {
                Record record = Pattern<Record>(seed);
                const int result = (p.*set)(&record);
                out = ToHex(&record, sizeof record);
                return result;
            }};
}

template <typename Record>
Row GetRow(const char* what, int seed, int (CPort::*get)(Record*)) {
    return {what, 0, PatternHex<Record>(seed), [get](CPort& p, std::string& out) {
                Record record;
                std::memset(&record, 0xEE, sizeof record);
                const int result = (p.*get)(&record);
                out = ToHex(&record, sizeof record);
                return result;
            }};
}

Row TextRow(const char* what, const char* text, int (CPort::*get)(char*, int)) {
    return {what, static_cast<int>(std::strlen(text)), text, [get](CPort& p, std::string& out) {
                char buffer[64];
                std::memset(buffer, 'z', sizeof buffer);
                const int result = (p.*get)(buffer, sizeof buffer);
                out.assign(buffer, strnlen(buffer, sizeof buffer));
                return result;
            }};
}

std::string DaemonImageWith(unsigned short word5, unsigned short word63) {
    unsigned short image[kEEPROMWords] = {};
    image[5] = word5;
    image[eeprom::ChecksumWord] = word63;
    return ToHex(image, sizeof image);
}

int ReadDaemonImage(CPort& p, std::string& out) {
    unsigned short image[kEEPROMWords];
    std::memset(image, 0xAA, sizeof image);
    const int result = p.GetDaemonEEPROM(image);
    out = ToHex(image, sizeof image);
    return result;
}

std::string ControllerImageHex() {
    unsigned short image[kEEPROMWords];
    ControllerImage(image);
    return ToHex(image, sizeof image);
}

// Controller commands (passed through by the daemon) and daemon commands.
std::vector<Row> RequestRows() {
    return {
        {"loopback", 0, "", [](CPort& p, std::string&) { return p.SetLoopback(); }},
        TextRow("fw_version", kVersion, &CPort::GetFWVersion),
        TextRow("type_name", kType, &CPort::GetTypeName),
        {"eeprom_word", 0, Word(0x100 + 3 * 5),
         [](CPort& p, std::string& out) {
             unsigned short word = 0;
             const int result = p.GetEEPROMData(5, &word);
             out = Word(word);
             return result;
         }},
        {"set_eeprom_word", 0, "", [](CPort& p, std::string&) { return p.SetEEPROMData(5, 0x1234); }},
        {"format", 0, "", [](CPort& p, std::string&) { return p.SetFormat(2); }},
        {"filter", 0, "", [](CPort& p, std::string&) { return p.SetSCAPFilter(1); }},
        // Word 63 is compared with the sum, never stored.
        {"controller_image", 0, ControllerImageHex().substr(0, 4 * eeprom::ChecksumWord),
         [](CPort& p, std::string& out) {
             unsigned short image[kEEPROMWords];
             std::memset(image, 0xBB, sizeof image);
             const int result = p.GetEEPROM(image);
             out = ToHex(image, 2 * eeprom::ChecksumWord);
             return result;
         }},
        {"set_controller_image", 0, "",
         [](CPort& p, std::string&) {
             unsigned short image[kEEPROMWords];
             ControllerImage(image);
             return p.SetEEPROM(image);
         }},
        TextRow("daemon_fw_version", kVersion, &CPort::GetDaemonFWVersion),
        TextRow("daemon_model_name", kModel, &CPort::GetDaemonModelName),
        TextRow("daemon_type_name", kType, &CPort::GetDaemonTypeName),
        {"screen", 0, "", [](CPort& p, std::string&) { return p.GetScreenNo(); }},
        {"sync_module", 0, "", [](CPort& p, std::string&) { return p.SyncModuleData(); }},
        {"sync_ini", 0, "", [](CPort& p, std::string&) { return p.SyncINIData(); }},
        {"mouse_mode", 0, "4",
         [](CPort& p, std::string& out) {
             int mode = 0x0304;  // only the low byte is kept
             int result = p.SetMouseMode(&mode);
             mode = -1;
             if (result == 0) result = p.GetMouseMode(&mode);
             out = std::to_string(mode);
             return result;
         }},
        SetRow<tagCalInfo>("set_cal", 0x10, &CPort::SetCalInfo),
        GetRow<tagCalInfo>("get_cal", 0x10, &CPort::GetCalInfo),
        SetRow<tagLinzInfo>("set_linz", 0x20, &CPort::SetLinzInfo),
        GetRow<tagLinzInfo>("get_linz", 0x20, &CPort::GetLinzInfo),
        SetRow<tagEdgeInfo>("set_edge", 0x30, &CPort::SetEdgeInfo),
        GetRow<tagEdgeInfo>("get_edge", 0x30, &CPort::GetEdgeInfo),
        SetRow<tagRightClick>("set_click", 0x40, &CPort::SetClickInfo),
        GetRow<tagRightClick>("get_click", 0x40, &CPort::GetClickInfo),
        SetRow<tagHoldInfo>("set_hold", 0x50, &CPort::SetHoldInfo),
        GetRow<tagHoldInfo>("get_hold", 0x50, &CPort::GetHoldInfo),
        SetRow<tagrectinfo>("set_rect", 0x60, &CPort::SetRectInfo),
        GetRow<tagrectinfo>("get_rect", 0x60, &CPort::GetRectInfo),
        SetRow<tagBeepInfo>("set_beep", 0x70, &CPort::SetBeepInfo),
        GetRow<tagBeepInfo>("get_beep", 0x70, &CPort::GetBeepInfo),
        // The daemon's copy of the image: read from the controller at its set-up, then all
        // zeros (sent with the seed as sum word), then a block with a wrong sum word.
        {"daemon_image", 0, ControllerImageHex(), ReadDaemonImage},
        {"set_daemon_image", 0, DaemonImageWith(0, eeprom::ChecksumSeed),
         [](CPort& p, std::string& out) {
             unsigned short image[kEEPROMWords] = {};
             const int result = p.SetDaemonEEPROM(image);
             out = ToHex(image, sizeof image);
             return result;
         }},
        {"daemon_image_back", 0, DaemonImageWith(0, eeprom::ChecksumSeed), ReadDaemonImage},
        {"daemon_block", 0, "",
         [](CPort& p, std::string&) {
             unsigned short block[kEEPROMBlockWords] = {};
             block[5] = 7;
             return p.SetDaemonEEPROMData(0, block);
         }},
        {"daemon_image_bad_sum", -1, DaemonImageWith(7, eeprom::ChecksumSeed), ReadDaemonImage},
        {"daemon_block_words", 0, "000000000000000000000700",
         [](CPort& p, std::string& out) {
             unsigned short block[kEEPROMBlockWords];
             std::memset(block, 0xCC, sizeof block);
             const int result = p.GetDaemonEEPROMData(0, block);
             out = ToHex(block, 12);
             return result;
         }},
        // A text of up to three characters comes as one assembled reply with a length byte of at
        // most 4; it must not be taken for the first piece of a long text, nor spoil the next reply.
        TextRow("model_name", kModel, &CPort::GetModelName),
        {"after_model_name", 0, "", [](CPort& p, std::string&) { return p.GetScreenNo(); }},
    };
}

int RunRows(CPort& port, const std::vector<Row>& rows) {
    int failed = 0;
    for (const Row& row : rows) {
        std::string output;
        const int result = row.call(port, output);
        const bool passed = result == row.result && output == row.output;
        if (passed) {
            std::printf("ok %s\n", row.what);
        } else {
            std::printf("FAIL %s: result %d (want %d) output '%s' (want '%s')\n", row.what, result, row.result,
                        output.c_str(), row.output.c_str());
            ++failed;
        }
        std::fflush(stdout);
    }
    return failed;
}

struct Points {
    std::atomic<int> count{0};
    unsigned char packet[2][kPointPacketSize];
};

int OnPoint(void* user, unsigned char* packet) {
    Points* points = static_cast<Points*>(user);
    const int n = points->count.load();
    if (n < 2) std::memcpy(points->packet[n], packet, kPointPacketSize);
    points->count = n + 1;
    return 0;
}

// Branch value 1: the raw touch (x 2000, y 500 as the daemon decodes it) comes as a point
// packet with twice the coordinates, first touching, then lifted.
int RunTouch(CPort& port) {
    unsigned long branch = 1;
    if (port.SetBranchInfo(&branch) != 0 || branch != 1) {
        std::printf("FAIL branch: SetBranchInfo(1) was not confirmed\n");
        return 1;
    }
    branch = 0;
    if (port.GetBranchInfo(&branch) != 0 || branch != 1) {
        std::printf("FAIL branch: GetBranchInfo gives %lu\n", branch);
        return 1;
    }
    Points points;
    port.RegisterHookCallBack(&points, OnPoint);
    std::printf("touch now\n");
    std::fflush(stdout);
    for (int waited = 0; points.count.load() < 2 && waited < kWaitPointsMs; waited += 5) BusyWait(5);
    port.UnRegisterHookCallBack();
    const std::string want[2] = {"0381a00fe803", "0380a00fe803"};
    int failed = 0;
    if (points.count.load() != 2) {
        std::printf("FAIL points: %d packets, want 2\n", points.count.load());
        return 1;
    }
    for (int i = 0; i < 2; ++i) {
        const std::string got = ToHex(points.packet[i], kPointPacketSize);
        if (got != want[i]) {
            std::printf("FAIL point %d: %s (want %s)\n", i, got.c_str(), want[i].c_str());
            ++failed;
        }
    }
    // The packets woke no request: the next reply is the next request's own.
    if (port.GetScreenNo() != 0) {
        std::printf("FAIL points: the request after them failed\n");
        ++failed;
    }
    branch = 0;
    if (port.SetBranchInfo(&branch) != 0) ++failed;
    if (failed == 0) std::printf("ok points\n");
    return failed;
}

int OpenFirstController(CPort** port) {
    int shmId = -1;
    ManagerShareMemoryTable* table = AttachManagerTable(&shmId);
    if (!table) {
        std::printf("FAIL table: cannot attach the manager table\n");
        return 1;
    }
    const int running = IsDaemonRunning(table->DaemonPID, table->CheckWord);
    DeviceInfoInShareMem entries[kMaxManagedDevices];
    const int count = CopyUsedDeviceEntries(table, entries, nullptr, kMaxManagedDevices);
    DetachManagerTable(table);
    if (!running || count != 1) {
        std::printf("FAIL table: daemon running %d, %d controllers\n", running, count);
        return 1;
    }
    *port = new CPort(entries[0]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: client_e2e LOGFILE\n");
        return 2;
    }
    std::snprintf(LogPath, sizeof LogPath, "%s", argv[1]);
    ShowDebugPosition = 0;
    DbgLevel = DBG_THREAD | DBG_COMMAND;
    GetKernelVersion();
    GetUSBBytesShift();
    CPort* port = nullptr;
    if (OpenFirstController(&port) != 0) return 1;
    int failed = RunRows(*port, RequestRows());
    failed += RunTouch(*port);
    delete port;
    std::printf("%s\n", failed == 0 ? "PASS client_e2e" : "FAIL client_e2e");
    return failed == 0 ? 0 : 1;
}
