/*
 * Searches the settings file for controller blocks and reports their byte places without changing
 * the file. ScanBlock looks for a block number, FindAddressBlock for a physical address; both skip
 * the header word and then advance with NextBeforeEnd, which stops at the end word and notes where
 * a new block would go. The file must be at its start, because WordReader counts its offsets from
 * the place where it begins reading.
 */
#include "IniBlocks.h"

#include <cstring>

#include "DebugPrint.h"
#include "MainIni.h"

namespace {

constexpr char kBlockWord[] = "[Device_No.";
constexpr size_t kBlockWordLength = sizeof kBlockWord - 1;
constexpr char kAddressKey[] = "Physical_Address";
constexpr char kFirstKeyAfterAddress[] = "SupportPoints";

// The next word before the end word; false at the end word or the end of the file, with insert
// the place where a new block goes: the line end in front of the end word, else the file's end.
bool NextBeforeEnd(WordReader* reader, char (&word)[kWordSize], long* insert) {
    if (!reader->Next(word)) {
        *insert = reader->Start();
        return false;
    }
    if (IsEndOfFile(word)) {
        *insert = reader->Start() - 1;
        return false;
    }
    return true;
}

}  // namespace

bool IsBlockWord(const char* word) { return strncmp(word, kBlockWord, kBlockWordLength) == 0; }
bool IsEndOfFile(const char* word) { return strcmp(word, kEndOfFile) == 0; }

int BlockNumber(const char* word) {
    if (!IsBlockWord(word)) return -1;
    const char* digit = word + kBlockWordLength;
    int number = 0;
    const char* p = digit;
    for (; *p >= '0' && *p <= '9'; ++p) {
        number = number * 10 + (*p - '0');
        // Checked after each digit, so a long row of digits is refused before the int can
        // overflow; 128 already gives -1.
        if (number > kHighestBlockNo) return -1;
    }
    // Refuses a word without digits, "[Device_No.]", and one with anything but the bracket after
    // them, "[Device_No.3x]".
    if (p == digit || strcmp(p, "]") != 0) return -1;
    return number;
}

bool HasHeader(FILE* file, char (&word)[kWordSize]) {
    WordReader reader(file);
    word[0] = '\0';
    reader.Next(word);
    return strcmp(word, kSettingsHeader) == 0;
}

tagBlockScan ScanBlock(FILE* file, int number, const IniKeySink& sink) {
    tagBlockScan scan;
    WordReader reader(file);
    char word[kWordSize];
    reader.Next(word);  // the header
    while (true) {
        if (!NextBeforeEnd(&reader, word, &scan.Insert)) return scan;
        // BlockNumber returns -1 for ordinary words, so without the first test a negative number
        // would match one of them.
        if (number >= 0 && BlockNumber(word) == number) break;
    }
    scan.Found = true;
    scan.Start = reader.Start() - 1;
    if (sink) DBGPRINT(LOG_PARAM, "Read device.[%d] parameters", number);
    while (true) {
        if (!reader.Next(word)) {
            scan.End = reader.Start();
            break;
        }
        if (IsBlockWord(word) || IsEndOfFile(word)) {
            scan.End = reader.Start() - 1;
            break;
        }
        if (strcmp(word, kEndOfDevice) == 0) {
            long after = reader.End();
            char next[kWordSize];
            // White space after "[EndOfDevice]" counts as part of the block, except the last byte
            // before the next word. If the end word stops at byte 300 and the next word starts at
            // 303, End is 302.
            long stop = reader.Next(next) ? reader.Start() - 1 : reader.Start();
            scan.End = stop > after ? stop : after;
            break;
        }
        int32_t value;
        // The value is read even without a sink, so that it is not taken for the next key.
        if (ReadValue(&reader, &value, ParseSigned) && sink) sink(word, value);
    }
    return scan;
}

tagAddressScan FindAddressBlock(FILE* file, const char* address) {
    tagAddressScan scan;
    WordReader reader(file);
    char word[kWordSize];
    reader.Next(word);  // the header
    while (true) {
        if (!NextBeforeEnd(&reader, word, &scan.Insert)) return scan;
        int number = BlockNumber(word);
        if (number < 0) continue;
        scan.Last = number;
        // Last and Highest differ when blocks are out of order: 3 followed by 1 gives Last 1 and
        // Highest 3.
        if (number > scan.Highest) scan.Highest = number;
        char key[kWordSize];
        char value[kWordSize];
        if (!reader.Next(key)) continue;
        if (IsBlockWord(key) || IsEndOfFile(key)) {
            // A block without keys: the word goes back so that the loop treats it as the next
            // block or the end.
            reader.PutBack(key);
            continue;
        }
        // Taken before the value is read, because Next moves End on to that word.
        long keyEnd = reader.End();
        if (!reader.Next(value)) continue;
        if (strcmp(value, address) == 0) {
            scan.Match = AddressMatch::kMatch;
            scan.Number = number;
            return scan;
        }
        // An address key without a value shows up as the following key, SupportPoints, in the
        // value's place.
        if (strcmp(key, kAddressKey) == 0 && strcmp(value, kFirstKeyAfterAddress) == 0) {
            scan.Match = AddressMatch::kEmpty;
            scan.Number = number;
            scan.KeyEnd = keyEnd;
            return scan;
        }
        reader.PutBack(value);  // a block's value may be the next block's word
    }
}
