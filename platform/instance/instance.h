#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestry::platform {

// What a later start of the program asks of the instance that runs.
enum class InstanceCommand {
    Activate,     // show the main window normally and raise it (also out of the tray)
    ExitRequest,  // the outside exit request: leave through the orderly exit
};

// The single-instance rule: one lock held for the life of the process and a
// local socket beside it through which later starts reach the first one.
class IInstance {
public:
    virtual ~IInstance() = default;

    // Takes the lock. True for the first instance; false when another process
    // holds it. A lock that cannot be made at all counts as the first instance.
    virtual bool Acquire() = 0;
    // First instance: starts taking commands. `onCommand` runs on a thread of
    // the implementation; it must only hand the command over (post a message).
    virtual bool Listen(std::function<void(InstanceCommand)> onCommand) = 0;
    // Later instance: delivers a command to the first one; true once that one
    // has taken it. False when nothing listens (the first one has no main
    // window yet, or is gone) or it does not answer within about a second.
    virtual bool Send(InstanceCommand command) = 0;
};

// The Linux instance: a lock file held with flock in
// $XDG_RUNTIME_DIR/<folder>/instance.lock (else /tmp/<folder>-<uid>/) and a
// Unix-domain socket beside it. `folder` is e.g. "kestry-mouse".
std::unique_ptr<IInstance> MakeInstance(const std::string& folder);

// Test double: instances that share one `MemoryInstanceHub` see each other.
struct MemoryInstanceHub {
    bool held = false;
    std::function<void(InstanceCommand)> listener;
    std::vector<InstanceCommand> sent;
};

class MemoryInstance : public IInstance {
public:
    explicit MemoryInstance(MemoryInstanceHub& hub) : hub_(hub) {}
    bool Acquire() override
    {
        if (hub_.held) return false;
        hub_.held = owner_ = true;
        return true;
    }
    bool Listen(std::function<void(InstanceCommand)> onCommand) override
    {
        if (!owner_) return false;
        hub_.listener = std::move(onCommand);
        return true;
    }
    bool Send(InstanceCommand command) override
    {
        hub_.sent.push_back(command);
        if (!hub_.listener) return false;
        hub_.listener(command);
        return true;
    }

private:
    MemoryInstanceHub& hub_;
    bool owner_ = false;
};

}  // namespace kestry::platform
