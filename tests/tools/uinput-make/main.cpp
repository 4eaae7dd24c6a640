// uinput-make: makes a virtual input device through /dev/uinput from a description on the
// command line and writes events to it from a script.
#include <dirent.h>
#include <fcntl.h>
#include <linux/uinput.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "EventNames.h"
#include "Hex.h"
#include "LineLog.h"
#include "Script.h"
#include "ScriptTool.h"
#include "Stop.h"

namespace {
const char kUsage[] =
    "usage: uinput-make --name NAME [--bus N] [--vendor N] [--product N] [--version N]\n"
    "                   [--key CODE]... [--rel CODE]... [--msc CODE]... [--led CODE]...\n"
    "                   [--snd CODE]... [--abs CODE:MIN:MAX[:FUZZ[:FLAT[:RES]]]]...\n"
    "                   [--prop PROP]... [--log FILE] [SCRIPT]\n"
    "Makes the input device (root), logs 'started eventN' once /dev/input/eventN exists, then\n"
    "runs commands from SCRIPT or standard input, one a line:\n"
    "  event TYPE CODE VALUE     (names such as EV_ABS ABS_X, or numbers)\n"
    "  syn                       (EV_SYN SYN_REPORT 0)\n"
    "  sleep MS | destroy | quit\n"
    "Events the kernel sends to the device (LEDs, tones) are logged as 'received TYPE CODE VALUE'.\n"
    "After the script it stays until SIGINT/SIGTERM. Exit status: 0, 1 on a failed command or\n"
    "device, 2 on bad usage.\n";

// Everything the command line says about the device, gathered before /dev/uinput is opened. An
// axis has an entry in both axes and codes, so its type and code bits are set by the same loop as
// those of keys and LEDs.
struct Description {
    uinput_setup setup{};
    std::vector<std::pair<int, int>> codes;  // type, code
    std::vector<uinput_abs_setup> axes;
    std::vector<int> props;
};

// Tries the text as a name of the given type first, then as a number from 0 to the highest code of
// that type. The code is negative when both fail, and the result is read from that.
bool ParseCode(int type, const std::string& text, int& code) {
    code = evnames::CodeFromName(type, text);
    long long number = 0;
    if (code < 0 && ParseNumber(text, 0, evnames::CodeMax(type), number)) code = static_cast<int>(number);
    return code >= 0;
}

// Splits CODE:MIN:MAX[:FUZZ[:FLAT[:RES]]] at the colons. "ABS_X:0:255:2" gives four parts, so v
// becomes {0, 255, 2, 0, 0}: fuzz is 2, flat and resolution stay 0. The axis is written only after
// every part has parsed.
bool ParseAxis(const std::string& text, uinput_abs_setup& axis) {
    std::vector<std::string> parts;
    size_t start = 0, colon;
    while ((colon = text.find(':', start)) != std::string::npos) {
        parts.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
    // The last part has no colon after it, so the loop leaves it over. A text without colons
    // becomes a single part and fails the count below.
    parts.push_back(text.substr(start));
    int code = 0;
    if (parts.size() < 3 || parts.size() > 6 || !ParseCode(EV_ABS, parts[0], code)) return false;
    long long v[5] = {0, 0, 0, 0, 0};
    // Part 0 is the code, so part i fills v[i - 1]; the limit of six parts keeps that within the
    // five values.
    for (size_t i = 1; i < parts.size(); ++i)
        if (!ParseNumber(parts[i], INT32_MIN, INT32_MAX, v[i - 1])) return false;
    axis = uinput_abs_setup{};
    axis.code = static_cast<uint16_t>(code);
    axis.absinfo.minimum = static_cast<int32_t>(v[0]);
    axis.absinfo.maximum = static_cast<int32_t>(v[1]);
    axis.absinfo.fuzz = static_cast<int32_t>(v[2]);
    axis.absinfo.flat = static_cast<int32_t>(v[3]);
    axis.absinfo.resolution = static_cast<int32_t>(v[4]);
    return true;
}

// Owns the uinput descriptor, the wake pipe and the thread that logs what the kernel sends. An
// m_Fd of -1 means there is no device, before Create as well as after Destroy.
class VirtualDevice {
public:
    explicit VirtualDevice(LineLog& log) : m_Log(log) {}
    ~VirtualDevice() { Destroy(); }

    // The bits, axes and setup have to be in place before UI_DEV_CREATE, which fixes what the
    // device can do. When a step after the open fails, the descriptor stays open and the
    // destructor's Destroy closes it.
    bool Create(const Description& d, std::string& error) {
        if (pipe2(m_Wake, O_CLOEXEC) != 0) return Fail("pipe", error);
        m_Fd = open("/dev/uinput", O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (m_Fd < 0) return Fail("open /dev/uinput", error);
        for (auto [type, code] : d.codes) {
            if (ioctl(m_Fd, UI_SET_EVBIT, type) < 0) return Fail("UI_SET_EVBIT", error);
            // Only EV_ABS is left for the last branch, since TakeOption puts no other type into
            // codes.
            unsigned long request = type == EV_KEY   ? UI_SET_KEYBIT
                                    : type == EV_REL ? UI_SET_RELBIT
                                    : type == EV_MSC ? UI_SET_MSCBIT
                                    : type == EV_LED ? UI_SET_LEDBIT
                                    : type == EV_SND ? UI_SET_SNDBIT
                                                     : UI_SET_ABSBIT;
            if (ioctl(m_Fd, request, code) < 0) return Fail("setting a code bit", error);
        }
        for (int prop : d.props)
            if (ioctl(m_Fd, UI_SET_PROPBIT, prop) < 0) return Fail("UI_SET_PROPBIT", error);
        for (const uinput_abs_setup& axis : d.axes)
            if (ioctl(m_Fd, UI_ABS_SETUP, &axis) < 0) return Fail("UI_ABS_SETUP", error);
        if (ioctl(m_Fd, UI_DEV_SETUP, &d.setup) < 0) return Fail("UI_DEV_SETUP", error);
        if (ioctl(m_Fd, UI_DEV_CREATE) < 0) return Fail("UI_DEV_CREATE", error);
        std::string node;
        // "started" is logged only after the node exists, so whoever waits for that line can open
        // the node at once.
        if (!WaitNode(node)) {
            error = "no event node appeared";
            return false;
        }
        m_Log.Line("started " + node);
        // Started as the last step; after an earlier failure m_Reader is not joinable, which
        // Destroy checks.
        m_Reader = std::thread([this] { Receive(); });
        return true;
    }

    // Succeeds only if the whole event was taken. After Destroy the descriptor is -1, so nothing
    // is written and the command fails.
    bool Write(int type, int code, int value, std::string& error) {
        input_event ev{};
        ev.type = static_cast<uint16_t>(type);
        ev.code = static_cast<uint16_t>(code);
        ev.value = value;
        if (m_Fd >= 0 && write(m_Fd, &ev, sizeof ev) == static_cast<ssize_t>(sizeof ev)) return true;
        return Fail("writing an event", error);
    }

    // Can be called repeatedly: by the "destroy" command, at the end of main and by the
    // destructor. After the first call m_Fd is -1, so later ones return at once and log nothing.
    void Destroy() {
        if (m_Fd < 0) return;
        char byte = 1;
        // The byte wakes the reader from a poll that has no timeout. The join comes before the
        // close because Receive still uses m_Fd in poll and read.
        if (write(m_Wake[1], &byte, 1) == 1 && m_Reader.joinable()) m_Reader.join();
        ioctl(m_Fd, UI_DEV_DESTROY);
        close(m_Fd);
        m_Fd = -1;
        m_Log.Line("destroyed");
    }

private:
    // Reads errno, so it belongs directly after the failed call. It returns false so that callers
    // can pass its result on.
    static bool Fail(const char* what, std::string& error) {
        error = std::string(what) + ": " + std::strerror(errno);
        return false;
    }

    // Asks the kernel for the device's sysfs name, say "input7", then looks in that directory for
    // an "eventN" entry whose /dev/input node exists as well. Gives up after 500 tries or on a
    // stop request.
    bool WaitNode(std::string& node) {
        char sysname[64] = {};
        // The length passed is one less than the buffer, so the last byte stays zero and the name
        // is terminated.
        if (ioctl(m_Fd, UI_GET_SYSNAME(sizeof sysname - 1), sysname) < 0) return false;
        std::string dir = std::string("/sys/devices/virtual/input/") + sysname;
        for (int tries = 0; tries < 500 && !stop::Requested(); ++tries) {
            if (DIR* d = opendir(dir.c_str())) {
                while (dirent* entry = readdir(d)) {
                    // The sysfs directory holds other entries too, and its event entry can appear
                    // before the node in /dev/input does, hence both tests.
                    if (std::strncmp(entry->d_name, "event", 5) == 0 &&
                        access(("/dev/input/" + std::string(entry->d_name)).c_str(), F_OK) == 0)
                        node = entry->d_name;
                }
                closedir(d);
            }
            if (!node.empty()) return true;
            stop::Sleep(10);
        }
        return false;
    }

    // Waits on the device, the stop descriptor and the wake pipe together, so that either a stop
    // or Destroy ends it while no events come.
    void Receive() {
        while (!stop::Requested()) {
            struct pollfd fds[3] = {{m_Fd, POLLIN, 0}, {stop::Fd(), POLLIN, 0}, {m_Wake[0], POLLIN, 0}};
            // An interrupted poll leaves all revents at 0. The loop then goes on to the read,
            // which does not block because of O_NONBLOCK, and comes round again.
            if (poll(fds, 3, -1) < 0 && errno != EINTR) return;
            // Tested before the device is read: once a stop or a wake is seen, events still queued
            // are not logged.
            if (fds[1].revents || fds[2].revents) return;
            input_event ev{};
            if (read(m_Fd, &ev, sizeof ev) != static_cast<ssize_t>(sizeof ev)) continue;
            if (ev.type == EV_UINPUT) continue;  // force-feedback bookkeeping
            m_Log.Line("received " + evnames::TypeName(ev.type) + " " + evnames::CodeName(ev.type, ev.code) + " " +
                       std::to_string(ev.value));
        }
    }

    // A reference, so the log must outlive the device; main declares the log first for that
    // reason.
    LineLog& m_Log;
    int m_Fd = -1;
    int m_Wake[2] = {-1, -1};  // ends the reader before the device goes
    std::thread m_Reader;
};

bool AddCode(Description& d, int type, const std::string& text) {
    int code = 0;
    if (!ParseCode(type, text, code)) return false;
    d.codes.emplace_back(type, code);
    return true;
}
// One "--option VALUE" of the device description; false when unknown or malformed.
bool TakeOption(const std::string& option, const std::string& value, Description& d, std::string& name) {
    long long number = 0;
    // Parses a 16-bit id, so 65535 is taken and 65536 refused. A refused value leaves the field as
    // it was.
    auto id = [&](uint16_t& field) {
        if (!ParseNumber(value, 0, 0xFFFF, number)) return false;
        field = static_cast<uint16_t>(number);
        return true;
    };
    if (option == "--name")
        name = value;
    else if (option == "--bus")
        return id(d.setup.id.bustype);
    else if (option == "--vendor")
        return id(d.setup.id.vendor);
    else if (option == "--product")
        return id(d.setup.id.product);
    else if (option == "--version")
        return id(d.setup.id.version);
    else if (option == "--key")
        return AddCode(d, EV_KEY, value);
    else if (option == "--rel")
        return AddCode(d, EV_REL, value);
    else if (option == "--msc")
        return AddCode(d, EV_MSC, value);
    else if (option == "--led")
        return AddCode(d, EV_LED, value);
    else if (option == "--snd")
        return AddCode(d, EV_SND, value);
    else if (option == "--abs") {
        uinput_abs_setup axis{};
        if (!ParseAxis(value, axis)) return false;
        d.axes.push_back(axis);
        // UI_SET_EVBIT and UI_SET_ABSBIT are issued from codes, so the axis is entered there too.
        d.codes.emplace_back(EV_ABS, axis.code);
    } else if (option == "--prop") {
        int prop = evnames::PropFromName(value);
        if (prop < 0) return false;
        d.props.push_back(prop);
    } else {
        return false;
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    Description d;
    // The default, which --bus replaces.
    d.setup.id.bustype = BUS_VIRTUAL;
    ScriptToolIo io;
    std::string name;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (TakeScriptToolArg(argc, argv, i, io)) continue;
        // What is left must be an option followed by a value; an option as the last word is
        // therefore bad usage.
        if (i + 1 >= argc || !TakeOption(arg, argv[i + 1], d, name)) {
            std::fprintf(stderr, "uinput-make: bad argument '%s'\n%s", arg.c_str(), kUsage);
            return 2;
        }
        ++i;
    }
    // The limit counts the terminating zero: with a size of 80, a name of 79 bytes fits and one of
    // 80 is refused. The memcpy below relies on this when it copies size() + 1 bytes.
    if (name.empty() || name.size() >= UINPUT_MAX_NAME_SIZE) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::memcpy(d.setup.name, name.c_str(), name.size() + 1);

    LineLog log;
    if (!OpenScriptToolIo("uinput-make", io, log)) return 1;
    VirtualDevice device(log);
    std::string error;
    if (!device.Create(d, error)) {
        std::fprintf(stderr, "uinput-make: %s\n", error.c_str());
        return 1;
    }
    Script script;
    // Four words count the command itself, as in "event EV_ABS ABS_X 100". With another count type
    // stays -1, and the test below stops before it touches w[2] or w[3]. The type is settled first
    // because it decides which code names and numbers are valid.
    script.Add("event", [&](const Words& w, std::string& e) {
        int type = w.size() == 4 ? evnames::TypeFromName(w[1]) : -1;
        long long number = 0;
        if (type < 0 && w.size() == 4 && ParseNumber(w[1], 0, EV_MAX, number)) type = static_cast<int>(number);
        int code = 0;
        long long value = 0;
        if (type < 0 || !ParseCode(type, w[2], code) || !ParseNumber(w[3], INT32_MIN, INT32_MAX, value)) {
            e = "usage: event TYPE CODE VALUE";
            return false;
        }
        return device.Write(type, code, static_cast<int>(value), e);
    });
    script.Add("syn", [&](const Words&, std::string& e) { return device.Write(EV_SYN, SYN_REPORT, 0, e); });
    script.Add("destroy", [&](const Words&, std::string&) {
        device.Destroy();
        return true;
    });
    int status = RunThenServe(script, io);
    device.Destroy();
    return status;
}
