#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestry::platform {

// Whether the program's settings key can be used.
enum class SettingsState {
    Present,  // exists and is readable
    Missing,  // does not exist yet (first start)
    Failed,   // exists but cannot be opened or read
};

// The per-user store of named text values that the program keeps between runs
// (language, remembered device, start-up and close behaviour). One key holds
// them all. Calls may come from any thread.
class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;

    virtual SettingsState State() = 0;
    // Creates the empty key. True when it exists afterwards.
    virtual bool Create() = 0;
    // The value; nullopt when it, or the key, is missing or unreadable.
    virtual std::optional<std::string> Read(std::string_view name) = 0;
    // Stores the value in an existing key. False when the key is missing,
    // unreadable or cannot be written.
    virtual bool Write(std::string_view name, std::string_view value) = 0;
};

}  // namespace kestry::platform
