// Hex text <-> bytes, the form every test tool reads and prints.
#ifndef TOVINIX_TOOLS_HEX_H
#define TOVINIX_TOOLS_HEX_H

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Two hex digits per byte, upper or lower case; an empty text gives no bytes. False on an odd
// count or a non-hex character.
bool ParseHex(const std::string& text, Bytes& out);
// Lower-case digits, no separators.
std::string ToHex(const uint8_t* data, size_t size);
inline std::string ToHex(const Bytes& data) { return ToHex(data.data(), data.size()); }
bool StartsWith(const Bytes& data, const Bytes& prefix);
// Decimal or 0x-prefixed hex into [min, max]; false when the text is no such number.
bool ParseNumber(const std::string& text, long long min, long long max, long long& out);

#endif
