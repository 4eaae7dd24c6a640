// The command line: the version options print their line and end before any window system
// is asked for (no display here, and the xcb platform would refuse to start without one).
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"

namespace {

// Starts the utility as a child with a pipe for its output, then compares the collected text and
// exit code with each case. RunUtility reads to end of file before it waits for the child, so a
// child blocked on a full pipe cannot deadlock with it. A status of -1 means that the pipe or the
// child could not be made.
struct Outcome {
    std::string out;
    int status;
};

Outcome RunUtility(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {"", -1};
    std::vector<std::string> all = {TOVINIXU};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = StartChild(all, -1, pipeFds[1], {pipeFds[0], pipeFds[1]}, [] {
        unsetenv("DISPLAY");
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    });
    if (pid < 0) return {"", -1};
    // The parent's copy of the write end has to go first: while it stays open, read reports no end
    // of file and the loop below hangs.
    close(pipeFds[1]);
    Outcome run = {"", -1};
    char chunk[256];
    ssize_t got;
    while ((got = read(pipeFds[0], chunk, sizeof chunk)) > 0) run.out.append(chunk, static_cast<size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal becomes 128 plus its number, such as 139 for signal 11, so it cannot pass
    // for exit code 0.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

struct VersionCase {
    std::vector<std::string> args;
    const char* out;
};

const char kShort[] = "\n\t\tTovinixUtility version: [v1.1.1503]\n\n";
const char kLong[] = "\n\t\tTovinixUtility Reversion: [v1.1.1503_Release]\n\n";

}  // namespace

class VersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionTest, PrintsOnlyTheVersionLine) {
    const Outcome run = RunUtility(GetParam().args);
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.status, 0);
}

// When both letters are given the short line wins, whether they come apart or joined.
INSTANTIATE_TEST_SUITE_P(Cli, VersionTest,
                         ::testing::Values(VersionCase{{"-v"}, kShort}, VersionCase{{"-V"}, kLong},
                                           VersionCase{{"-V", "-v"}, kShort}, VersionCase{{"-vV"}, kShort},
                                           // Unknown options and a missing argument are ignored.
                                           VersionCase{{"-x", "-V", "-q"}, kLong},
                                           VersionCase{{"-d", "0", "-p", "7", "-v"}, kShort},
                                           VersionCase{{"-v", "-d"}, kShort}));
