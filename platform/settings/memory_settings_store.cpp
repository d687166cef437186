/*
 * In-memory settings store whose public switches script each failure, all guarded by one mutex.
 */
#include "platform/settings/memory_settings_store.h"

namespace kestry::platform {

SettingsState MemorySettingsStore::State()
{
    std::lock_guard lock(lock_);
    // Missing wins over failOpen.
    if (!exists) return SettingsState::Missing;
    return failOpen ? SettingsState::Failed : SettingsState::Present;
}

bool MemorySettingsStore::Create()
{
    std::lock_guard lock(lock_);
    // Create keeps any values already set.
    if (failCreate) return false;
    exists = true;
    return true;
}

std::optional<std::string> MemorySettingsStore::Read(std::string_view name)
{
    std::lock_guard lock(lock_);
    if (!exists || failOpen) return std::nullopt;
    // The transparent comparator finds by string_view without building a string.
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

bool MemorySettingsStore::Write(std::string_view name, std::string_view value)
{
    std::lock_guard lock(lock_);
    // Writing needs a store that exists and opens.
    if (!exists || failOpen || failWrite) return false;
    values[std::string(name)] = std::string(value);
    return true;
}

}  // namespace kestry::platform
