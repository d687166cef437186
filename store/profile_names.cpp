#include "store/profile_names.h"

#include <initializer_list>

#include "store/config_store.h"

namespace kestry::store {
namespace {

// One language's default-name prefix and the stored prefixes it replaces, in matching order.
struct NamePrefixRow {
    int languageId;
    std::string_view written;
    std::initializer_list<std::string_view> replaced;
};

const NamePrefixRow kNamePrefixes[] = {
    {2052, "配置", {"Profile", "配寘", "ボタン"}},
    {1033, "Profile", {"配置", "配寘", "ボタン"}},
    {1028, "配寘", {"Profile", "配置", "ボタン"}},
    {1041, "ボタン", {"Profile", "配置", "配寘"}},
    {1049, "Профиль", {"Profile", "配置", "配寘", "ボタン"}},
};

}  // namespace

std::string TranslateProfileName(std::string_view stored, int languageId)
{
    for (const NamePrefixRow& row : kNamePrefixes) {
        if (row.languageId != languageId) continue;
        for (std::string_view prefix : row.replaced)
            if (stored.substr(0, prefix.size()) == prefix)
                // The written form is "<prefix> %s" filled with the rest, which keeps its own space.
                return std::string(row.written) + " " + std::string(stored.substr(prefix.size()));
        break;
    }
    return std::string(stored);
}

void UseProfileNameLanguage(ConfigStore& store, std::function<int()> languageId)
{
    store.SetProfileNameTranslator([languageId = std::move(languageId)](std::string_view stored) {
        return TranslateProfileName(stored, languageId ? languageId() : 0);
    });
}

}  // namespace kestry::store
