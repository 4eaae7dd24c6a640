// The parts of a scripted tool's main that all of them share: "--log FILE" and the SCRIPT
// operand (standard input when absent or "-"), opening both, and running the script before
// serving until a stop request.
#ifndef TOVINIX_TOOLS_SCRIPTTOOL_H
#define TOVINIX_TOOLS_SCRIPTTOOL_H

#include <string>

#include "LineLog.h"
#include "Script.h"

struct ScriptToolIo {
    std::string logPath, scriptPath;
    int scriptFd = 0;
};

// True when argv[i] is --log FILE or the script operand; i then points at the last word taken.
bool TakeScriptToolArg(int argc, char** argv, int& i, ScriptToolIo& io);
// All of argv through TakeScriptToolArg, with -h/--help printing usage: -1 to go on, else the
// exit status (0 after the help, 2 after bad usage).
int TakeScriptToolArgs(int argc, char** argv, const char* usage, ScriptToolIo& io);
// Opens the log and the script and installs the stop handling; false after saying why.
bool OpenScriptToolIo(const char* tool, ScriptToolIo& io, LineLog& log);
// 1 when a command failed; else serves until a stop request and returns 0.
int RunThenServe(Script& script, const ScriptToolIo& io);

#endif
