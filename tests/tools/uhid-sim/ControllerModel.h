// What a simulated controller answers to the daemon's commands, from its description: texts
// (split over several reports, as a controller does with long ones), IAP state, EEPROM image,
// right-click format, EEPROM word writes. Script rules ("on ...") still come first.
#ifndef TOVINIX_TOOLS_CONTROLLERMODEL_H
#define TOVINIX_TOOLS_CONTROLLERMODEL_H

#include <mutex>
#include <string>
#include <vector>

#include "Hex.h"
#include "Script.h"

class ControllerModel {
public:
    // "controller key=value ...": type, model, version, iap (bytes 4 and 5 of the IAP reply),
    // eeprom (63 words, the sum word is added, or 64 words as they are, little-endian hex),
    // rclk (the format byte and count, 2 bytes hex), split (0: texts in one report),
    // silent (command characters left unanswered), size (input report length, 64).
    bool Configure(const Words& words, std::string& error);
    // The replies to one output report; false when no description is set. An EEPROM word
    // write ('B') changes the image that later reads ('C') give.
    bool Answer(const Bytes& output, std::vector<Bytes>& replies);
    // "refuse-write WORD COUNT": the next COUNT writes of that EEPROM word change nothing and
    // get no answer (a controller that does not take a write).
    bool RefuseWrite(const Words& words, std::string& error);

private:
    std::vector<Bytes> Text(uint8_t command, const std::string& text) const;
    Bytes Pad(Bytes report) const;

    mutable std::mutex m_Lock;
    bool m_Set = false;
    std::string m_Type, m_Model, m_Version, m_Silent;
    Bytes m_Iap = {0, 0};
    std::vector<uint16_t> m_EEPROM;
    Bytes m_RCLK = {0x02, 0x00};
    bool m_Split = true;
    size_t m_Size = 64;
    long long m_RefusedWord = -1;
    long long m_RefusalsLeft = 0;
};

#endif
