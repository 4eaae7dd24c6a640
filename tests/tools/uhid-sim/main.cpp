// uhid-sim: a simulated USB touch controller on /dev/uhid, driven by a command script.
#include <cstdio>
#include <string>

#include "LineLog.h"
#include "Script.h"
#include "ScriptTool.h"
#include "UsbController.h"

namespace {
// Printed to standard output for help and to standard error for bad usage. It describes the
// commands that AddCommands registers, together with their keys and limits, so a change to either
// has to be made in both.
const char kUsage[] =
    "usage: uhid-sim [--log FILE] [SCRIPT]\n"
    "Simulates a USB HID controller through /dev/uhid (root). Reads commands from SCRIPT or\n"
    "standard input, one a line ('#' comments, \"quotes\" keep blanks):\n"
    "  create vendor=N product=N [version=N] [country=N] [bus=N] name=TEXT phys=TEXT\n"
    "         [uniq=TEXT] rdesc=HEX    plug in (bus USB by default); waits for the node and\n"
    "                                  logs 'started hidrawN'\n"
    "  input HEX                       send an input report (the kernel drops one shorter\n"
    "                                  than its report in the descriptor)\n"
    "  on HEXPREFIX reply [HEX...]     when an output report begins with HEXPREFIX, send\n"
    "                                  these input reports (newest rule first; none: silent)\n"
    "  feature ID HEX                  answer GET_REPORT for report ID with HEX (ID byte first)\n"
    "  controller [type=T] [model=T] [version=T] [iap=HEX2] [eeprom=HEX] [rclk=HEX2]\n"
    "         [split=0|1] [silent=CHARS] [size=N]\n"
    "                                  answer the daemon's commands (after the 'on' rules):\n"
    "                                  texts split over reports, EEPROM words (63 given: the\n"
    "                                  sum word is added), IAP and right-click replies\n"
    "  refuse-write WORD COUNT         the next COUNT EEPROM writes of WORD change nothing\n"
    "                                  and get no answer\n"
    "  wait-output [HEXPREFIX|* [MS]]  wait for an output report (default 5000 ms)\n"
    "  sleep MS | destroy | quit       destroy unplugs and logs 'destroyed hidrawN'\n"
    "Numbers are decimal or 0x hex. Log lines (standard output or FILE, flushed): started,\n"
    "destroyed, start, stop, open, close, 'output HEX', 'get-report ID [unanswered]',\n"
    "'set-report ID HEX'. After the script it serves until SIGINT/SIGTERM, then unplugs.\n"
    "Exit status: 0, 1 when a command failed, 2 on bad usage.\n";
}

int main(int argc, char** argv) {
    ScriptToolIo io;
    // Arguments are handled from left to right, so help wins only over what comes after it: a bad
    // argument before -h still ends with status 2.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!TakeScriptToolArg(argc, argv, i, io)) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // Declared before the controller because the controller keeps a reference to it. Locals are
    // destroyed in reverse order, so the device thread has been joined before the log goes away.
    LineLog log;
    if (!OpenScriptToolIo("uhid-sim", io, log)) return 1;
    UsbController controller(log);
    std::string error;
    // Opened before any command runs, so a missing or forbidden /dev/uhid ends the program with
    // status 1 and no part of the script carried out.
    if (!controller.Open(error)) {
        std::fprintf(stderr, "uhid-sim: %s\n", error.c_str());
        return 1;
    }
    // Comes after the controller for the same reason of lifetime: its handlers point into the
    // controller.
    Script script;
    controller.AddCommands(script);
    int status = RunThenServe(script, io);
    // Unplugs while the log and the request thread still work, so the removal can be waited for
    // and logged. The status of the script is returned whatever happens here.
    controller.Shutdown();
    return status;
}
