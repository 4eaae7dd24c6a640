/*
 * Plays the controller's side of a command exchange, from settings given by script commands.
 * Configure stores the description and builds the EEPROM image; Answer decodes one output report
 * and builds the replies from that state, with Text and Pad shaping the bytes. Configure,
 * RefuseWrite and Answer take the same lock, because script commands and the device's request
 * thread both reach this state. Until Configure has got past splitting its words, Answer returns
 * false and leaves the report to nobody.
 */
#include "ControllerModel.h"

#include <algorithm>
#include <map>

namespace {
constexpr uint8_t kHeader = 0x03;
constexpr size_t kFirstTextBytes = 2;
constexpr size_t kMoreTextBytes = 3;
constexpr int kWords = 64;
constexpr uint16_t kSumSeed = 0x55;

// Word i is 0x100 + 3 * i, so the words run from 0x100 to 0x1BA and are all different; a read of
// the wrong word shows up in its value. The sum word is left for AddSum.
std::vector<uint16_t> DefaultImage() {
    std::vector<uint16_t> image(kWords - 1);
    for (int i = 0; i < kWords - 1; ++i) image[i] = static_cast<uint16_t>(0x100 + i * 3);
    return image;
}

// Appends the seed plus all words, cut to 16 bits. For the default image that is 0x55 + 21987 =
// 22072, or 0x5638. Call it once on the 63 data words, since a second call would add another word.
void AddSum(std::vector<uint16_t>& image) {
    uint16_t sum = kSumSeed;
    for (uint16_t w : image) sum = static_cast<uint16_t>(sum + w);
    image.push_back(sum);
}
}  // namespace

bool ControllerModel::Configure(const Words& words, std::string& error) {
    std::map<std::string, std::string> keys;
    if (!SplitKeyValues(words, 1, keys, error)) return false;
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Set = true;
    // The image starts from the default at each call, which also drops words written by 'B'. Other
    // settings that the command doesn't name keep their earlier values.
    m_EEPROM = DefaultImage();
    AddSum(m_EEPROM);
    for (const auto& [key, value] : keys) {
        Bytes bytes;
        long long number = 0;
        if (key == "type") {
            m_Type = value;
        } else if (key == "model") {
            m_Model = value;
        } else if (key == "version") {
            m_Version = value;
        } else if (key == "silent") {
            // A hex value of the wrong length fails its whole condition and ends in the error
            // branch below, just as an unknown key does. Keys are applied in sorted order, so
            // those before a bad one have already taken effect.
            m_Silent = value;
        } else if (key == "iap" && ParseHex(value, bytes) && bytes.size() == 2) {
            m_Iap = bytes;
        } else if (key == "rclk" && ParseHex(value, bytes) && bytes.size() == 2) {
            m_RCLK = bytes;
        } else if (key == "split" && ParseNumber(value, 0, 1, number)) {
            m_Split = number == 1;
        } else if (key == "size" && ParseNumber(value, 6, 4096, number)) {
            m_Size = static_cast<size_t>(number);
        } else if (key == "eeprom" && ParseHex(value, bytes) && (bytes.size() == 126 || bytes.size() == 128)) {
            m_EEPROM.clear();
            for (size_t i = 0; i < bytes.size(); i += 2)
                m_EEPROM.push_back(static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8));
            // 126 bytes give 63 words, which still need their sum. 128 bytes bring their own 64th
            // word, kept as it is, so a script can set up an image with a wrong sum.
            if (m_EEPROM.size() == kWords - 1) AddSum(m_EEPROM);
        } else {
            error = "bad controller key '" + key + "=" + value + "'";
            return false;
        }
    }
    return true;
}

bool ControllerModel::RefuseWrite(const Words& words, std::string& error) {
    long long word = 0, count = 0;
    if (words.size() != 3 || !ParseNumber(words[1], 0, kWords - 1, word) || !ParseNumber(words[2], 0, 1000000, count)) {
        error = "usage: refuse-write WORD COUNT";
        return false;
    }
    std::lock_guard<std::mutex> hold(m_Lock);
    // One word is refused at a time: a new command replaces the former word and count, and a count
    // of 0 ends the refusals.
    m_RefusedWord = word;
    m_RefusalsLeft = count;
    return true;
}

