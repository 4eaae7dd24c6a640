// ring-client: a front end's side of a controller's rings, driven by a command script.
#include <cstdio>
#include <string>

#include "LineLog.h"
#include "RingClient.h"
#include "Script.h"
#include "ScriptTool.h"

namespace {
// The defaults quoted here, 15000 ms for attach and 3000 ms for the other waits, repeat
// kDefaultAttachWaitMs and kDefaultWaitMs in RingClient.cpp, so they must change together. The
// sleep and quit commands are not among those RingClient registers.
const char kUsage[] =
    "usage: ring-client [--log FILE] [SCRIPT]\n"
    "Talks to one controller of the running daemon through its two rings. Reads commands from\n"
    "SCRIPT or standard input, one a line ('#' comments, \"quotes\" keep blanks):\n"
    "  attach [index=N] [path=P] [wait=MS]  the first (or that) manager entry with ring keys,\n"
    "                                  waiting for it (15000 ms); unread replies are dropped\n"
    "  send HEX                        write the bytes into the application-to-daemon ring\n"
    "  expect HEX [MS]                 the next packet (reply or point packet) is exactly HEX\n"
    "  request HEX EXPECTED [MS]       send, then expect\n"
    "  read [MS]                       log the next packet\n"
    "  drain                           drop everything unread\n"
    "  until HEX [MS]                  read packets until one is exactly HEX\n"
    "  wait-taken [MS]                 until the daemon has taken every byte sent\n"
    "  resync                          own indices set to the daemon's published ones\n"
    "  poke a2d|d2a read|write|size N  set a ring header field to N\n"
    "  say TEXT | detach | sleep MS | quit\n"
    "Log lines (standard output or FILE, flushed): 'attached entry N path P interface I d2a KEY\n"
    "a2d KEY', 'packet HEX', detached, and the words of say. Waits default to 3000 ms.\n"
    "Exit status: 0, 1 when a command failed (the first failure ends the script), 2 on bad usage.\n";
}

int main(int argc, char** argv) {
    ScriptToolIo io;
    const int status = TakeScriptToolArgs(argc, argv, kUsage, io);
    // A status of 0 or more is already the exit status; a negative one means that the run goes on.
    if (status >= 0) return status;
    // Declared before the client, which keeps a reference to it and must be destroyed first.
    LineLog log;
    if (!OpenScriptToolIo("ring-client", io, log)) return 1;
    RingClient client(log);
    Script script;
    // The handlers hold a pointer to client, so client has to outlive the script; the order of
    // declaration sees to that.
    client.AddCommands(script);
    // The result of the script becomes the exit status of the process.
    return script.Run(io.scriptFd, io.scriptPath.empty() ? "standard input" : io.scriptPath);
}
