// The settings file's controller blocks as words and byte places: block words and numbers, the
// block scan with its places and keys, and the search for a controller's address.
#include "IniBlocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileOfBytes.h"

namespace {

// Builds settings files as strings, puts them into temporary files and checks what the parser
// finds there. The expected byte places are searched for in the same strings, so they move along
// when a text changes. ScanBlock looks for a block by its number and hands its keys to a sink;
// FindAddressBlock looks for one by its address. When they find none, both give the place where a
// new block goes.
const std::string kHead = "[TovinixL.ini]\nDeviceNums\t\t2\n[String]\nSerialPath\t\tdefault\n\n";
const std::string kEnd = "\n[EndOfFile]";

// The text starts with its own newline, which belongs to the block's range. An empty address
// leaves the key without a value. The lines must end in a newline, because [EndOfDevice] follows
// them directly.
std::string Block(int number, const std::string& address, const std::string& lines) {
    return "\n[Device_No." + std::to_string(number) + "]\nPhysical_Address" +
           (address.empty() ? "" : "\t\t" + address) + "\n" + lines + "[EndOfDevice]\n";
}

// A block's place is that of the newline in front of its word, hence the minus 1. The word must
// occur in the text, and its first occurrence counts.
long Before(const std::string& text, const std::string& word) { return static_cast<long>(text.find(word)) - 1; }
long Size(const std::string& text) { return static_cast<long>(text.size()); }

struct NumberCase {
    const char* word;
    int number;
};

TEST(IniBlockWords, NumberOfABlockWord) {
    // Only plain digits closed by one bracket at the end of the word make a number, from 0 to 127.
    // 128 and 99999999999 give -1 like a malformed word, and so do the signed +5 and -1.
    const NumberCase cases[] = {
        {"[Device_No.0]", 0},     {"[Device_No.9]", 9},    {"[Device_No.12]", 12},
        {"[Device_No.127]", 127}, {"[Device_No.128]", -1}, {"[Device_No.99999999999]", -1},
        {"[Device_No.]", -1},     {"[Device_No.x1]", -1},  {"[Device_No.-1]", -1},
        {"[Device_No.5", -1},     {"[Device_No.5]]", -1},  {"[Device_No.5]x", -1},
        {"[Device_No.+5]", -1},   {"[Device]", -1},        {"Device_No.5]", -1},
        {"[EndOfFile]", -1},
    };
    for (const NumberCase& c : cases) EXPECT_EQ(BlockNumber(c.word), c.number) << c.word;
    EXPECT_TRUE(IsBlockWord("[Device_No.x1]"));  // a block word, but no block
    EXPECT_FALSE(IsBlockWord("[Device"));
    EXPECT_TRUE(IsEndOfFile("[EndOfFile]"));
    EXPECT_FALSE(IsEndOfFile("[EndOfFile]]"));
}

TEST(IniBlockWords, Header) {
    struct Case {
        std::string text;
        bool header;
        const char* word;
    };
    const Case cases[] = {{kHead, true, "[TovinixL.ini]"},
                          {"  \n\t[TovinixL.ini]", true, "[TovinixL.ini]"},
                          {"[Other.ini]\n", false, "[Other.ini]"},
                          {"[TovinixL.ini]x", false, "[TovinixL.ini]x"},
                          {"", false, ""}};
    for (const Case& c : cases) {
        File file = FileOf(c.text);
        // The buffer starts uninitialised, so the empty file also shows that HasHeader stores an
        // empty word when there is nothing to read.
        char word[kWordSize];
        EXPECT_EQ(HasHeader(file.get(), word), c.header) << c.text;
        EXPECT_STREQ(word, c.word);
    }
}

struct ScanCase {
    const char* name;
    std::string text;
    int number;
    bool found;
    long start, end, insert;  // as expected; start and end only when found, insert only when not
    std::vector<std::string> keys;
};

std::string TwoBlocks() {
    return kHead + Block(0, "A", "SupportPoints\t5\n") + Block(1, "B", "SupportPoints\t7\n\tHoldRange\t3\n") + kEnd;
}
// abc is no number and 99999999999 does not fit an int32_t, so Direction and BeepLen do not reach
// the sink, while the pairs after them still do. The empty address must not swallow SupportPoints
// as its value.
std::string Keys() {
    return kHead + Block(0, "", "SupportPoints 10 Direction abc Orientation -1 BeepLen 99999999999 HoldRange 7\n") +
           kEnd;
}
std::string BlockWordLast() { return kHead + Block(0, "A", "") + "\n[Device_No.1]"; }
std::string EndOfDeviceLast() { return kHead + "\n[Device_No.0]\nSupportPoints 3\n[EndOfDevice]"; }
std::string WithoutEndOfDevice() { return kHead + "\n[Device_No.0]\nSupportPoints 3\n" + Block(1, "B", "") + kEnd; }
// Asking for 128 finds nothing although the text has that word, since block numbers end at 127.
std::string OutOfRange() { return kHead + Block(128, "A", "SupportPoints 3\n") + kEnd; }
// Both blocks carry number 1; the first wins and its keys stop before the second, so SupportPoints
// is 3 and not 4.
std::string Twice() { return kHead + Block(1, "A", "SupportPoints 3\n") + Block(1, "B", "SupportPoints 4\n") + kEnd; }
std::string NoEndWord() { return kHead + Block(0, "A", ""); }

class IniBlockScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(IniBlockScan, FindsTheBlockItsPlacesAndKeys) {
    const ScanCase& c = GetParam();
    File file = FileOf(c.text);
    std::vector<std::string> keys;
    const tagBlockScan scan = ScanBlock(file.get(), c.number, [&](const char* key, int32_t value) {
        // The inner sum makes a std::string first; key + "=" would add two pointers and not
        // compile.
        keys.push_back(key + ("=" + std::to_string(value)));
    });
    EXPECT_EQ(scan.Found, c.found);
    if (c.found) {
        EXPECT_EQ(scan.Start, c.start);
        EXPECT_EQ(c.text[size_t(scan.Start)], '\n');
        EXPECT_EQ(scan.End, c.end);
    } else {
        EXPECT_EQ(scan.Insert, c.insert);
    }
    // For a missing block the list is empty: keys of other blocks must not reach the sink.
    EXPECT_EQ(keys, c.keys);
    // Without a sink the places are the same.
    File again = FileOf(c.text);
    // This scan needs a fresh file because the first one has moved the read position.
    const tagBlockScan plain = ScanBlock(again.get(), c.number, nullptr);
    EXPECT_EQ(plain.Found, scan.Found);
    EXPECT_EQ(plain.Start, scan.Start);
    EXPECT_EQ(plain.End, scan.End);
}

// In TwoBlocks the range from Start up to End is exactly the text Block returned, with the newline
// after [EndOfDevice]. A missing block goes in front of [EndOfFile], or at the file's size when
// that word is absent. Asking for -1, which BlockNumber gives for a word that is no block, finds
// nothing. The case names become part of the test names, so they hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniBlockScan,
    ::testing::Values(
        ScanCase{"SecondBlockUpToTheEndWord",
                 TwoBlocks(),
                 1,
                 true,
                 Before(TwoBlocks(), "[Device_No.1]"),
                 Before(TwoBlocks(), "[EndOfFile]"),
                 0,
                 {"SupportPoints=7", "HoldRange=3"}},
        ScanCase{"FirstBlockUpToTheNext",
                 TwoBlocks(),
                 0,
                 true,
                 Before(TwoBlocks(), "[Device_No.0]"),
                 Before(TwoBlocks(), "[Device_No.1]"),
                 0,
                 {"SupportPoints=5"}},
        ScanCase{"NumbersKeptAndWordsSkipped",
                 Keys(),
                 0,
                 true,
                 Before(Keys(), "[Device_No.0]"),
                 Before(Keys(), "[EndOfFile]"),
                 0,
                 {"SupportPoints=10", "Orientation=-1", "HoldRange=7"}},
        ScanCase{"BlockWordAtTheEndOfTheFile",
                 BlockWordLast(),
                 1,
                 true,
                 Before(BlockWordLast(), "[Device_No.1]"),
                 Size(BlockWordLast()),
                 0,
                 {}},
        ScanCase{"EndOfDeviceAtTheEndOfTheFile",
                 EndOfDeviceLast(),
                 0,
                 true,
                 Before(EndOfDeviceLast(), "[Device_No.0]"),
                 Size(EndOfDeviceLast()),
                 0,
                 {"SupportPoints=3"}},
        ScanCase{"WithoutEndOfDeviceEndsBeforeTheNextBlock",
                 WithoutEndOfDevice(),
                 0,
                 true,
                 Before(WithoutEndOfDevice(), "[Device_No.0]"),
                 Before(WithoutEndOfDevice(), "[Device_No.1]"),
                 0,
                 {"SupportPoints=3"}},
        ScanCase{"FirstOfTwoWithOneNumber",
                 Twice(),
                 1,
                 true,
                 Before(Twice(), "[Device_No.1]"),
                 Before(Twice(), "[Device_No.1]\nPhysical_Address\t\tB"),
                 0,
                 {"SupportPoints=3"}},
        ScanCase{
            "MissingBlockGoesBeforeTheEndWord", TwoBlocks(), 2, false, 0, 0, Before(TwoBlocks(), "[EndOfFile]"), {}},
        ScanCase{"MissingBlockWithoutEndWord", NoEndWord(), 1, false, 0, 0, Size(NoEndWord()), {}},
        ScanCase{"NumberOutOfRangeIsNoBlock", OutOfRange(), 128, false, 0, 0, Before(OutOfRange(), "[EndOfFile]"), {}},
        ScanCase{"NoDeviceFigureFindsNothing", TwoBlocks(), -1, false, 0, 0, Before(TwoBlocks(), "[EndOfFile]"), {}}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// The result expected for one text and address. last is the number of the last block reached
// before the search stopped and highest the largest one met; both are -1 when there is no valid
// block.
struct AddressCase {
    const char* name;
    std::string text;
    const char* address;
    AddressMatch match;
    int number, last, highest;
    long keyEnd, insert;  // keyEnd only for kEmpty, insert only for kNone
};

std::string Matching() { return kHead + Block(0, "A", "") + Block(1, "B", "") + Block(2, "", "") + kEnd; }
// Block 1 has no address and comes before block 2 with the wanted C, so the search stops there
// with kEmpty and last is 1.
std::string Empty() { return kHead + Block(0, "A", "") + Block(1, "", "SupportPoints 2\n") + Block(2, "C", "") + kEnd; }
// Block 3 stands before block 0, so last is 0 while highest is 3.
std::string Unmatched() { return kHead + Block(3, "A", "") + Block(0, "B", "") + kEnd; }
std::string UnmatchedNoEnd() { return kHead + Block(3, "A", ""); }
// Block 0 lacks the address key altogether, which does not make it kEmpty; the search goes on to
// block 1.
std::string EmptyBlockFirst() { return kHead + "\n[Device_No.0]\n[Device_No.1]\nPhysical_Address\t\tB\n" + kEnd; }
// A key that is the file's last word does not count as kEmpty either: the result is kNone.
std::string AddressLast() { return kHead + Block(0, "A", "") + "\n[Device_No.2]\nPhysical_Address"; }
// The word after block 0's address key opens the next block. It must start block 1 and not be used
// up as an address, or the match for B would be lost.
std::string ValueIsNextBlock() {
    return kHead + "\n[Device_No.0]\nPhysical_Address\n[Device_No.1]\nPhysical_Address\t\tB\n" + kEnd;
}
std::string BigNumber() { return kHead + Block(200, "B", "") + kEnd; }

class IniAddressSearch : public ::testing::TestWithParam<AddressCase> {};

TEST_P(IniAddressSearch, FindsTheFirstMatchingOrEmptyBlock) {
    const AddressCase& c = GetParam();
    File file = FileOf(c.text);
    const tagAddressScan scan = FindAddressBlock(file.get(), c.address);
    EXPECT_EQ(scan.Match, c.match);
    EXPECT_EQ(scan.Last, c.last);
    if (c.match != AddressMatch::kNone) {
        EXPECT_EQ(scan.Number, c.number);
    }
    if (c.match == AddressMatch::kEmpty) {
        EXPECT_EQ(scan.KeyEnd, c.keyEnd);
    }
    if (c.match == AddressMatch::kNone) {
        EXPECT_EQ(scan.Highest, c.highest);
        EXPECT_EQ(scan.Insert, c.insert);
    }
}

// The place right behind the key in the given block. The block's number is part of the searched
// text because the key occurs in several blocks.
long AfterAddressKeyOf(const std::string& text, int number) {
    const std::string block = "[Device_No." + std::to_string(number) + "]\nPhysical_Address";
    return static_cast<long>(text.find(block) + block.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniAddressSearch,
    ::testing::Values(
        AddressCase{"Matching", Matching(), "B", AddressMatch::kMatch, 1, 1, 1, 0, 0},
        AddressCase{"EmptyBeforeMatching", Empty(), "C", AddressMatch::kEmpty, 1, 1, 1, AfterAddressKeyOf(Empty(), 1),
                    0},
        AddressCase{"NoneGoesBeforeTheEndWord", Unmatched(), "C", AddressMatch::kNone, -1, 0, 3, 0,
                    Before(Unmatched(), "[EndOfFile]")},
        AddressCase{"NoneWithoutEndWord", UnmatchedNoEnd(), "C", AddressMatch::kNone, -1, 3, 3, 0,
                    Size(UnmatchedNoEnd())},
        AddressCase{"EmptyBlockDoesNotHideTheNext", EmptyBlockFirst(), "B", AddressMatch::kMatch, 1, 1, 1, 0, 0},
        AddressCase{"AddressKeyAtTheEndOfTheFile", AddressLast(), "C", AddressMatch::kNone, -1, 2, 2, 0,
                    Size(AddressLast())},
        AddressCase{"BlockWordAsValueStartsTheNextBlock", ValueIsNextBlock(), "B", AddressMatch::kMatch, 1, 1, 1, 0, 0},
        AddressCase{"NumberOutOfRangeIsNoBlock", BigNumber(), "B", AddressMatch::kNone, -1, -1, -1, 0,
                    Before(BigNumber(), "[EndOfFile]")},
        AddressCase{"NoBlocks", kHead + kEnd, "B", AddressMatch::kNone, -1, -1, -1, 0,
                    Before(kHead + kEnd, "[EndOfFile]")}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

}  // namespace
