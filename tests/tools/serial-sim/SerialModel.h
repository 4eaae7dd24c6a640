// What the simulated serial controller answers by itself, by mode: "firmware" answers the
// challenge (with the daemon's own derivations), the IAP query as firmware, the loopback, the
// text queries and EEPROM word reads; "boot" answers only the IAP query (as boot firmware) and
// the loopback; "silent" answers nothing; "garbage" answers nothing and streams bytes that
// hold no frame header. "rules" (the default) leaves everything to the script's rules.
#ifndef TOVINIX_TOOLS_SERIALMODEL_H
#define TOVINIX_TOOLS_SERIALMODEL_H

#include <atomic>
#include <string>
#include <vector>

#include "EEPROMImage.h"
#include "Hex.h"

enum class SerialMode { Rules, Firmware, Boot, Silent, Garbage };

class SerialModel {
public:
    SerialModel();
    bool SetMode(const std::string& name, std::string& error);
    SerialMode Mode() const { return m_Mode.load(); }
    // The mode's replies to one frame from the host (none when it stays quiet).
    std::vector<Bytes> Answer(const Bytes& frame) const;

    // A touch frame in the serial form: 5 bytes at 9600 baud, else 6 with the contact id.
    static Bytes TouchFrame(long baud, int touching, int x, int y, int id);
    // A run of bytes without the frame header 0x0A, different on each call.
    Bytes Garbage(size_t size);

    std::string m_FWVersion = "SIM-FW 1.0";
    std::string m_ModelName = "SIMMODEL";
    std::string m_TypeName = "SIMTYPE";

private:
    static Bytes TextReply(uint8_t command, const std::string& text);
    Bytes ChallengeReply(const Bytes& frame) const;
    Bytes EEPROMReply(const Bytes& frame) const;

    std::atomic<SerialMode> m_Mode{SerialMode::Rules};
    tagEEPROMImage m_EEPROM = {};
    uint32_t m_GarbageSeed = 0x1234567;
};

#endif
