#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestry::platform {

// How a child process ended.
struct ProcessExit {
    bool ended = false;   // false while it runs, or when it could not be waited for
    bool exited = false;  // ended by exiting (code valid) rather than by a signal
    int code = -1;
    int signal = 0;
    bool Succeeded() const { return ended && exited && code == 0; }
};

// A started child whose standard output and standard error come to this
// process through one pipe. Its standard input is /dev/null and it has no
// controlling terminal. The object owns the pipe and the process: it is
// reaped at the latest when the object goes (killed first when it will not end).
class IChildProcess {
public:
    virtual ~IChildProcess() = default;
    // Reads at most size bytes of the child's output. Returns the bytes read,
    // 0 at the end of the output, -1 on a read error, -2 when nothing came
    // within timeoutMs (a negative time-out waits without limit).
    virtual long Read(char* buf, size_t size, int timeoutMs = -1) = 0;
    // Closes this side of the pipe; the child's further writes fail.
    virtual void CloseOutput() = 0;
    // Waits for the child to end; false when it has not ended within timeoutMs
    // (negative: no limit). Exit() tells how it ended.
    virtual bool Wait(int timeoutMs) = 0;
    virtual ProcessExit Exit() const = 0;
    // Ends the child at once (SIGKILL) and reaps it.
    virtual void Kill() = 0;
};

struct ProcessOptions {
    // Variables added to (or replaced in) the inherited environment.
    std::vector<std::pair<std::string, std::string>> environment;
};

// Starts programs with an argument vector; never through a shell.
class IProcessLauncher {
public:
    virtual ~IProcessLauncher() = default;
    // argv[0] is the program's path. Null when it could not be started; *error
    // (when given) is then the errno value that says why.
    virtual std::unique_ptr<IChildProcess> Start(const std::vector<std::string>& argv, const ProcessOptions& options,
                                                 int* error) = 0;
};

// posix_spawn with a pipe (O_CLOEXEC) on standard output and error.
std::unique_ptr<IProcessLauncher> MakePosixLauncher();

// Splits a command line into its arguments: blanks separate them, double
// quotes group (and are dropped), nothing else is special (a backslash is a
// plain character). Empty quotes give an empty argument.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

}  // namespace kestry::platform
