/*
 * Maps locale names to language ids and code pages by scanning fixed tables, and reads the
 * environment to pick which locale name to use. Lookup strips the codeset and modifier, then
 * returns the first entry that Matches, so the order within each table decides between a territory
 * entry and its language fallback. A variable that is unset and one that is empty count alike as
 * absent.
 */
#include "platform/locale/locale.h"

#include <cstdlib>
#include <string>

namespace kestry::platform {
namespace {

struct LocaleEntry {
    const char* locale;  // "ll" (any territory) or "ll_TT"
    int value;
};

// Territory-specific entries come before the plain language entry, which is
// the fallback for other territories of that language.
constexpr LocaleEntry kLanguages[] = {
    {"zh_CN", 2052}, {"zh_SG", 4100}, {"zh_TW", 1028}, {"zh_HK", 3076}, {"zh_MO", 5124}, {"zh", 2052},
    {"en_US", 1033}, {"en_GB", 2057}, {"en_AU", 3081}, {"en_CA", 4105}, {"en_NZ", 5129}, {"en_IE", 6153},
    {"en", 1033},    {"ja", 1041},    {"ko", 1042},    {"ru", 1049},    {"uk", 1058},    {"bg", 1026},
    {"de_AT", 3079}, {"de_CH", 2055}, {"de", 1031},    {"fr_BE", 2060}, {"fr_CA", 3084}, {"fr_CH", 4108},
    {"fr", 1036},    {"es_MX", 2058}, {"es", 3082},    {"it", 1040},    {"pt_BR", 1046}, {"pt", 2070},
    {"nl_BE", 2067}, {"nl", 1043},    {"pl", 1045},    {"cs", 1029},    {"sk", 1051},    {"hu", 1038},
    {"ro", 1048},    {"tr", 1055},    {"el", 1032},    {"sv", 1053},    {"da", 1030},    {"nb", 1044},
    {"nn", 2068},    {"fi", 1035},    {"he", 1037},    {"ar", 1025},    {"th", 1054},    {"vi", 1066},
    {"id", 1057},    {"ms", 1086},    {"hi", 1081},
};

constexpr LocaleEntry kCodePages[] = {
    {"zh_CN", 936}, {"zh_SG", 936}, {"zh_TW", 950}, {"zh_HK", 950}, {"ja", 932},
    {"ko", 949},    {"ru", 1251},   {"uk", 1251},   {"bg", 1251},
};

// "zh_CN.UTF-8@euro" -> "zh_CN".
std::string_view StripCodeset(std::string_view name)
{
    auto cut = name.find_first_of(".@");
    return cut == std::string_view::npos ? name : name.substr(0, cut);
}

// An entry "ll" matches "ll" and "ll_TT"; an entry "ll_TT" matches only that.
bool Matches(std::string_view entry, std::string_view locale)
{
    // This is a prefix test first; after it, a longer locale matches only a two-letter entry
    // followed by '_'. "zh_TW" meets its own entry before "zh", and "zhx" matches nothing.
    // locale[2] is read only when the locale is longer than a two-letter entry it starts with.
    if (locale.substr(0, entry.size()) != entry) return false;
    return locale.size() == entry.size() || (entry.size() == 2 && locale[2] == '_');
}

template <size_t N>
int Lookup(const LocaleEntry (&table)[N], std::string_view localeName, int fallback)
{
    // "de_DE@euro" becomes "de_DE", which no territory entry names, so the "de" entry gives 1031.
    std::string_view locale = StripCodeset(localeName);
    for (const LocaleEntry& e : table) {
        if (Matches(e.locale, locale)) return e.value;
    }
    return fallback;
}

std::string_view Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string_view(v) : std::string_view();
}

}  // namespace

int LanguageIdFromLocale(std::string_view localeName)
{
    return Lookup(kLanguages, localeName, 1033);
}

int UserUiLanguageId()
{
    // $LANGUAGE is a colon-separated priority list; only its first entry counts.
    std::string_view language = Env("LANGUAGE");
    // "de:en" gives "de" and so 1031. A value starting with ':' leaves an empty string and falls
    // through to the other variables.
    language = language.substr(0, language.find(':'));
    if (!language.empty()) return LanguageIdFromLocale(language);
    // LC_MESSAGES decides the language here, while AnsiCodePage reads LC_CTYPE in its place.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (std::string_view v = Env(name); !v.empty()) return LanguageIdFromLocale(v);
    }
    return 1033;
}

int AnsiCodePageFromLocale(std::string_view localeName)
{
    return Lookup(kCodePages, localeName, 1252);
}

int AnsiCodePage()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (std::string_view v = Env(name); !v.empty()) return AnsiCodePageFromLocale(v);
    }
    return 1252;
}

}  // namespace kestry::platform
