/*
 * Turns lines of input into menu numbers. AskNumberInRange repeats AskOption until a number fits
 * its range or the input ends; AskOption reads one line and has ParseMenuNumber judge it. One line
 * is consumed per question, so a bad answer cannot spill into the next.
 */
#include "MenuAnswer.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

constexpr int kLineKept = 32;  // longer lines are no number anyway

const char* SkipBlanks(const char* text) {
    while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
    return text;
}

// Reads up to the end of the line; false at the end of the input with nothing read.
bool ReadLine(std::FILE* input, char* line, int size, bool* tooLong) {
    // An overlong line is still read to its end, but only 31 characters are kept. A last line
    // without a newline counts as a line.
    int length = 0;
    int c;
    bool any = false;
    *tooLong = false;
    while ((c = std::fgetc(input)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (length < size - 1) {
            line[length++] = static_cast<char>(c);
        } else {
            *tooLong = true;
        }
    }
    line[length] = '\0';
    return any;
}

}  // namespace

bool ParseMenuNumber(const char* line, int* number) {
    const char* start = SkipBlanks(line);
    if (!*start) return false;
    char* end = nullptr;
    // strtol sets errno only on failure, so an old ERANGE would otherwise reject a good number.
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    // Rejects trailing text: "4 " passes, "4x" does not.
    if (*SkipBlanks(end)) return false;
    *number = static_cast<int>(value);
    return true;
}

MenuAnswer AskOption(std::FILE* input, int* number) {
    std::fputs("Option: ", stdout);
    std::fflush(stdout);
    char line[kLineKept];
    bool tooLong = false;
    if (!ReadLine(input, line, sizeof line, &tooLong)) {
        // The shell's prompt should not follow ours on the same line.
        std::fputs("\n", stdout);
        std::fflush(stdout);
        return MenuAnswer::End;
    }
    if (tooLong || !ParseMenuNumber(line, number)) return MenuAnswer::Junk;
    return MenuAnswer::Number;
}

bool AskNumberInRange(std::FILE* input, int low, int high, int* number) {
    for (;;) {
        int answer = 0;
        const MenuAnswer kind = AskOption(input, &answer);
        if (kind == MenuAnswer::End) return false;
        if (kind == MenuAnswer::Number && answer >= low && answer <= high) {
            *number = answer;
            return true;
        }
        std::puts("Please enter the right number!");
        std::fflush(stdout);
    }
}
