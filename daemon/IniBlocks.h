// The controller blocks of the settings file as words and byte places: which word opens a block
// and its number, where a block lies, its keys and values, and the search for the block of a
// physical address. What a key sets and every rewrite of the file stay with the device.
#ifndef TOVINIX_DAEMON_INIBLOCKS_H
#define TOVINIX_DAEMON_INIBLOCKS_H

#include <cstdint>
#include <cstdio>
#include <functional>

#include "IniWords.h"

constexpr int kHighestBlockNo = 127;  // the device figure is a signed byte
constexpr char kEndOfDevice[] = "[EndOfDevice]";
constexpr char kEndOfFile[] = "[EndOfFile]";

bool IsBlockWord(const char* word);  // begins "[Device_No."
bool IsEndOfFile(const char* word);  // "[EndOfFile]"
// The number of a "[Device_No.N]" word: digits only, 0 to 127; -1 for any other word.
int BlockNumber(const char* word);

// Reads the first word of file into word; true when it is the settings file's header.
bool HasHeader(FILE* file, char (&word)[kWordSize]);

// Where a block lies: from the line end in front of its "[Device_No.N]" word up to (not
// including) the last white space before the next word after its "[EndOfDevice]". A block
// without "[EndOfDevice]" ends before the next block or the end word.
struct tagBlockScan {
    bool Found = false;
    long Start = 0;
    long End = 0;
    long Insert = 0;  // the line end in front of "[EndOfFile]", else the end of the file
};

// Each (key, decimal value) of a block, -1 included; keys without a number are not handed on.
using IniKeySink = std::function<void(const char* key, int32_t value)>;

// Finds block number in file, which is at its start (the header first). With a sink, the block's
// keys go to it and the read is logged.
tagBlockScan ScanBlock(FILE* file, int number, const IniKeySink& sink);

enum class AddressMatch { kNone, kMatch, kEmpty };

// The first block, in file order, whose Physical_Address is address or empty; file at its start.
struct tagAddressScan {
    AddressMatch Match = AddressMatch::kNone;
    int Number = -1;   // that block's number
    int Last = -1;     // the last block number seen
    long KeyEnd = 0;   // kEmpty: the byte after the word Physical_Address
    int Highest = -1;  // kNone: the highest block number seen, -1 none
    long Insert = 0;   // kNone: where a new block goes (as tagBlockScan::Insert)
};
tagAddressScan FindAddressBlock(FILE* file, const char* address);

#endif
