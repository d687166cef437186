#pragma once

#include <string>

#include "store/config_store.h"

namespace kestry::store {

// How the program's database came to be open.
struct DatabaseOpening {
    bool open = false;
    // A damaged file found at the path was moved here (with its journal files), and a new database
    // was created in its place. Empty when nothing was moved.
    std::string keptAs;
    // Why the database cannot be used, when it is not open.
    std::string error;
};

// Opens the database at `path`. A file that is damaged or not a database is never deleted nor
// written: it is renamed beside itself ("NAME.damaged", else "NAME.damaged-2", ...), its rollback
// journal and WAL files with it, so that it can still be rescued, and a new database is created in
// its place. A file that cannot be opened for any other reason (access rights, a lock) stays as it is.
DatabaseOpening OpenKeepingDamagedAside(ConfigStore& store, const std::string& path);

}  // namespace kestry::store
