#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kestry::store {

class ConfigStore;

// The name a stored profile name is shown with in a language. Stored names that begin with a
// default-name prefix of another language ("Profile", "配置", ...) get this language's prefix; the
// rest of the name is kept as it is, leading space included. Other names, and every name in a
// language without a prefix, are shown as stored.
std::string TranslateProfileName(std::string_view stored, int languageId);

// Makes GetProfileName and ListProfiles of the store show names in the language `languageId`
// returns at the time of each call (so a language change applies at once).
void UseProfileNameLanguage(ConfigStore& store, std::function<int()> languageId);

}  // namespace kestry::store
