#include "ScriptTool.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Stop.h"

bool TakeScriptToolArg(int argc, char** argv, int& i, ScriptToolIo& io) {
    std::string arg = argv[i];
    if (arg == "--log" && i + 1 < argc) {
        io.logPath = argv[++i];
        return true;
    }
    // A lone "-" counts as the operand despite its dash. A second operand finds scriptPath already
    // set and is refused, as is "--log" without a value.
    if (io.scriptPath.empty() && !arg.empty() && (arg == "-" || arg[0] != '-')) {
        io.scriptPath = arg;
        return true;
    }
    return false;
}

int TakeScriptToolArgs(int argc, char** argv, const char* usage, ScriptToolIo& io) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (!TakeScriptToolArg(argc, argv, i, io)) {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    return -1;
}

bool OpenScriptToolIo(const char* tool, ScriptToolIo& io, LineLog& log) {
    if (!io.logPath.empty() && !log.OpenFile(io.logPath)) {
        std::fprintf(stderr, "%s: cannot open %s: %s\n", tool, io.logPath.c_str(), std::strerror(errno));
        return false;
    }
    io.scriptFd = STDIN_FILENO;
    if (!io.scriptPath.empty() && io.scriptPath != "-" &&
        (io.scriptFd = open(io.scriptPath.c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
        std::fprintf(stderr, "%s: cannot open %s: %s\n", tool, io.scriptPath.c_str(), std::strerror(errno));
        return false;
    }
    if (!stop::Install()) {
        std::fprintf(stderr, "%s: cannot set up the signal handling\n", tool);
        return false;
    }
    return true;
}

int RunThenServe(Script& script, const ScriptToolIo& io) {
    int status = script.Run(io.scriptFd, io.scriptPath.empty() ? "stdin" : io.scriptPath);
    // Returns at once when the stop was already requested while the script ran.
    if (status == 0) stop::WaitForever();
    return status;
}
