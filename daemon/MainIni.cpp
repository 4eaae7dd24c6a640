/*
 * Fills the parameter block from the general part of the settings file. The order is fixed: header
 * word, one pair for the debug mask, decimal keys up to "[String]", then path keys up to the first
 * device block. The steps share one WordReader, so each goes on where the one before it stopped. A
 * missing or unreadable value leaves its field untouched, so the caller has to put the defaults in
 * place first.
 */
#include "MainIni.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DebugPrint.h"
#include "IniWords.h"

bool ParseSigned(const char* word, int32_t* value) {
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // spoil the test below.
    errno = 0;
    char* end = nullptr;
    long long number = strtoll(word, &end, 10);
    // The whole word must be a number that fits: "12ab" stops at the "a", and 3000000000 fits long
    // long but not 32 bits.
    if (end == word || *end != '\0' || errno == ERANGE || number < INT32_MIN || number > INT32_MAX) return false;
    *value = static_cast<int32_t>(number);
    return true;
}

namespace {

bool ParseHex(const char* word, uint32_t* value) {
    // strtoull alone would accept a sign and turn "-1" into a huge value. A "0x" prefix still
    // passes, so "0x1F" and "1F" both give 31.
    if (!isxdigit(static_cast<unsigned char>(word[0]))) return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long number = strtoull(word, &end, 16);
    if (*end != '\0' || errno == ERANGE || number > UINT32_MAX) return false;
    *value = static_cast<uint32_t>(number);
    return true;
}

void ReadDebugBits(WordReader* reader) {
    char key[kWordSize];
    uint32_t bits;
    if (!reader->Next(key)) return;
    // A word that is not hexadecimal goes back to the reader, and ReadNumbers then starts with it.
    if (!ReadValue(reader, &bits, ParseHex)) return;
    if (strcmp(key, "DebugEnableBits") == 0) DebugLevel = bits;
}

void ApplyNumber(tagDaemonParam* param, const char* key, int32_t value) {
    if (value == -1) return;  // keeps the default
    if (strcmp(key, "ShowDebugPosition") == 0) {
        ShowDebugPosition = static_cast<uint8_t>(value);
    } else if (strcmp(key, "BaudRate") == 0) {
        param->BaudRate = value;
    } else if (strcmp(key, "EngineParam") == 0) {
        param->EngineParam = value;
    } else if (strcmp(key, "DeviceNums") == 0) {
        param->DeviceNums = static_cast<int8_t>(value);
    } else if (strcmp(key, "ResolX") == 0) {
        param->ResolX = value;
    } else if (strcmp(key, "ResolY") == 0) {
        param->ResolY = value;
    }
}

// Keys with decimal values up to "[String]"; false when the file ended.
bool ReadNumbers(WordReader* reader, tagDaemonParam* param) {
    char key[kWordSize];
    while (reader->Next(key)) {
        if (strcmp(key, "[String]") == 0) return true;
        int32_t value;
        // After a key without a value, the next word is put back, so even "[String]" in that place
        // is still seen by the loop.
        if (ReadValue(reader, &value, ParseSigned)) ApplyNumber(param, key, value);
    }
    return false;
}

// Seven characters are compared, so a device block word ends the section whatever its number.
bool EndsStrings(const char* word) { return strncmp(word, "[Device", 7) == 0 || strcmp(word, "[EndOfFile]") == 0; }

void SetPath(char (&field)[kParamPathSize], const char* value) { snprintf(field, sizeof field, "%s", value); }

// Path keys up to the first device block or the end word.
void ReadStrings(WordReader* reader, tagDaemonParam* param) {
    char key[kWordSize];
    char value[kWordSize];
    while (reader->Next(key) && !EndsStrings(key)) {
        // A section word in the value's place means that the last key had no value; it must not be
        // stored as a path.
        if (!reader->Next(value) || EndsStrings(value)) return;
        // Keeps both the path already in param and its clear flag bit, so the path does not count
        // as given.
        if (strcmp(value, "default") == 0) continue;
        if (strcmp(key, "SerialPath") == 0) {
            SetPath(param->SerialPath, value);
            param->CustomPathFlags |= kCustomSerialPath;
        } else if (strcmp(key, "UinputPath") == 0) {
            SetPath(param->UinputPath, value);
            param->CustomPathFlags |= kCustomUinputPath;
        }
    }
}

}  // namespace

void ReadMainIniFrom(tagDaemonParam* param, const char* path) {
    FILE* file = fopen(path, "re");
    if (!file) {
        ERRPRINT(LOG_MAIN, "Failed to open the file: %s, set parameter to default.", path);
        return;
    }
    DBGPRINT(LOG_MAIN, "File: read - %s", path);
    WordReader reader(file);
    char header[kWordSize] = "";
    reader.Next(header);
    if (strcmp(header, kSettingsHeader) != 0) {
        ERRPRINT(LOG_MAIN, "Found invalid .ini file: %s, set to default.", header);
        fclose(file);
        return;
    }
    ReadDebugBits(&reader);
    // Path keys are read only after "[String]" was found; otherwise the reader is already at the
    // end of the file.
    if (ReadNumbers(&reader, param)) ReadStrings(&reader, param);
    fclose(file);
}

void ReadMainIni(tagDaemonParam* param) { ReadMainIniFrom(param, kSettingsFilePath); }
