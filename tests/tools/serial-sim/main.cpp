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
    "usage: serial-sim [--baud N] [--link PATH] [--log FILE] [SCRIPT]\n"
    "Simulates a serial controller on a pty and logs 'started /dev/pts/N'. --link makes PATH\n"
    "(e.g. /dev/ttyS3) a symlink to the pty (an existing symlink is replaced; removed at the\n"
    "end). Frames from the host (0x0A, length N, N bytes, 64 at most) are answered by the rules\n"
    "only while the line is set to --baud N (default: any rate). Commands from SCRIPT or\n"
    "standard input, one a line:\n"
    "  on HEXPREFIX reply [HEX...]    when a frame begins with HEXPREFIX send these bytes\n"
    "  send HEX                       send bytes now, at any rate\n"
    "  wait-input [HEXPREFIX|* [MS]]  wait for a frame (default 5000 ms)\n"
    "  sleep MS | quit\n"
    "Log lines (standard output or FILE, flushed): 'received HEX' for every read, 'sent HEX',\n"
    "'unanswered at baud N'. After the script it serves until SIGINT/SIGTERM.\n"
    "Exit status: 0, 1 when a command failed, 2 on bad usage.\n";
}

int main(int argc, char** argv) {
    ScriptToolIo io;
    std::string linkPath;
    long long baud = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--link" && i + 1 < argc) {
            linkPath = argv[++i];
        } else if (arg == "--baud" && i + 1 < argc && ParseNumber(argv[i + 1], 1, 4000000, baud)) {
            ++i;
        } else if (!TakeScriptToolArg(argc, argv, i, io)) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    LineLog log;
    if (!OpenScriptToolIo("serial-sim", io, log)) return 1;
    PtyPort port;
    std::string error;
    if (!port.Open(error) || (!linkPath.empty() && !port.Link(linkPath, error))) {
        std::fprintf(stderr, "serial-sim: %s\n", error.c_str());
        return 1;
    }
    SerialController controller(log, port, static_cast<long>(baud));
    controller.Start();
    log.Line("started " + port.SlavePath());
    Script script;
    controller.AddCommands(script);
    return RunThenServe(script, io);
}
