// "on HEXPREFIX reply HEX [HEX...]": what a simulated controller sends back when a message from
// the host begins with a prefix. The newest matching rule wins, so a script can change an
// answer later; a rule without replies silences the prefix.
#ifndef TOVINIX_TOOLS_REPLYRULES_H
#define TOVINIX_TOOLS_REPLYRULES_H

#include <mutex>
#include <vector>

#include "Hex.h"
#include "Script.h"

class ReplyRules {
public:
    // Takes the words of an "on" command; false and error set when they are malformed.
    bool AddFromWords(const Words& words, std::string& error);
    void Add(const Bytes& prefix, const std::vector<Bytes>& replies);
    // True when a rule matches; replies gets its messages (possibly none).
    bool Match(const Bytes& message, std::vector<Bytes>& replies) const;

private:
    struct Rule {
        Bytes prefix;
        std::vector<Bytes> replies;
    };
    mutable std::mutex m_Lock;
    std::vector<Rule> m_Rules;
};

#endif
