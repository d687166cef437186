#pragma once

#include <string>

#include "platform/process/process.h"

namespace kestry::upgrade {

// The script beside the program that makes the device in update mode
// accessible to the user ("DfuRepair.sh"). It asks for administrator rights
// itself when it has to change something.
class RepairScript {
public:
    // How long the script (and the password prompt it may show) may take.
    static constexpr int kDefaultTimeoutMs = 120000;

    RepairScript(platform::IProcessLauncher& launcher, std::string programFolder, int timeoutMs = kDefaultTimeoutMs)
        : launcher_(launcher), folder_(std::move(programFolder)), timeoutMs_(timeoutMs)
    {
    }

    // Variables for the script's environment (the simulated update mode).
    void SetOptions(platform::ProcessOptions options) { options_ = std::move(options); }

    // The script's path: the program folder followed by "/DfuRepair.sh".
    std::string Path() const;

    // Runs the script and waits for it. True when it ended with status 0;
    // otherwise *detail says why (not started, its last output line, the
    // exit status, or the time-out, after which it is killed).
    bool Run(std::string* detail = nullptr);

private:
    platform::IProcessLauncher& launcher_;
    std::string folder_;
    int timeoutMs_;
    platform::ProcessOptions options_;
};

}  // namespace kestry::upgrade
