// The command line's words and the answers to the tool's questions.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MenuAnswer.h"
#include "ToolParam.h"

namespace {

// The words as main would get them, program name first, and what each of the three fields should
// hold once all of them are sorted.
struct WordsCase {
    std::vector<std::string> argv;
    const char* device;
    const char* tool;
    const char* other;
};

// Works on its own copy of the strings, so SortWords gets writable pointers that stay valid during
// the call. The result is zeroed first, so a field that receives no word reads as "".
tagToolWords Sort(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    tagToolWords words;
    std::memset(&words, 0, sizeof words);
    SortWords(static_cast<int>(argv.size()), argv.data(), &words);
    return words;
}

// Within a kind a later word replaces an earlier one: in the row with "-d" and "4", the words
// "Pivane", "NoTimer", "-d" and "4" all land in Other and "4" remains. Words for Tool and Other
// are cut to 15 characters, so the 21 letters of the repeated "NoTimer" end in "NoTimerN".
TEST(Words, EveryEntrySortsIntoOneWordAndTheLastOneStays) {
    // 5 + 58 = 63 characters, the longest device word that is kept. With one more the field ends
    // up empty, even though a shorter path came before it.
    const std::string path63 = "/dev/" + std::string(58, 'x');
    const WordsCase cases[] = {
        {{"Pivane", "/dev/hidraw1", "Cal", "NoTimer"}, "/dev/hidraw1", "Cal", "NoTimer"},
        // Option values are words too, and the program's own path is one.
        {{"Pivane", "/dev/hidraw1", "Cal", "NoTimer", "-d", "4"}, "/dev/hidraw1", "Cal", "4"},
        {{"/usr/bin/Pivane"}, "", "", "/usr/bin/Pivane"},
        {{"Pivane", "/dev/ttyS0", "/dev"}, "/dev", "", "Pivane"},
        {{"Pivane", "x/devy", "linz9", "DRAW"}, "x/devy", "DRAW", "Pivane"},
        // A tool name only as a whole word.
        {{"Pivane", "Calibrate", "Linz10"}, "", "", "Linz10"},
        // A device word as long as an entry's path fits; a longer one names nothing.
        {{"Pivane", path63.c_str()}, path63.c_str(), "", "Pivane"},
        {{"Pivane", "/dev/hidraw0", (path63 + "y").c_str()}, "", "", "Pivane"},
        // Long other words are cut and stay terminated: they can never equal "NoTimer".
        {{"Pivane", "NoTimerNoTimerNoTimer"}, "", "", "NoTimerNoTimerN"},
        {{"Pivane", "CalCalCalCalCalCal"}, "", "", "CalCalCalCalCal"},
    };
    for (const WordsCase& c : cases) {
        const tagToolWords words = Sort(c.argv);
        SCOPED_TRACE(c.argv.back());
        EXPECT_STREQ(words.Device, c.device);
        EXPECT_STREQ(words.Tool, c.tool);
        EXPECT_STREQ(words.Other, c.other);
    }
}

// The whole name has to match apart from case; "Ca", "Linz25" and the empty word all lead to the
// menu.
TEST(Words, ToolNamesIgnoreCase) {
    const std::pair<const char*, int> cases[] = {{"Cal", kToolCal},   {"cAL", kToolCal},   {"Linz9", kToolLinz9},
                                                 {"LINZ", kToolLinz}, {"draw", kToolDraw}, {"Linz25", kToolMenu},
                                                 {"", kToolMenu},     {"Ca", kToolMenu}};
    for (const auto& c : cases) EXPECT_EQ(ToolCodeOf(c.first), c.second) << c.first;
}

// Blanks around the number, a sign and leading zeros are accepted, and "007" is read as decimal 7.
// Anything left after the digits is refused, as is a value too large for an int.
TEST(MenuAnswer, OnlyAWholeDecimalNumberIsANumber) {
    const std::pair<const char*, int> numbers[] = {{"3", 3},   {" 3 ", 3},   {"+2", 2},
                                                   {"-1", -1}, {"\t4\r", 4}, {"007", 7}};
    for (const auto& c : numbers) {
        int number = 0;
        EXPECT_TRUE(ParseMenuNumber(c.first, &number)) << c.first;
        EXPECT_EQ(number, c.second) << c.first;
    }
    for (const char* junk : {"", "  ", "abc", "3abc", "3 4", "0x3", "99999999999", "-"}) {
        int number = 0;
        EXPECT_FALSE(ParseMenuNumber(junk, &number)) << junk;
    }
}

// number is compared only when an answer is expected; complaints is how often the error message
// must appear.
struct AskCase {
    const char* input;
    bool answered;
    int number;
    int complaints;
};

// The range asked for is 1 to 4. In the second row "0", "abc", the empty line and "5" are each
// refused, which makes four complaints before "4" is taken.
TEST(MenuAnswer, AskingGoesOnUntilARightNumberOrTheEndOfInput) {
    // A line of 100 digits must count as one wrong answer. Read in pieces, it would bring more
    // than one complaint.
    const std::string longLine(100, '1');
    const std::string withLong = longLine + "\n2\n";
    const AskCase cases[] = {
        {"3\n", true, 3, 0},
        {"0\nabc\n\n5\n4\n", true, 4, 4},
        {"2", true, 2, 0},  // a last line without its line break
        {withLong.c_str(), true, 2, 1},
        {"", false, 0, 0},
        {"abc\n9\n", false, 0, 2},
    };
    for (const AskCase& c : cases) {
        SCOPED_TRACE(c.input);
        std::FILE* input = std::tmpfile();
        ASSERT_NE(input, nullptr);
        std::fputs(c.input, input);
        // Going back to the start is also what allows reading from a stream that was just written
        // to.
        std::rewind(input);
        testing::internal::CaptureStdout();
        int number = 0;
        const bool answered = AskNumberInRange(input, 1, 4, &number);
        const std::string shown = testing::internal::GetCapturedStdout();
        std::fclose(input);
        EXPECT_EQ(answered, c.answered);
        if (c.answered) {
            EXPECT_EQ(number, c.number);
        }
        size_t complaints = 0;
        // Counts the occurrences; the step by one moves past the start of the last hit, so it is
        // not found again.
        for (size_t at = 0; (at = shown.find("Please enter the right number!\n", at)) != std::string::npos; ++at) {
            ++complaints;
        }
        EXPECT_EQ(complaints, static_cast<size_t>(c.complaints)) << shown;
    }
}

}  // namespace
