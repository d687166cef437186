#include "store/damaged_database.h"

#include <filesystem>
#include <system_error>

#include "platform/core/trace.h"

namespace kestry::store {
namespace {

namespace fs = std::filesystem;

// Files SQLite keeps beside a database; they belong to it and move with it.
constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

bool Exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The first free name of the form NAME.damaged, NAME.damaged-2, ... (companions free as well).
std::string FreeAsideName(const std::string& path)
{
    for (int n = 1;; ++n) {
        std::string name = path + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n));
        bool free = !Exists(name);
        for (const char* suffix : kCompanionSuffixes) free = free && !Exists(name + suffix);
        if (free) return name;
    }
}

}  // namespace

DatabaseOpening OpenKeepingDamagedAside(ConfigStore& store, const std::string& path)
{
    DatabaseOpening result;
    result.open = store.OpenPath(path);
    if (result.open) return result;
    if (store.LastOpenFailure() != OpenFailure::Damaged) {
        result.error = store.LastOpenError();
        return result;
    }
    const std::string aside = FreeAsideName(path);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        platform::Trace("km: the damaged database cannot be moved aside: " + ec.message());
        result.error = "damaged, and it cannot be moved aside: " + ec.message();
        return result;
    }
    // A journal left beside a new file of the same name would be played into it.
    for (const char* suffix : kCompanionSuffixes) {
        if (!Exists(path + suffix)) continue;
        fs::rename(path + suffix, aside + suffix, ec);
        if (ec) {
            platform::Trace(std::string("km: the damaged database's ") + suffix + " file cannot be moved aside");
            result.error = "damaged; kept as " + aside + ", but its " + suffix + " file cannot be moved aside";
            return result;
        }
    }
    result.keptAs = aside;
    platform::Trace("km: the damaged database was kept as " + aside + "; a new one is started");
    result.open = store.OpenPath(path);
    if (!result.open) result.error = store.LastOpenError();
    return result;
}

}  // namespace kestry::store
