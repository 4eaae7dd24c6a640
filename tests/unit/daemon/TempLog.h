// A scratch directory for one test, with the daemon's log redirected into it.
#ifndef TOVINIX_TESTS_UNIT_DAEMON_TEMPLOG_H
#define TOVINIX_TESTS_UNIT_DAEMON_TEMPLOG_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "DebugPrint.h"

class TempLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tovinix-unit.XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so pattern has to be a writable
        // array.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Dir = pattern;
        // LogPath is shared by the whole test program, so each test points it at its own directory
        // before logging anything.
        snprintf(LogPath, sizeof LogPath, "%s/daemon.log", m_Dir.c_str());
        DebugLevel = 0xFFFFFFFF;
        ShowDebugPosition = 0;
    }
    void TearDown() override { std::system(("rm -rf '" + m_Dir + "'").c_str()); }

    std::string Path(const std::string& name) const { return m_Dir + "/" + name; }

    // A file that does not exist reads as an empty string, so tests can search a log that was
    // never written.
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void WriteFile(const std::string& path, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text can be read back at
        // once; old content is replaced.
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Log() const { return ReadFile(LogPath); }

    std::string m_Dir;
};

#endif
