#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/process/process.h"

namespace kestry::platform {

// Test double: children that print scripted output and end as scripted, and
// a record of every start. A program path without a script cannot be started
// (ENOENT).
class FakeLauncher : public IProcessLauncher {
public:
    struct Script {
        std::vector<std::string> chunks;  // what the reads return, in order
        ProcessExit exit{true, true, 0, 0};
        bool endsOnItsOwn = true;  // false: Wait never sees it end (until killed)
        int startError = 0;        // non-zero: starting fails with this errno
        bool holdAtEnd = false;    // after the chunks, reads wait until Release()
    };
    struct Started {
        std::vector<std::string> argv;
        ProcessOptions options;
    };

    void SetScript(const std::string& program, Script script);
    std::vector<Started> Starts() const;
    // Children that were killed, by program path.
    std::vector<std::string> Killed() const;
    // Lets children held at the end of their output end it (any thread).
    void Release();

    std::unique_ptr<IChildProcess> Start(const std::vector<std::string>& argv, const ProcessOptions& options,
                                         int* error) override;

private:
    friend class FakeChild;
    void RecordKill(const std::string& program);
    void WaitForRelease();

    mutable std::mutex mutex_;
    std::map<std::string, Script> scripts_;
    std::vector<Started> starts_;
    std::vector<std::string> killed_;
    std::condition_variable releasedCv_;
    bool released_ = false;
};

}  // namespace kestry::platform
