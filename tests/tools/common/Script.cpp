#include "Script.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "Hex.h"
#include "Stop.h"

// Quotes may sit inside a word: a"b c"d becomes ab cd. A backslash escapes only a quote or a
// backslash, and only within quotes.
bool SplitWords(const std::string& line, Words& words, std::string& error) {
    words.clear();
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                word.push_back(line[++i]);
            } else if (c == '"') {
                quoted = false;
            } else {
                word.push_back(c);
            }
        } else if (c == '"') {
            // Setting inWord here makes "" count as an empty word instead of vanishing.
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(word);
            word.clear();
            // A # starts a comment only between words, so a#b stays whole.
            inWord = false;
        } else if (c == '#' && !inWord) {
            break;
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (quoted) {
        error = "unclosed quote";
        return false;
    }
    if (inWord) words.push_back(word);
    return true;
}

bool SplitKeyValues(const Words& words, size_t first, std::map<std::string, std::string>& out, std::string& error) {
    for (size_t i = first; i < words.size(); ++i) {
        size_t eq = words[i].find('=');
        if (eq == std::string::npos || eq == 0) {
            error = "expected key=value, got '" + words[i] + "'";
            return false;
        }
        if (!out.emplace(words[i].substr(0, eq), words[i].substr(eq + 1)).second) {
            error = "'" + words[i].substr(0, eq) + "' given twice";
            return false;
        }
    }
    return true;
}

Script::Script() {
    Add("sleep", [](const Words& w, std::string& error) {
        long long ms = 0;
        if (w.size() != 2 || !ParseNumber(w[1], 0, 3600000, ms)) {
            error = "usage: sleep MS";
            return false;
        }
        stop::Sleep(static_cast<int>(ms));
        return true;
    });
    Add("quit", [](const Words&, std::string&) {
        stop::Request();
        return true;
    });
}

// A second Add under the same name replaces the handler, the built-in sleep and quit included.
void Script::Add(const std::string& name, Handler handler) { m_Handlers[name] = std::move(handler); }

bool Script::RunLine(const std::string& line, std::string& error) {
    Words words;
    if (!SplitWords(line, words, error)) return false;
    if (words.empty()) return true;
    auto found = m_Handlers.find(words[0]);
    if (found == m_Handlers.end()) {
        error = "unknown command '" + words[0] + "'";
        return false;
    }
    return found->second(words, error);
}

int Script::Run(int fd, const std::string& source) {
    std::string pending;
    int lineNo = 0;
    auto runOne = [&](const std::string& line) {
        // Blank and comment lines count too, so the number matches the script's own lines.
        ++lineNo;
        std::string error;
        if (RunLine(line, error)) return true;
        std::fprintf(stderr, "%s:%d: %s\n", source.c_str(), lineNo, error.c_str());
        return false;
    };
    char buffer[4096];
    while (!stop::Requested()) {
        // Read with the stop pipe beside the script, so a signal also ends a script on a pipe.
        struct pollfd fds[2] = {{fd, POLLIN, 0}, {stop::Fd(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        // Tested before the read, so a stop request wins over script input that is also ready.
        if (fds[1].revents) break;
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) {
            // The last line may lack a newline; it is still in pending and runs here.
            if (!pending.empty() && !runOne(pending)) return 1;
            break;
        }
        pending.append(buffer, static_cast<size_t>(got));
        size_t newline;
        // One read may hold several lines or part of one: "sleep 5\nqu" runs the sleep and keeps
        // qu for the next read. The stop test keeps lines after a quit from running.
        while ((newline = pending.find('\n')) != std::string::npos && !stop::Requested()) {
            std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            if (!runOne(line)) return 1;
        }
    }
    return 0;
}
