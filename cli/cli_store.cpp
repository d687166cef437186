#include "cli/cli_store.h"

#include <ostream>
#include <vector>

#include "cli/cli.h"
#include "platform/core/paths.h"
#include "store/config_store.h"

namespace kestry::cli {

std::string DatabasePath(const std::string& dbOption, const std::string& userDataFolder, const std::string& tag)
{
    if (!dbOption.empty()) return dbOption;
    return store::ConfigStore::DatabasePath(userDataFolder.empty() ? platform::GetUserDataFolder() : userDataFolder,
                                            tag);
}

int CurrentProfile(store::ConfigStore& store)
{
    std::vector<store::ProfileRecord> profiles;
    if (store.ListProfiles(profiles) == 0) {
        bool created = store.RunInTransaction([&] {
            for (int i = 1; i <= 4; ++i)
                if (store.AddProfile({0, "Profile " + std::to_string(i), "", 0, 0}) == 0) return false;
            return true;
        });
        if (!created || store.ListProfiles(profiles) == 0) return 0;
    }
    int active = store.GetActiveProfile();
    if (active < 1 && store.SetActiveProfile(profiles.front().profileId)) active = store.GetActiveProfile();
    return active;
}

int CmdSettings(const std::string& path, std::ostream& out, std::ostream& err)
{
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
