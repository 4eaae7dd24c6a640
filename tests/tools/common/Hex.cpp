#include "Hex.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool ParseHex(const std::string& text, Bytes& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i == text.size()) break;
        const int hi = HexDigit(text[i]);
        const int lo = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        if (hi < 0 || lo < 0) {
            out.clear();
            return false;
        }
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return true;
}

std::string ToHex(const void* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

bool StartsWith(const Bytes& data, const Bytes& prefix) {
    // The size test must come first, since std::equal reads prefix.size() bytes of data. An empty
    // prefix matches every message.
    return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

bool ParseNumber(const std::string& text, long long min, long long max, long long& out) {
    if (text.empty()) return false;
    // strtoll sets errno on overflow but does not clear it. Base 0 also reads a leading 0 as
    // octal, so "010" is 8. out changes only on success.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value < min || value > max) return false;
    out = value;
    return true;
}
