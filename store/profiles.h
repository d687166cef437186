#pragma once

#include <string>
#include <string_view>

#include "store/language_text.h"

namespace kestry::store {

class ConfigStore;

// Number of profiles a database starts with.
inline constexpr int kDefaultProfileCount = 4;

// The profiles' start-up check, run before the mouse's data is read (the device window's
// LoadCurrentProfile) and by the command-line tool:
// - a database without profiles gets four, named text 61 + " 1" ... " 4" (all or none), and the
//   first of them becomes active;
// - a database without an active profile gets profile 1 made active (its first profile when there
//   is no profile 1).
// Returns the active profile's id, the current profile from then on; 0 when the store cannot
// provide one (not open, or a write failed: the next check tries again).
int CheckProfiles(ConfigStore& store, const LanguageTextFn& text);

// The default name of profile number `n` (1 ... 4): text 61, a space, the number. "Profile" when
// the language file has no text 61, so that no profile is ever nameless.
std::string DefaultProfileName(const LanguageTextFn& text, int n);

// Renaming: stores a new name for the profile. An empty name is ignored (false), and so is an
// unknown id; the stored name is then unchanged.
bool SetProfileName(ConfigStore& store, int profileId, std::string_view name);

// Switching: makes the profile the active one. False, and nothing changed, for an unknown id or a
// failed write. On success the caller makes it its current profile and queues task 5, which sends
// the profile to the mouse.
bool SwitchProfile(ConfigStore& store, int profileId);

}  // namespace kestry::store
