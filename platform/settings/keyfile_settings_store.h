#pragma once

#include <string>

#include "platform/settings/settings_store.h"

namespace kestry::platform {

// Settings in an INI-style file, group "Settings", one string per value.
// "The key exists" means the file exists. Every call reads the file afresh
// and every write replaces it atomically, under one lock for the process.
class KeyFileSettingsStore : public ISettingsStore {
public:
    // The default file: GetUserConfigFolder() + "settings.ini".
    KeyFileSettingsStore();
    explicit KeyFileSettingsStore(std::string path);

    SettingsState State() override;
    bool Create() override;
    std::optional<std::string> Read(std::string_view name) override;
    bool Write(std::string_view name, std::string_view value) override;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace kestry::platform
