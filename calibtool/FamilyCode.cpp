/*
 * Pairs the family found from a controller's type and model texts with a log line from a table
 * built on first use.
 */
#include "FamilyCode.h"

#include <array>
#include <string>

namespace {

// "<CCalib> Type: NAME" for every code, built once.
const std::string& LogText(uint8_t code) {
    static const std::array<std::string, kLastFamilyCode + 1> texts = [] {
        std::array<std::string, kLastFamilyCode + 1> built;
        for (size_t c = 0; c < built.size(); ++c) {
            built[c] = std::string("<CCalib> Type: ") + FamilyName(static_cast<uint8_t>(c));
        }
        return built;
    }();
    // A code past the table takes the unknown family's line.
    return texts[code <= kLastFamilyCode ? code : kFamilyUnknown];
}

}  // namespace

tagFamilyMatch MatchFamily(const char* type, const char* model) {
    const tagControllerFamily family = FindFamily(type, model);
    // The pointer stays valid because the texts are static.
    return {family.code, LogText(family.code).c_str()};
}
