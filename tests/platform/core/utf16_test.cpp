#include "platform/core/utf16.h"

#include <gtest/gtest.h>

using namespace kestry::platform;

TEST(Utf16, CountsUnitsNotBytes)
{
    struct Case {
        const char* text;
        size_t units;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"配置", 2},              // 3 bytes each in UTF-8, one unit each
        {"Профиль", 7},           // 2 bytes each
        {"\xF0\x9F\x98\x80", 2},  // outside the BMP: a surrogate pair
        {"a\r\nb", 4},            // CRLF counts as two
        {"\xFF"
         "a",
         2},  // an invalid byte counts as one unit
    };
    for (const auto& c : cases) EXPECT_EQ(Utf16Length(c.text), c.units) << c.text;
}

TEST(Utf16, TruncateNeverSplitsACharacter)
{
    EXPECT_EQ(TruncateUtf16("abcdef", 3), "abc");
    EXPECT_EQ(TruncateUtf16("配置文件", 2), "配置");
    EXPECT_EQ(TruncateUtf16("a\xF0\x9F\x98\x80", 2), "a");  // the pair would need units 2 and 3
    EXPECT_EQ(TruncateUtf16("abc", 10), "abc");
}

TEST(Utf16, RoundTrip)
{
    const std::string text = "Kestry 配置 Профиль \xF0\x9F\x98\x80";
    std::u16string wide = Utf8ToUtf16(text);
    EXPECT_EQ(wide.size(), Utf16Length(text));
    EXPECT_EQ(Utf16ToUtf8(wide), text);
}
