#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/settings/settings_store.h"

namespace kestry::platform {

// Settings held in memory, for tests. The failure switches stand for a key
// that cannot be opened, created or written.
class MemorySettingsStore : public ISettingsStore {
public:
    SettingsState State() override;
    bool Create() override;
    std::optional<std::string> Read(std::string_view name) override;
    bool Write(std::string_view name, std::string_view value) override;

    bool exists = false;
    bool failOpen = false;
    bool failCreate = false;
    bool failWrite = false;
    std::map<std::string, std::string, std::less<>> values;

private:
    std::mutex lock_;
};

}  // namespace kestry::platform
