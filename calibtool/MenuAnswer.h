// Answers to the tool's "Option: " questions, read a line at a time.
#ifndef TOVINIX_CALIBTOOL_MENUANSWER_H
#define TOVINIX_CALIBTOOL_MENUANSWER_H

#include <cstdio>

enum class MenuAnswer { Number, Junk, End };

// A whole line that is one decimal number, blanks around it allowed.
bool ParseMenuNumber(const char* line, int* number);

// Prints "Option: ", flushes it and reads one line from input: Number (in *number), Junk for
// any other line, End when the input has ended.
MenuAnswer AskOption(std::FILE* input, int* number);

// Asks until the answer is a number from low to high; every other line gets one complaint.
// False when the input ended first.
bool AskNumberInRange(std::FILE* input, int low, int high, int* number);

#endif
