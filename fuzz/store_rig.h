#pragma once

#include <memory>
#include <string>
#include <vector>

#include "store/config_store.h"

struct sqlite3;

namespace kestry::fuzz {

// A configuration store in memory for one input, filled with what an import or a restore can refer to:
// the four default profiles (1 is current), lighting effects of profile 1, a macro with
// events, a text, and program and web-page entries. A second connection to the same
// database reads it behind the store's back.
class StoreRig {
public:
    StoreRig();
    ~StoreRig();
    StoreRig(const StoreRig&) = delete;
    StoreRig& operator=(const StoreRig&) = delete;

    store::ConfigStore& Store() { return *store_; }
    int MacroId() const { return macroId_; }

    // Every row of every table, leaving out the rows of one profile and of one macro (0: none).
    std::vector<std::string> Rows(int exceptProfile = 0, int exceptMacro = 0);
    // The rows of one query, each as its columns joined.
    std::vector<std::string> Query(const std::string& sql);
    // The same as every store is before its input: read once from the filled store it is copied from.
    static const std::vector<std::string>& RowsBefore(int exceptProfile = 0, int exceptMacro = 0);
    static const std::vector<std::string>& QueryBefore(const std::string& sql);

    // The database passes quick_check and a second store still opens it and reads the profiles.
    void CheckSound();

private:
    std::unique_ptr<store::ConfigStore> store_;
    sqlite3* peek_ = nullptr;
    int macroId_ = 0;
};

}  // namespace kestry::fuzz
