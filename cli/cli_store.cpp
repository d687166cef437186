/*
 * Locates and opens the command-line tool's database and prints the current profile's settings.
 * DatabasePath chooses the file and OpenStore prepares it for commands with the run's language.
 * CmdSettings opens the file itself, without that preparation.
 */
#include "cli/cli_store.h"

#include <ostream>

#include "cli/cli.h"
#include "cli/cli_internal.h"
#include "platform/core/paths.h"
#include "store/config_store.h"
#include "store/profile_names.h"
#include "store/profiles.h"

namespace kestry::cli {

// --db wins. Otherwise the given user data folder, or the per-user one when empty, is combined
// with the device tag.
std::string DatabasePath(const std::string& dbOption, const std::string& userDataFolder, const std::string& tag)
{
    if (!dbOption.empty()) return dbOption;
    return store::ConfigStore::DatabasePath(userDataFolder.empty() ? platform::GetUserDataFolder() : userDataFolder,
                                            tag);
}

// Returns 0 when the file cannot be opened. Otherwise profile names follow the run's language, and
// CheckProfiles gives the current profile.
int OpenStore(Session& s, store::ConfigStore& store)
{
    if (!store.OpenPath(s.dbPath)) return 0;
    const int language = RunLanguage(s);
    store::UseProfileNameLanguage(store, [language] { return language; });
    return store::CheckProfiles(store, RunTexts(s));
}

int ReportStoreUnusable(Session& s)
{
    s.err << "kestry-mouse-cli: could not use the database " << s.dbPath << " (KM_TRACE=1 shows why)\n";
    return kExitStore;
}

int CmdSettings(const std::string& path, std::ostream& out, std::ostream& err)
{
    // The existence check comes first, so a missing file gets its own message. It also means
    // OpenPath is called only for an existing file.
    if (!platform::PathExists(path)) {
        err << "kestry-mouse-cli: no database at " << path << "\n";
        return kExitStore;
    }
    store::ConfigStore store;
    if (!store.OpenPath(path)) {
        err << "kestry-mouse-cli: could not open the database " << path << " (KM_TRACE=1 shows why)\n";
        return kExitStore;
    }
    int profile = store.GetActiveProfile();
    // Any value below 1 counts as no active profile.
    if (profile < 1) {
        err << "kestry-mouse-cli: no active profile in " << path << "\n";
        return kExitStore;
    }
    std::vector<std::pair<std::string, std::string>> rows;
    store.ListConfigValues(profile, rows);
    for (const auto& [key, value] : rows) out << key << "=" << value << "\n";
    return kExitOk;
}

}  // namespace kestry::cli
