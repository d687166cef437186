/*
 * Keeps a store's profile set usable. CheckProfiles, under the store's Guard, seeds default
 * profiles when there are none or repairs a missing active profile. Small helpers name, rename and
 * switch profiles. Creating the defaults runs in one transaction, and a failure is traced.
 */
#include "store/profiles.h"

#include <string>
#include <vector>

#include "platform/core/trace.h"
#include "store/config_store.h"

namespace kestry::store {
namespace {

constexpr int kFirstProfileId = 1;

bool CreateDefaultProfiles(ConfigStore& store, const LanguageTextFn& text)
{
    // Holds the id the store gave the first new profile, not kFirstProfileId; it becomes active
    // once all four are added.
    int first = 0;
    const bool created = store.RunInTransaction([&] {
        for (int n = 1; n <= kDefaultProfileCount; ++n) {
            ProfileRecord record;
            record.name = DefaultProfileName(text, n);
            const int id = store.AddProfile(record);
            if (id == 0) return false;
            if (n == 1) first = id;
        }
        return store.SetActiveProfile(first);
    });
    if (!created) platform::Trace("km: the default profiles could not be created");
    return created;
}

}  // namespace

std::string DefaultProfileName(const LanguageTextFn& text, int n)
{
    // A missing text function and an empty text both fall back to "Profile", so n = 2 gives
    // "Profile 2".
    std::string word = text ? text(kTextProfile) : std::string();
    if (word.empty()) word = "Profile";
    return word + " " + std::to_string(n);
}

int CheckProfiles(ConfigStore& store, const LanguageTextFn& text)
{
    auto guard = store.Guard();
    if (!store.IsOpen()) return 0;
    std::vector<ProfileRecord> profiles;
    if (store.ListProfiles(profiles) == 0) {
        if (!CreateDefaultProfiles(store, text)) return 0;
        return store.GetActiveProfile();
    }
    int active = store.GetActiveProfile();
    if (active < 1) {
        // Profile 1 by preference; a database whose profile 1 is gone gets its first profile.
        if (!store.SetActiveProfile(kFirstProfileId)) store.SetActiveProfile(profiles.front().profileId);
        active = store.GetActiveProfile();
    }
    return active;
}

bool SetProfileName(ConfigStore& store, int profileId, std::string_view name)
{
    if (name.empty()) return false;
    auto guard = store.Guard();
    std::string current;
    // GetProfileName serves only as an existence check; its text is discarded.
    return store.GetProfileName(profileId, current) && store.RenameProfile(profileId, name);
}

bool SwitchProfile(ConfigStore& store, int profileId)
{
    return profileId > 0 && store.SetActiveProfile(profileId);
}

}  // namespace kestry::store
