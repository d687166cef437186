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

// `settings`: prints every key=value of the current profile of the database at `path`.
int CmdSettings(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace kestry::cli
