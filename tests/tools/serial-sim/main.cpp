// serial-sim: a simulated serial touch controller on a pty, driven by a command script.
#include <cstdio>
#include <string>

#include "Hex.h"
#include "LineLog.h"
#include "PtyPort.h"
#include "Script.h"
#include "ScriptTool.h"
#include "SerialController.h"

namespace {
const char kUsage[] =
    "usage: serial-sim [--baud N] [--link PATH] [--mode MODE] [--log FILE] [SCRIPT]\n"
    "Simulates a serial controller on a pty and logs 'started /dev/pts/N'. --link makes PATH\n"
    "(e.g. /dev/ttyS3) a symlink to the pty (an existing symlink is replaced; removed at the\n"
    "end). Frames from the host (0x0A, length N, N bytes, 64 at most) are answered by the rules\n"
    "only while the line is set to --baud N (default: any rate): by the rules, else by the\n"
    "MODE: rules (default: only the rules), firmware (challenge, IAP query as firmware,\n"
    "loopback, text queries, EEPROM words), boot (IAP query as boot firmware, loopback),\n"
    "silent (nothing), garbage (nothing; streams bytes without a frame header). Commands from\n"
    "SCRIPT or standard input, one a line:\n"
    "  on HEXPREFIX reply [HEX...]    when a frame begins with HEXPREFIX send these bytes\n"
    "  mode MODE                      change the mode\n"
    "  touch 0|1 X Y [ID]             send a touch frame (6 bytes with ID but at 9600 baud)\n"
    "  send HEX                       send bytes now, at any rate\n"
    "  wait-input [HEXPREFIX|* [MS]]  wait for a frame (default 5000 ms)\n"
    "  sleep MS | quit\n"
    "Log lines (standard output or FILE, flushed): 'received HEX' for every read, 'sent HEX',\n"
    "'frame HEX' for every frame, 'unanswered at baud N', 'mode MODE'. After the script it\n"
    "serves until SIGINT/SIGTERM.\n"
    "Exit status: 0, 1 when a command failed, 2 on bad usage.\n";
}

int main(int argc, char** argv) {
    ScriptToolIo io;
    std::string linkPath;
    // 0 means any rate. --baud accepts 1 to 4000000, so leaving the option out is the way to get
    // it.
    long long baud = 0;
    std::string mode = "rules";
    // An option whose value is missing, or a rate that is out of range, fails its own test and
    // falls through to TakeScriptToolArg. What that refuses as well ends in the usage text and
    // status 2.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--link" && i + 1 < argc) {
            linkPath = argv[++i];
        } else if (arg == "--mode" && i + 1 < argc) {
            mode = argv[++i];
        } else if (arg == "--baud" && i + 1 < argc && ParseNumber(argv[i + 1], 1, 4000000, baud)) {
            ++i;
        } else if (!TakeScriptToolArg(argc, argv, i, io)) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // Log and port are declared before the controller, which keeps references to both. Locals are
    // destroyed in reverse order, so the controller goes first and its references stay valid to
    // its end.
    LineLog log;
    if (!OpenScriptToolIo("serial-sim", io, log)) return 1;
    PtyPort port;
    std::string error;
    // Link is tried only after Open succeeded and when a path was given. Both report through the
    // same error text.
    if (!port.Open(error) || (!linkPath.empty() && !port.Link(linkPath, error))) {
        std::fprintf(stderr, "serial-sim: %s\n", error.c_str());
        return 1;
    }
    SerialController controller(log, port, static_cast<long>(baud));
    // Set before Start, so that the first frame received already meets the mode asked for. A bad
    // name counts as bad usage, hence status 2, though the pty is open by now.
    if (!controller.Model().SetMode(mode, error)) {
        std::fprintf(stderr, "serial-sim: %s\n", error.c_str());
        return 2;
    }
    controller.Start();
    // Logged after Start, so whoever waits for this line to learn the pty's path finds the
    // receiving thread launched.
    log.Line("started " + port.SlavePath());
    Script script;
    controller.AddCommands(script);
    return RunThenServe(script, io);
}
