/*
 * Keeps prefix rules in the order they were added and looks them up under a mutex, so rules can be
 * added while messages are matched.
 */
#include "ReplyRules.h"

bool ReplyRules::AddFromWords(const Words& words, std::string& error) {
    Bytes prefix;
    if (words.size() < 3 || words[2] != "reply" || !ParseHex(words[1], prefix)) {
        error = "usage: on HEXPREFIX reply [HEX...]";
        return false;
    }
    std::vector<Bytes> replies;
    for (size_t i = 3; i < words.size(); ++i) {
        Bytes reply;
        if (!ParseHex(words[i], reply) || reply.empty()) {
            error = "bad reply '" + words[i] + "' (hex bytes expected)";
            return false;
        }
        replies.push_back(reply);
    }
    // Reached only when every reply has parsed, so a malformed command adds no rule.
    Add(prefix, replies);
    return true;
}

void ReplyRules::Add(const Bytes& prefix, const std::vector<Bytes>& replies) {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Rules.push_back(Rule{prefix, replies});
}

bool ReplyRules::Match(const Bytes& message, std::vector<Bytes>& replies) const {
    std::lock_guard<std::mutex> hold(m_Lock);
    // Searched from the back so that the newest rule wins, even over an older one with a longer
    // prefix.
    for (auto rule = m_Rules.rbegin(); rule != m_Rules.rend(); ++rule) {
        if (StartsWith(message, rule->prefix)) {
            replies = rule->replies;
            return true;
        }
    }
    return false;
}
