#include "resources/language.h"

#include <gtest/gtest.h>

#include "platform/core/utf16.h"
#include "platform/locale/codepage.h"
#include "resources/ini_file.h"
#include "tests/resources/resources_test_util.h"

namespace kestry::resources {
namespace {

using testing::TempDir;

std::string Utf16LE(std::string_view utf8)
{
    return "\xFF\xFE" + platform::Utf8ToUtf16Bytes(utf8, false);
}

// The profile-file rules: names ignore case, blanks are trimmed, one pair of
// matching quotes goes, ';' starts a comment, the first equal key counts.
TEST(IniFile, FollowsProfileFileRules)
{
    const IniFile ini = IniFile::Parse(
        "; comment\r\n[other]\r\n5=wrong section\r\n  [ Lan ]  \r\n5 = Close \r\n536=\" s\"\r\n537='min'\r\n"
        "538=\"unbalanced\r\n  17  =Version\r\n5=second\r\n;6=commented\r\nnot a key\r\nEmpty=\r\n",
        1252);
    EXPECT_EQ(ini.Get("LAN", "5"), "Close");
    EXPECT_EQ(ini.Get("lan", "5"), "Close");
    EXPECT_EQ(ini.Get("LAN", "536"), " s");
    EXPECT_EQ(ini.Get("LAN", "537"), "min");
    EXPECT_EQ(ini.Get("LAN", "538"), "\"unbalanced");
    EXPECT_EQ(ini.Get("LAN", "17"), "Version");
    EXPECT_EQ(ini.Get("LAN", "6"), std::nullopt);
    EXPECT_EQ(ini.Get("LAN", "empty"), "");
    EXPECT_EQ(ini.Get("OTHER", "5"), "wrong section");
    EXPECT_EQ(ini.Get("missing", "5"), std::nullopt);
}

// Each encoding a language file may come in gives the same texts.
TEST(IniFile, ReadsEveryEncoding)
{
    const std::string text = "[LAN]\r\n61=配置\r\n1=Kestry\r\n";
    const std::string gbk = *platform::Utf8ToCodePage(text, 936);
    const struct {
        const char* name;
        std::string bytes;
        int codePage;
    } cases[] = {
        {"UTF-16 LE", Utf16LE(text), 1252},
        {"UTF-16 BE", "\xFE\xFF" + platform::Utf8ToUtf16Bytes(text, true), 1252},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + text, 1252},
        {"UTF-8", text, 1252},
        {"code page 936", gbk, 936},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IniFile ini = IniFile::Parse(c.bytes, c.codePage);
        EXPECT_EQ(ini.Get("LAN", "61"), "配置");
        EXPECT_EQ(ini.Get("LAN", "1"), "Kestry");
    }
}

// A file marked as UTF-8 whose bytes are not: the broken bytes read as U+FFFD, the rest as written.
TEST(IniFile, BrokenUtf8AfterAMarkBecomesReplacementCharacters)
{
    const IniFile ini = IniFile::Parse("\xEF\xBB\xBF[LAN]\r\n1=a\xFF\xFE b\r\n2=\xE9\xBB\r\n3=ok\r\n", 1252);
    EXPECT_EQ(ini.Get("LAN", "1"), "a\uFFFD\uFFFD b");
    EXPECT_EQ(ini.Get("LAN", "2"), "\uFFFD\uFFFD");
    EXPECT_EQ(ini.Get("LAN", "3"), "ok");
}

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguageFolder(dir_.Path() + "language");
        SetCurrentLanguage(kLanguageEnglish);
    }
    void TearDown() override { SetCurrentLanguage(kLanguageEnglish); }
    TempDir dir_;
};

TEST_F(LanguageTest, LooksUpTheCurrentLanguageAndCutsAt259Units)
{
    const std::string s259(259, 'a'), s260(260, 'b'), s300(300, 'c');
    // 258 letters then a character outside the basic plane (two units): it does not fit whole.
    const std::string pair = std::string(258, 'd') + "😀";
    dir_.Write("language/1033.lan", Utf16LE("[LAN]\r\n1=" + s259 + "\r\n2=" + s260 + "\r\n3=" + s300 + "\r\n4=" + pair +
                                            "\r\n551=Mouse firmware\r\n"));
    dir_.Write("language/2052.lan", Utf16LE("[LAN]\r\n551=鼠标固件版本\r\n"));

    EXPECT_EQ(LanguageFilePath(1033), dir_.Path() + "language/1033.lan");
    EXPECT_EQ(LanguageString(1), s259);
    EXPECT_EQ(LanguageString(2), s260.substr(0, 259));
    EXPECT_EQ(LanguageString(3), s300.substr(0, 259));
    EXPECT_EQ(LanguageString(4), std::string(258, 'd'));
    EXPECT_EQ(LanguageString(551), "Mouse firmware");
    EXPECT_EQ(LanguageString(552), "");  // missing number: empty, no other language is asked
    std::string text = "stale";
    LoadLanguageString(text, 551, "OTHER");
    EXPECT_EQ(text, "");

    SetCurrentLanguage(kLanguageChinese);
    EXPECT_EQ(LanguageString(551), "鼠标固件版本");
    SetCurrentLanguage(1041);  // no file
    EXPECT_FALSE(LanguageFileExists(1041));
    EXPECT_EQ(LanguageString(551), "");
}

TEST_F(LanguageTest, EditedFileIsReadAgain)
{
    const std::string path = dir_.Write("language/1033.lan", "[LAN]\n5=Close\n");
    EXPECT_EQ(LanguageString(5), "Close");
    dir_.Write("language/1033.lan", "[LAN]\n5=Close window\n");
    EXPECT_EQ(LanguageString(5), "Close window");
    std::filesystem::remove(path);
    EXPECT_EQ(LanguageString(5), "");
}

}  // namespace
}  // namespace kestry::resources
