// Hex text <-> bytes, the form every test tool and test reads and prints.
#ifndef TOVINIX_TOOLS_HEX_H
#define TOVINIX_TOOLS_HEX_H

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Two hex digits per byte, upper or lower case, spaces allowed between bytes (never inside
// one); an empty text gives no bytes. False, and no bytes, on an odd digit or a non-hex
// character.
bool ParseHex(const std::string& text, Bytes& out);
// The bytes of a text of that form; none for a malformed one.
inline Bytes ParseHex(const std::string& text) {
    Bytes bytes;
    ParseHex(text, bytes);
    return bytes;
}
// Lower-case digits, no separators.
std::string ToHex(const void* data, size_t size);
inline std::string ToHex(const Bytes& data) { return ToHex(data.data(), data.size()); }
bool StartsWith(const Bytes& data, const Bytes& prefix);
// Decimal or 0x-prefixed hex into [min, max]; false when the text is no such number.
bool ParseNumber(const std::string& text, long long min, long long max, long long& out);

#endif
