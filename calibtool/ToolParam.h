// The calibration tool's command line: its option flags, the three free words and the texts
// printed before any controller is looked at.
#ifndef TOVINIX_CALIBTOOL_TOOLPARAM_H
#define TOVINIX_CALIBTOOL_TOOLPARAM_H

#include <cstdint>

constexpr char kToolProgramWord[] = "Pivane";
constexpr char kToolVersion[] = "v2.2.1503";
constexpr char kToolBuild[] = "_Release";

struct tagToolParam {
    uint8_t ShowVersion;      // -v
    uint8_t ShowVersionLong;  // -V
    uint8_t ShowUsage;        // -h
};
static_assert(sizeof(tagToolParam) == 3, "tagToolParam is three flags");

// Tool codes: the menu, or the tool named on the command line.
constexpr int kToolMenu = -1;
constexpr int kToolCal = 1;
constexpr int kToolLinz9 = 2;
constexpr int kToolLinz = 3;
constexpr int kToolDraw = 4;

constexpr int kToolWordSize = 16;
constexpr int kDeviceWordSize = 64;  // a manager entry's path fits whole

// The free words of the command line. A device word too long for any manager entry is kept
// empty, so that it names no device rather than a cut one.
struct tagToolWords {
    char Device[kDeviceWordSize];
    char Tool[kToolWordSize];
    char Other[kToolWordSize];
};

// The code of a tool name ("Cal", "Linz9", "Linz", "Draw", any case), else kToolMenu.
int ToolCodeOf(const char* word);

// Flags 0, logger mask 0 and output to standard output.
void InitParam(tagToolParam* param);
// -d level, -p output, -v, -V, -h; anything else is ignored without a word.
void GetOpt(int argc, char** argv, tagToolParam* param);
// Every entry of argv, program path and option values included, replaces the word it sorts
// into: one containing "/dev" the device word, a tool name the tool word, else the other word.
void SortWords(int argc, char* const* argv, tagToolWords* words);
void InitDebugLogPath();
void ShowHelpMsg();
void ShowVersionMsg();
void ShowReversionMsg();

#endif
