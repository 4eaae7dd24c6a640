/*
 * Turns the command line into option flags, logger settings and three free words, and prints the
 * tool's fixed texts. InitParam must run before GetOpt, because it resets the logger globals that
 * GetOpt fills. InitDebugLogPath belongs after GetOpt, since it reads the level set there.
 * SortWords looks at argv independently of the options and shares ToolCodeOf with the later choice
 * of a tool, so both accept the same names.
 */
#include "ToolParam.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <strings.h>
#include <unistd.h>

#include "FrontDebug.h"

namespace {

struct tagToolName {
    const char* word;
    int code;
};

// The order does not matter, because whole words are compared: "Linz9" never matches "Linz".
const tagToolName kToolNames[] = {{"Cal", kToolCal}, {"Linz9", kToolLinz9}, {"Linz", kToolLinz}, {"Draw", kToolDraw}};

// Copies at most size - 1 bytes and terminates. The tool names are shorter than a word, so
// a longer entry cut here can never equal one of them.
void CopyWord(char* word, int size, const char* entry) {
    std::strncpy(word, entry, size - 1);
    word[size - 1] = '\0';
}

// Text without leading digits gives 0, so "-d x" switches the logger mask off. Parsing stops at
// the first other character: "12ab" gives 12.
unsigned long DecimalValue(const char* text) { return std::strtoul(text, nullptr, 10); }

}  // namespace

int ToolCodeOf(const char* word) {
    for (const tagToolName& name : kToolNames) {
        if (strcasecmp(word, name.word) == 0) return name.code;
    }
    return kToolMenu;
}

void InitParam(tagToolParam* param) {
    std::memset(param, 0, sizeof *param);
    DbgLevel = 0;
    ShowDebugPosition = 1;
}

void GetOpt(int argc, char** argv, tagToolParam* param) {
    // Stops getopt from printing its own message for an unknown option or a missing value.
    opterr = 0;
    int option;
    while ((option = getopt(argc, argv, "d:p:vhV")) != -1) {
        switch (option) {
            case 'd': DbgLevel = DecimalValue(optarg); break;
            // Only the low byte is kept, so 256 becomes 0.
            case 'p': ShowDebugPosition = static_cast<uint8_t>(DecimalValue(optarg)); break;
            case 'v': param->ShowVersion = 1; break;
            case 'V': param->ShowVersionLong = 1; break;
            case 'h': param->ShowUsage = 1; break;
            default: break;
        }
    }
}

// Words without a matching entry are not touched, so the caller must pass them in cleared. The
// last entry of a kind wins: in "Pivane -d 4 Cal", Tool becomes "Cal" and Other ends as "4".
void SortWords(int argc, char* const* argv, tagToolWords* words) {
    for (int i = 0; i < argc; ++i) {
        const char* entry = argv[i];
        if (std::strstr(entry, "/dev")) {
            // A path of 63 characters still fits with its terminator. One of 64 empties the word,
            // even if an earlier entry had filled it.
            if (std::strlen(entry) < sizeof words->Device) {
                CopyWord(words->Device, sizeof words->Device, entry);
            } else {
                words->Device[0] = '\0';
            }
        } else if (ToolCodeOf(entry) != kToolMenu) {
            CopyWord(words->Tool, sizeof words->Tool, entry);
        } else {
            CopyWord(words->Other, sizeof words->Other, entry);
        }
    }
}

void InitDebugLogPath() {
    SetLogPath(kToolProgramWord);
    if (DbgLevel & DBG_MAIN) {
        const time_t now = std::time(nullptr);
        // ctime_r needs at least 26 bytes, and its text already ends in a newline.
        char stamp[32] = {};
        ctime_r(&now, stamp);
        DebugPrint(DBG_MAIN, "\n\t\t\t%s\t\t\t", stamp);
    }
}

void ShowHelpMsg() {
    static const char* const kLines[] = {
        "\nUsage(Auto-detect): Pivane",
        "   Through auto-detect activate, we'll show available selection for you.",
        "   You could easily select the corresponding selection you want.\n",
        "Usage(Manual-select): Pivane [Dev_Path] [Tool_Name]",
        " [Dev_Path]:",
        "   It may be /dev/hidrawX or /dev/ttyS0 which depends on your corresponding device path.",
        "   If you have only one device connected on your system, you can ignore filling in this argument.",
        "   We would set the only device as default.",
        "   ex: Pivane Cal : Execute 4pt calibration with the only device directly.",
        " [Tool_Name]:",
        "   Cal:    4-points calibration",
        "   Linz9:  9-points calibration",
        "   Linz:   25-points calibration",
        "   Draw:   Line drawing tool",
    };
    for (const char* line : kLines) std::puts(line);
    std::fflush(stdout);
}

void ShowVersionMsg() {
    std::printf("\n%s Utility version: [%s]\n", kToolProgramWord, kToolVersion);
    std::puts("  -h Show help message");
    std::fflush(stdout);
}

void ShowReversionMsg() {
    std::printf("\n\t\t%s Utility Reversion: [%s%s]\n\n", kToolProgramWord, kToolVersion, kToolBuild);
    std::fflush(stdout);
}
