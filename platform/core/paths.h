#pragma once

#include <string>
#include <string_view>

namespace kestry::platform {

// The product's name; it names the per-user folders.
inline constexpr char kDeviceName[] = "Kestry Mouse";

// Folder of the running executable, with a trailing '/'. Files installed
// beside the program (config.xml, language/, skins/) are found through it.
std::string ProgramFolder();

// $XDG_DATA_HOME (default ~/.local/share) followed by "<name> Files/",
// with a trailing '/'. Holds the "db" and "temp" subfolders.
std::string GetUserDataFolder(std::string_view deviceName = kDeviceName);

// $XDG_CONFIG_HOME (default ~/.config) followed by "<name>/", trailing '/'.
std::string GetUserConfigFolder(std::string_view deviceName = kDeviceName);

// Converts a relative name written with backslashes ("db\x.db") to a Linux
// path: '\' becomes '/', doubled separators collapse to one.
std::string FromWindows(std::string_view path);

// Creates the folder and every missing parent (mode 0700 for new folders).
// True when the folder exists afterwards.
bool CreateFolderPath(const std::string& path);

bool PathExists(const std::string& path);

}  // namespace kestry::platform