Bytes ControllerModel::Pad(Bytes report) const {
    // Short reports are filled with zeros up to the configured size; longer ones are left whole,
    // not cut.
    if (report.size() < m_Size) report.resize(m_Size, 0);
    return report;
}

std::vector<Bytes> ControllerModel::Text(uint8_t command, const std::string& text) const {
    const size_t n = text.size();
    if (!m_Split) {
        Bytes r = {kHeader, static_cast<uint8_t>(n + 1), command};
        r.insert(r.end(), text.begin(), text.end());
        return {Pad(r)};
    }
    std::vector<Bytes> out;
    const size_t first = std::min(n, kFirstTextBytes);
    // The second byte counts what follows it, and the first report also carries the length of the
    // whole text. "ABCDEFG" goes out as 03 04 command 07 A B, then 03 04 00 C D E, then 03 03 00 F
    // G, each padded. An empty text still gives the first report.
    Bytes head = {kHeader, static_cast<uint8_t>(2 + first), command, static_cast<uint8_t>(n)};
    head.insert(head.end(), text.begin(), text.begin() + static_cast<long>(first));
    out.push_back(Pad(head));
    for (size_t at = first; at < n; at += kMoreTextBytes) {
        const size_t take = std::min(n - at, kMoreTextBytes);
        Bytes more = {kHeader, static_cast<uint8_t>(1 + take), 0x00};
        more.insert(more.end(), text.begin() + static_cast<long>(at), text.begin() + static_cast<long>(at + take));
        out.push_back(Pad(more));
    }
    return out;
}

bool ControllerModel::Answer(const Bytes& output, std::vector<Bytes>& replies) {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_Set) return false;
    Bytes cmd = output;
    if (!cmd.empty() && cmd[0] == 0) cmd.erase(cmd.begin());  // old kernels' zero byte
    if (cmd.size() < 3 || cmd[0] != kHeader) return true;
    const uint8_t c = cmd[2];
    // Returning true with no replies means that the command was handled by silence, which differs
    // from false for no description.
    if (m_Silent.find(static_cast<char>(c)) != std::string::npos) return true;
    const uint8_t arg = cmd.size() > 3 ? cmd[3] : 0;
    switch (c) {
        case 'D': replies = Text(c, m_Version); break;
        case 'E': replies = Text(c, m_Model); break;
        case 'F': replies = Text(c, m_Type); break;
        case '9': replies = {Pad({kHeader, 4, '9', 4, m_Iap[0], m_Iap[1]})}; break;
        case 'C': {
            // A word beyond the image reads as 0. The value goes out low byte first: 0x1BA is sent
            // as BA 01.
            const uint16_t w = arg < m_EEPROM.size() ? m_EEPROM[arg] : 0;
            replies = {Pad({kHeader, 4, 'C', arg, static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)})};
            break;
        }
        case 'B': {
            // A refused write leaves through break before the image is touched and with replies
            // empty, so the sender sees neither a change nor an answer.
            if (m_RefusalsLeft > 0 && arg == m_RefusedWord) {
                --m_RefusalsLeft;
                break;
            }
            // The value is taken low byte first from bytes 4 and 5. A write that is too short or
            // names a word outside the image changes nothing, yet still gets the 'X' reply.
            if (arg < m_EEPROM.size() && cmd.size() > 5) m_EEPROM[arg] = static_cast<uint16_t>(cmd[4] | cmd[5] << 8);
            replies = {Pad({kHeader, 2, 'X', arg})};
            break;
        }
        case '5': replies = {Pad({kHeader, 4, '3', 0x07, m_RCLK[0], m_RCLK[1]})}; break;
        case '4': {
            const uint8_t format = cmd.size() > 4 ? cmd[4] : uint8_t{0};
            const uint8_t count = cmd.size() > 5 ? cmd[5] : uint8_t{0};
            // Echoes the format and count of the command, with 0 for a byte that is missing.
            // m_RCLK is not changed, so '5' goes on giving the configured pair.
            replies = {Pad({kHeader, 4, '3', 0x07, format, count})};
            break;
        }
        case 'A': replies = {Pad({kHeader, 1, 'A'})}; break;
        default: break;
    }
    return true;
}
