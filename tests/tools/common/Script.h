// The line-based command scripts of the simulators: one command a line, words separated by
// blanks, "double quotes" keep blanks (\" and \\ inside them), '#' starts a comment. Commands
// run in order on the calling thread; a command that fails ends the script.
#ifndef TOVINIX_TOOLS_SCRIPT_H
#define TOVINIX_TOOLS_SCRIPT_H

#include <functional>
#include <map>
#include <string>
#include <vector>

using Words = std::vector<std::string>;

// Splits one line; false (error set) on an unclosed quote.
bool SplitWords(const std::string& line, Words& words, std::string& error);
// Splits "key=value" words into a map; false (error set) on a word without '=' or a key twice.
bool SplitKeyValues(const Words& words, size_t first, std::map<std::string, std::string>& out, std::string& error);

class Script {
public:
    // Gets the command's words (words[0] is its name); false and error set when it failed.
    using Handler = std::function<bool(const Words& words, std::string& error)>;

    Script();  // knows "sleep MS" and "quit"
    void Add(const std::string& name, Handler handler);
    // Runs the script read from fd until its end, a failing command or a stop request.
    // 0 when no command failed, 1 otherwise (the failure is reported on standard error).
    int Run(int fd, const std::string& source);

private:
    bool RunLine(const std::string& line, std::string& error);

    std::map<std::string, Handler> m_Handlers;
};

#endif
