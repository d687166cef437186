/*
 * Tests for the locale helpers: turning locale names into language ids and ANSI code pages,
 * picking a name from the environment in priority order, and converting text between UTF-8 and
 * those code pages. ScopedEnv sets each variable for its own scope and restores it afterwards.
 */
#include "platform/locale/locale.h"

#include <gtest/gtest.h>

#include "platform/locale/codepage.h"
#include "tests/platform/settings/scoped_env.h"

namespace kestry::platform {
namespace {

using testing::ScopedEnv;

// Only language and territory count: suffixes after '.' or '@' change nothing. "C", "POSIX", empty
// and unknown names get 1033 and 1252, the same as en_US. "zhx" falls back too, so "zh" alone is
// not matched as a bare prefix.
TEST(Locale, LanguageIdAndCodePageOfLocaleNames)
{
    struct Case {
        const char* locale;
        int languageId;
        int codePage;
    } cases[] = {
        {"zh_CN.UTF-8", 2052, 936},
        {"zh_SG", 4100, 936},
        {"zh_TW.Big5", 1028, 950},
        {"zh_HK", 3076, 950},
        {"en_US.UTF-8", 1033, 1252},
        {"en_GB", 2057, 1252},
        {"ja_JP.UTF-8", 1041, 932},
        {"ko_KR", 1042, 949},
        {"ru_RU.UTF-8", 1049, 1251},
        {"uk_UA", 1058, 1251},
        {"bg_BG", 1026, 1251},
        {"de_DE@euro", 1031, 1252},
        {"de_LU", 1031, 1252},
        {"C", 1033, 1252},
        {"POSIX", 1033, 1252},
        {"C.UTF-8", 1033, 1252},
        {"", 1033, 1252},
        {"xx_YY", 1033, 1252},
        {"zhx", 1033, 1252},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(LanguageIdFromLocale(c.locale), c.languageId);
        EXPECT_EQ(AnsiCodePageFromLocale(c.locale), c.codePage);
    }
}

// Priority is LANGUAGE, then LC_ALL, then LC_MESSAGES, then LANG; an empty value counts as unset.
// Of a colon list such as "zh_CN:en_US", the first entry is used. When the block ends, the inner
// ScopedEnvs restore the empty values, so only LANG is left to decide.
TEST(Locale, UiLanguageFollowsTheEnvironmentInPriorityOrder)
{
    ScopedEnv language("LANGUAGE", "");
    ScopedEnv all("LC_ALL", "");
    ScopedEnv messages("LC_MESSAGES", "");
    ScopedEnv lang("LANG", "ja_JP.UTF-8");
    EXPECT_EQ(UserUiLanguageId(), 1041);
    {
        ScopedEnv m("LC_MESSAGES", "ru_RU.UTF-8");
        EXPECT_EQ(UserUiLanguageId(), 1049);
        ScopedEnv a("LC_ALL", "de_DE.UTF-8");
        EXPECT_EQ(UserUiLanguageId(), 1031);
        ScopedEnv l("LANGUAGE", "zh_CN:en_US");
        EXPECT_EQ(UserUiLanguageId(), 2052);
    }
    ScopedEnv none("LANG", "");
    EXPECT_EQ(UserUiLanguageId(), 1033);
}

// LC_CTYPE wins over LANG, and LC_ALL wins over both.
TEST(Locale, AnsiCodePageOfTheCurrentLocale)
{
    ScopedEnv all("LC_ALL", "");
    ScopedEnv ctype("LC_CTYPE", "zh_CN.GBK");
    ScopedEnv lang("LANG", "en_US.UTF-8");
    EXPECT_EQ(AnsiCodePage(), 936);
    ScopedEnv a("LC_ALL", "ru_RU.CP1251");
    EXPECT_EQ(AnsiCodePage(), 1251);
}

TEST(CodePage, RoundTripsThroughEachCodePage)
{
    struct Case {
        int codePage;
        const char* text;
    } cases[] = {{936, "配置 1"}, {950, "配寘 1"},   {932, "ボタン 1"},
                 {949, "프로필"}, {1251, "Профиль"}, {1252, "Café"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        auto bytes = Utf8ToCodePage(c.text, c.codePage);
        ASSERT_TRUE(bytes);
        // Every sample has non-ASCII text, so the encoded bytes must differ from the UTF-8 input.
        EXPECT_NE(*bytes, c.text);
        EXPECT_EQ(CodePageToUtf8(*bytes, c.codePage), c.text);
    }
    // Conversions that cannot be done give nullopt: a character missing from the code page, a lone
    // lead byte, and code page 0. An encoding name with no code page, such as UTF-8, maps to 0.
    EXPECT_EQ(Utf8ToCodePage("中", 1252), std::nullopt);
    EXPECT_EQ(CodePageToUtf8("\x81", 932), std::nullopt);
    EXPECT_EQ(CodePageToUtf8("x", 0), std::nullopt);
    EXPECT_EQ(CodePageFromEncodingName("GB2312"), 936);
    EXPECT_EQ(CodePageFromEncodingName("Windows-1251"), 1251);
    EXPECT_EQ(CodePageFromEncodingName("UTF-8"), 0);
    EXPECT_FALSE(IsValidUtf8("\xC0\x80"));      // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
    EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));
}

}  // namespace
}  // namespace kestry::platform
