#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/zip/zip.h"

namespace kestry::upgrade {

// Unpacking stops (and fails) beyond this many bytes in all.
inline constexpr uint64_t kExtractLimit = 512ull * 1024 * 1024;

// Unpacks every entry of the archive below `folder`, in archive order,
// creating folders as needed. Names are read with "\" as a separator too.
// False when the archive cannot be opened or any entry fails: a name that is
// absolute, has a drive letter or a ".." part, an entry that is not a regular
// file or a folder (links, devices), a read, write or CRC error. The file an
// entry was being written to is removed on failure. Unix permissions are
// restored for entries made on Unix.
bool ExtractZip(const std::string& zipPath, const std::string& folder,
                platform::IZipOpener& opener = platform::MinizipOpener(), std::string* error = nullptr);

// The entry name as a relative path below the folder ("a/b.bin"; "a/" for
// a folder), or nullopt when the name could leave the folder.
std::optional<std::string> SafeEntryPath(const std::string& name);

}  // namespace kestry::upgrade
