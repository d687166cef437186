#pragma once

#include <string>
#include <vector>

namespace kestry::platform {

// The executable a command name stands for: a name with a '/' as it is,
// anything else searched in $PATH. Empty when there is no such executable
// regular file.
std::string FindProgram(const std::string& name);

// Starts argv[0] (found as FindProgram finds it) with the argument vector,
// detached from this process: in a session of its own, standard streams on
// /dev/null, other descriptors closed, default signal dispositions. The
// program is not this process's child, so it is never left as a zombie.
// True once the program has been executed; false when it could not be.
bool SpawnDetached(const std::vector<std::string>& argv);

}  // namespace kestry::platform
