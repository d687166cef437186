#pragma once

#include <string>
#include <vector>

namespace kestry::platform {

// Whether the program starts by itself when the user logs in.
class IAutorun {
public:
    virtual ~IAutorun() = default;

    virtual bool IsEnabled() = 0;
    // Registers the program to start at login as `executable args...`.
    virtual bool Enable(const std::string& executable, const std::vector<std::string>& args) = 0;
    // Removes the registration; true also when there was none.
    virtual bool Disable() = 0;
};

// Test double: remembers the last command.
class MemoryAutorun : public IAutorun {
public:
    bool IsEnabled() override { return enabled; }
    bool Enable(const std::string& executable, const std::vector<std::string>& args) override
    {
        if (failWrite) return false;
        command = args;
        command.insert(command.begin(), executable);
        enabled = true;
        return true;
    }
    bool Disable() override
    {
        if (failWrite) return false;
        enabled = false;
        command.clear();
        return true;
    }

    bool enabled = false;
    bool failWrite = false;
    std::vector<std::string> command;
};

}  // namespace kestry::platform
