#pragma once

#include <string_view>

namespace kestry::platform {

// Language ids are the numbers the program's language files are named after
// (1033 English, 2052 Simplified Chinese, ...). Linux has no such number, so
// it is derived from the user's locale.

// Language id of a locale name such as "zh_CN.UTF-8", "de_DE@euro" or "ja".
// "C", "POSIX", empty and unknown names give 1033.
int LanguageIdFromLocale(std::string_view localeName);

// The language the user interface is shown in: the first entry of $LANGUAGE,
// else $LC_ALL, $LC_MESSAGES, $LANG (the first one set and not empty).
int UserUiLanguageId();

// Code page that text without a stated encoding is assumed to be in, for a
// locale name: 936 (zh_CN, zh_SG), 950 (zh_TW, zh_HK), 932 (ja), 949 (ko),
// 1251 (ru, uk, bg), 1252 otherwise.
int AnsiCodePageFromLocale(std::string_view localeName);

// The code page of the current locale: $LC_ALL, else $LC_CTYPE, else $LANG.
int AnsiCodePage();

}  // namespace kestry::platform
