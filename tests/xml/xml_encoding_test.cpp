/*
 * Tests of encoding detection and conversion: code pages named by the declaration or taken from
 * the locale, UTF-16 without a byte order mark, character references for what a code page cannot
 * hold, and a declaration that follows the encoding set for saving.
 */
#include "xml/xml_encoding.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "xml/xml_document.h"

namespace kestry::xml {
namespace {

// Sets LC_ALL for one test and restores it.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* value)
    {
        if (const char* old = std::getenv("LC_ALL")) old_ = old;
        setenv("LC_ALL", value, 1);
    }
    ~ScopedLocale()
    {
        if (old_.empty()) {
            unsetenv("LC_ALL");
        } else {
            setenv("LC_ALL", old_.c_str(), 1);
        }
    }

private:
    std::string old_;
};

// Loads the bytes and returns the root's name attribute as UTF-8 text, whatever encoding the bytes
// were in.
std::string FirstName(std::string_view bytes)
{
    XmlDocument doc;
    EXPECT_TRUE(doc.LoadFromBytes(bytes)) << doc.LastError().reason;
    EXPECT_TRUE(doc.FindElem());
    return doc.GetAttrib("name");
}

// Files without a mark: the declaration's code page, then UTF-8, then the
// code page of the user's locale.
TEST(XmlEncoding, DetectsTheCodePageOfUnmarkedFiles)
{
    const std::string gbkName = "\xC5\xE4\xD6\xC3";  // 配置 in code page 936
    {
        ScopedLocale locale("en_US.UTF-8");
        EXPECT_EQ(FirstName("<?xml version=\"1.0\" encoding=\"GBK\"?><m name=\"" + gbkName + "\"/>"), "配置");
        EXPECT_EQ(FirstName("<?xml version='1.0' encoding='gb2312'?><m name='" + gbkName + "'/>"), "配置");
        // Even under a UTF-8 locale, bytes that are not UTF-8 fall back to code page 1252.
        EXPECT_EQ(FirstName("<m name=\"caf\xE9\"/>"), "café");      // not UTF-8: code page 1252
        EXPECT_EQ(FirstName("<m name=\"caf\xC3\xA9\"/>"), "café");  // UTF-8
    }
    {
        ScopedLocale locale("zh_CN.GBK");
        // With no declaration, the same bytes are read in the locale's code page, which the loaded
        // document then reports for saving.
        EXPECT_EQ(FirstName("<m name=\"" + gbkName + "\"/>"), "配置");
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadFromBytes("<m name=\"" + gbkName + "\"/>"));
        EXPECT_EQ(doc.GetEncoding(), Encoding::Ansi);
        EXPECT_EQ(doc.GetCodePage(), 936);
    }
}

TEST(XmlEncoding, ReadsUtf16WithoutAMark)
{
    std::string le, be;
    // Each ASCII character becomes two bytes, with the zero byte after it (little-endian) or
    // before it (big-endian); with no mark, only this pattern tells the orders apart.
    for (char c : std::string("<m name=\"x\"/>")) {
        le += c, le += '\0';
        be += '\0', be += c;
    }
    EXPECT_EQ(FirstName(le), "x");
    EXPECT_EQ(FirstName(be), "x");
}

TEST(XmlEncoding, CodePageWritesUnmappableCharactersAsReferences)
{
    std::string reason;
    auto bytes = EncodeXmlText("<m n=\"é中\"/>", Encoding::Ansi, 1252, reason);
    ASSERT_TRUE(bytes);
    // é becomes a single byte in code page 1252, while 中 cannot be mapped and is written as a
    // hexadecimal character reference.
    EXPECT_EQ(*bytes, "<m n=\"\xE9&#x4E2D;\"/>");
}

TEST(XmlEncoding, DeclarationFollowsTheEncodingSetForSaving)
{
    XmlDocument doc;
    doc.SetDeclaration("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    ASSERT_TRUE(doc.AddElem("r"));
    doc.SetEncoding(Encoding::Ansi, 936);
    std::string bytes;
    ASSERT_TRUE(doc.ToBytes(bytes));
    // Only the encoding name changes; standalone and the LF line end are kept.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"GBK\" standalone=\"yes\"?>\n<r", 0), 0u) << bytes;

    doc.SetDeclaration("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
    // It works the other way too: a declaration naming UTF-16 selects little-endian UTF-16.
    EXPECT_EQ(doc.GetEncoding(), Encoding::Utf16LE);
}

}  // namespace
}  // namespace kestry::xml
