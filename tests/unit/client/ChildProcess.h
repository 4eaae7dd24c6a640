// Starts a test's helper program as a child process with some of its standard streams on pipe
// ends of the caller's.
#ifndef TOVINIX_TESTS_CLIENT_CHILDPROCESS_H
#define TOVINIX_TESTS_CLIENT_CHILDPROCESS_H

#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

// The child's standard input and output become `in` and `out` (-1 keeps its own); `closeFds`
// are closed in it, `prepare` runs in it before the exec (its environment, say). The child's
// pid, or -1; a program that cannot be run ends the child with 127.
inline pid_t StartChild(std::vector<std::string> args, int in, int out, const std::vector<int>& closeFds,
                        const std::function<void()>& prepare = {}) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (in >= 0) dup2(in, STDIN_FILENO);
    if (out >= 0) dup2(out, STDOUT_FILENO);
    for (int fd : closeFds) close(fd);
    if (prepare) prepare();
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

#endif
