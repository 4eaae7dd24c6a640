#include "SerialModel.h"

#include "SerialChallenge.h"

namespace {
constexpr uint8_t kHeader = 0x0A;
// Header, length and command take 3 bytes, which leaves 61 for the text.
constexpr size_t kTextMax = 61;  // a reply frame holds 64 bytes
}  // namespace

SerialModel::SerialModel() { EEPROMSetDefault(&m_EEPROM); }

bool SerialModel::SetMode(const std::string& name, std::string& error) {
    static const struct {
        const char* name;
        SerialMode mode;
    } kModes[] = {{"rules", SerialMode::Rules},
                  {"firmware", SerialMode::Firmware},
                  {"boot", SerialMode::Boot},
                  {"silent", SerialMode::Silent},
                  {"garbage", SerialMode::Garbage}};
    for (const auto& entry : kModes) {
        if (name == entry.name) {
            m_Mode.store(entry.mode);
            return true;
        }
    }
    error = "unknown mode '" + name + "' (rules, firmware, boot, silent, garbage)";
    return false;
}

std::vector<Bytes> SerialModel::Answer(const Bytes& frame) const {
    const SerialMode mode = m_Mode.load();
    if (frame.size() < 3 || (mode != SerialMode::Firmware && mode != SerialMode::Boot)) return {};
    const bool firmware = mode == SerialMode::Firmware;
    switch (frame[2]) {
        case 'A': return {Bytes{kHeader, 0x01, 'A'}};
        case '9':
            // Bytes 4 and 5 tell boot firmware (not 0) from firmware (both 0).
            return {Bytes{kHeader, 0x04, '9', 0x04, static_cast<uint8_t>(firmware ? 0 : 1), 0x00}};
        default: break;
    }
    if (!firmware) return {};
    switch (frame[2]) {
        case kChallengeKey1:
        case kChallengeKey2: {
            Bytes reply = ChallengeReply(frame);
            if (reply.empty()) return {};
            return {reply};
        }
        case 'C': {
            Bytes reply = EEPROMReply(frame);
            if (reply.empty()) return {};
            return {reply};
        }
        case 'D': return {TextReply('D', m_FWVersion)};
        case 'E': return {TextReply('E', m_ModelName)};
        case 'F': return {TextReply('F', m_TypeName)};
        default: return {};
    }
}

Bytes SerialModel::ChallengeReply(const Bytes& frame) const {
    if (frame.size() != 7 || frame[1] != kChallengeLength) return {};
    tagTK_Encription record{};
    for (int i = 0; i < 4; ++i) record.Challenge[i] = frame[3 + i];
    if (!AnswerChallenge(static_cast<char>(frame[2]), &record)) return {};
    return Bytes{kChallengeHeader, kChallengeLength, static_cast<uint8_t>(kChallengeAnswer),
                 record.Answer[0], record.Answer[1], record.Answer[2],
                 record.Answer[3]};
}

Bytes SerialModel::EEPROMReply(const Bytes& frame) const {
    if (frame.size() < 4 || frame[3] >= kEEPROMWords) return {};
    const uint16_t word = m_EEPROM.Word[frame[3]];
    // Low byte first: a word 0x1234 goes out as 0x34, 0x12.
    return Bytes{kHeader, 0x04, 'C', frame[3], static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
}

Bytes SerialModel::TextReply(uint8_t command, const std::string& text) {
    const size_t size = text.size() < kTextMax ? text.size() : kTextMax;
    Bytes reply(3 + size);
    reply[0] = kHeader;
    // The length counts the command too: 10 characters give 11 here and a frame of 13 bytes.
    reply[1] = static_cast<uint8_t>(size + 1);
    reply[2] = command;
    text.copy(reinterpret_cast<char*>(reply.data() + 3), size);
    return reply;
}

Bytes SerialModel::TouchFrame(long baud, int touching, int x, int y, int id) {
    // Each coordinate is split into 4 high and 7 low bits, so 2047 is the largest that fits: 1000
    // becomes 0x07, 0x68. Only the first byte has its top bit set.
    Bytes frame{static_cast<uint8_t>(0x80 | (touching & 1)), static_cast<uint8_t>((x >> 7) & 0x0F),
                static_cast<uint8_t>(x & 0x7F), static_cast<uint8_t>((y >> 7) & 0x0F), static_cast<uint8_t>(y & 0x7F)};
    if (baud != 9600) frame.push_back(static_cast<uint8_t>('A' + id));
    return frame;
}

Bytes SerialModel::Garbage(size_t size) {
    Bytes bytes(size);
    for (uint8_t& byte : bytes) {
        // The seed lives on between calls, so the next run continues the sequence; the unsigned
        // product simply wraps.
        m_GarbageSeed = m_GarbageSeed * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(m_GarbageSeed >> 16);
        if (byte == kHeader) byte = 0x0B;
    }
    return bytes;
}
