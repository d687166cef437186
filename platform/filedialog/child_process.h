#pragma once

// Running a chooser program as a child process. Private to the file dialog.

#include <string>
#include <vector>

namespace kestry::platform {

class CancelSignal;

struct ChildResult {
    bool started = false;
    std::string startError;  // why it did not start
    bool exited = false;     // ended by exit (not by a signal)
    int exitStatus = -1;
    bool cancelled = false;  // ended because `cancel` fired
    std::string out;         // standard output
    std::string err;         // standard error
};

// The full path of an executable `name` on $PATH; empty when there is none.
std::string FindOnPath(const std::string& name);

// Runs `path` with `args` (argv[1...]; never through a shell) and waits for it to end, reading
// its output. Standard input is /dev/null. `cancel` ends it (SIGTERM, then SIGKILL).
ChildResult RunChild(const std::string& path, const std::vector<std::string>& args, CancelSignal& cancel);

}  // namespace kestry::platform
