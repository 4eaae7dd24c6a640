// The settings file as a sequence of white-space separated words, shared by the general-section
// reader and the device-block reader and writer.
#ifndef TOVINIX_DAEMON_INIWORDS_H
#define TOVINIX_DAEMON_INIWORDS_H

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

constexpr size_t kWordSize = 64;  // a word is at most 63 characters; the rest of a longer one is dropped

// One word of look-ahead so that a key without a value does not swallow the next key. Each word
// keeps its byte places in the file, so that a block can be found and replaced in place.
class WordReader {
public:
    explicit WordReader(FILE* file) : m_File(file) {}

    // The next word into word; false at the end of the file.
    bool Next(char (&word)[kWordSize]) {
        if (m_HavePending) {
            memcpy(word, m_Pending, kWordSize);
            m_Start = m_PendingStart;
            m_End = m_PendingEnd;
            m_HavePending = false;
            return true;
        }
        int c;
        do {
            c = Get();
        } while (c != EOF && isspace(c));
        if (c == EOF) {
            m_Start = m_End = m_Offset;
            return false;
        }
        m_Start = m_Offset - 1;
        size_t length = 0;
        for (; c != EOF && !isspace(c); c = Get()) {
            if (length < kWordSize - 1) word[length++] = static_cast<char>(c);
        }
        m_End = c == EOF ? m_Offset : m_Offset - 1;
        word[length] = '\0';
        return true;
    }

    void PutBack(const char (&word)[kWordSize]) {
        memcpy(m_Pending, word, kWordSize);
        m_PendingStart = m_Start;
        m_PendingEnd = m_End;
        m_HavePending = true;
    }

    // Byte places of the last word read: its first byte and the byte after it; both are the
    // file's length once Next found no word.
    long Start() const { return m_Start; }
    long End() const { return m_End; }

private:
    int Get() {
        int c = getc(m_File);
        if (c != EOF) ++m_Offset;
        return c;
    }

    FILE* m_File;
    long m_Offset = 0;
    long m_Start = 0;
    long m_End = 0;
    char m_Pending[kWordSize] = {};
    long m_PendingStart = 0;
    long m_PendingEnd = 0;
    bool m_HavePending = false;
};

// A whole word as a decimal number; false when it is none or does not fit in 32 bits.
bool ParseSigned(const char* word, int32_t* value);

// The value word after a key; a word that is no value is left for the next key.
template <typename T, typename Parse>
bool ReadValue(WordReader* reader, T* value, Parse parse) {
    char word[kWordSize];
    if (!reader->Next(word)) return false;
    if (parse(word, value)) return true;
    reader->PutBack(word);
    return false;
}

#endif
