#pragma once

#include <map>
#include <string>
#include <vector>

namespace kestry::tests {

struct ProcessResult {
    int exitCode = -1;  // -1 when the program could not be started or did not exit normally
    std::string out;    // standard output
    std::string err;    // standard error
};

// Runs argv[0] (searched in PATH) with the arguments of argv, no shell between.
// `env` adds to or replaces variables of this process's environment.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {});

// A fresh folder below the system temp folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace kestry::tests
