#pragma once

#include <iosfwd>
#include <string>

namespace kestry::store {
class ConfigStore;
}

namespace kestry::cli {

// The device tag that names the database file until config.xml names one.
inline constexpr char kDefaultDeviceTag[] = "km01";

// --db PATH, or the database file of the device tag below `userDataFolder` (empty: the per-user
// data folder).
std::string DatabasePath(const std::string& dbOption, const std::string& userDataFolder, const std::string& tag);

// The current profile: the active one. A database without profiles first gets four default
// profiles with the first one active; a database without an active profile gets its first one
// made active. 0 when the store cannot provide one.
int CurrentProfile(store::ConfigStore& store);

// `settings`: prints every key=value of the current profile of the database at `path`.
int CmdSettings(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace kestry::cli
