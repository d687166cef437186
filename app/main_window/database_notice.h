#pragma once

#include <functional>
#include <string>

#include "store/damaged_database.h"

namespace kestry::app {

// Language texts of the database notices: a damaged file kept aside ("%s" the name it was kept
// as), and a database that cannot be used ("%s" its path, then "%s" why).
inline constexpr int kTextDatabaseKeptAside = 990;
inline constexpr int kTextDatabaseUnusable = 991;

// What the user is told about the database the window opened at start; empty when it opened as
// it was.
std::string DatabaseNotice(const store::DatabaseOpening& opening, const std::string& path,
                           const std::function<std::string(int)>& text);

}  // namespace kestry::app
