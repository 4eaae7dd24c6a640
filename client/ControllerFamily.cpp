/*
 * Turns a controller's type and model texts into a family code and a display name. FindFamily
 * walks a constant table of match functions and returns the first row that fits, so the order of
 * rows is part of the result. FamilyName searches the same table by code, and both fall back to
 * one shared unknown entry.
 */
#include "ControllerFamily.h"

#include <cstring>

#include <strings.h>

namespace {

bool Has(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }
bool Both(const char* type, const char* model, const char* part) { return Has(type, part) && Has(model, part); }

bool IsKelvan(const char* t, const char* m) { return Has(t, "KEL") && Has(m, "K4173"); }
bool IsMorvisk(const char* t, const char* m) { return Has(t, "W") && Has(m, "NDV6130"); }
// Either pair is enough, but the halves do not mix: type "TQL" with model "TKR-3650R" fails for
// want of an "R" in the type.
bool IsTqlleno(const char* t, const char* m) {
    return (Has(t, "TQL") && Has(m, "TQLLENO")) || (Has(t, "R") && Has(m, "TKR-3650R"));
}
bool IsWsqkl5140(const char* t, const char* m) { return Both(t, m, "WSQKL5140"); }
bool IsWsq3650(const char* t, const char* m) { return Both(t, m, "WSQ3650"); }
bool IsDunma(const char* t, const char* m) { return Both(t, m, "Dunma"); }
bool IsQor(const char* t, const char* m) { return Both(t, m, "QOR"); }
bool IsGlm5910K338(const char* t, const char* m) { return Has(t, "NWP") && (Has(m, "NWP590D") || Has(m, "NWP590F")); }
bool IsGlm5910(const char* t, const char* m) { return Both(t, m, "NWP"); }
bool IsPcap3150(const char* t, const char* m) { return Has(t, "PCAP3150") && Has(m, "PCAP"); }
// The type must equal the whole word in any letter case; the model may start with "SEDRA" in any
// case, or contain "PCAP" in capitals.
bool IsPcap3650(const char* t, const char* m) {
    return strcasecmp(t, "SEDRA3650") == 0 && (strncasecmp(m, "SEDRA", 5) == 0 || Has(m, "PCAP"));
}
bool IsPcap3850(const char* t, const char* m) { return Has(t, "PCAP3850") && Has(m, "P3850"); }

struct tagFamilyRow {
    bool (*matches)(const char* type, const char* model);
    tagControllerFamily family;
};

// Tried in this order; the NWP590D/F row must come before the general NWP row.
const tagFamilyRow kFamilyRows[] = {
    {IsKelvan, {2, "KELVAN"}},
    {IsMorvisk, {3, "MORVISK"}},
    {IsTqlleno, {4, "TQLLENO"}},
    {IsWsqkl5140, {5, "WSQKL5140"}},
    {IsWsq3650, {6, "WSQ3650"}},
    {IsDunma, {7, "DUNMA"}},
    {IsQor, {8, "QOR"}},
    {IsGlm5910K338, {10, "GLM5910 K338NQ"}},
    {IsGlm5910, {9, "GLM5910"}},
    {IsPcap3150, {11, "PCAP3150"}},
    {IsPcap3650, {12, "PCAP3650"}},
    {IsPcap3850, {13, "PCAP3850"}},
};

const tagControllerFamily kUnknown = {kFamilyUnknown, "UNKNOWN"};

}  // namespace

// Type "NWP" with model "NWP590D" fits two rows and gets code 10, because that row comes before
// the one for code 9.
tagControllerFamily FindFamily(const char* type, const char* model) {
    for (const tagFamilyRow& row : kFamilyRows) {
        if (row.matches(type, model)) return row.family;
    }
    return kUnknown;
}

const char* FamilyName(uint8_t code) {
    // Codes are not row positions, so the table is searched, not indexed.
    for (const tagFamilyRow& row : kFamilyRows) {
        if (row.family.code == code) return row.family.name;
    }
    return kUnknown.name;
}

void RewriteKelvanModel(char* model, int size) {
    static const char kKelvan[] = "KELVAN";
    if (size < static_cast<int>(sizeof kKelvan)) return;
    // Clears no more than the buffer holds: a size of 7 clears 7 bytes.
    std::memset(model, 0, size < 8 ? size : 8);
    std::memcpy(model, kKelvan, sizeof kKelvan);
}
