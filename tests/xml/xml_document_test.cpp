/*
 * Tests for XmlDocument, whose cursor moves among siblings with FindElem, down with IntoElem and
 * up with OutOfElem. AddElem and SetAttrib edit at that cursor, and Load, LoadFromBytes, Save and
 * ToBytes convert the tree from and to bytes. MakeProfile and ExpectProfile build and walk one
 * small tree, and TempDir holds the files for cases that touch the disk. The cases cover round
 * trips in each encoding, escaping, sibling and insertion order, failed loads with their line,
 * external entities and failed saves.
 */
#include "xml/xml_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kestry::xml {
namespace {

namespace fs = std::filesystem;

// Makes a unique directory under the system temp path and removes it, with everything in it, on
// destruction, so file cases leave nothing behind.
class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (fs::temp_directory_path() / "km_xml_XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string File(const std::string& name) const { return (fs::path(path_) / name).string(); }

private:
    std::string path_;
};

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps every byte, CR LF and the NULs of UTF-16 included, so outputs compare
    // exactly.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Builds the shape of an exported profile: root, one child, a list of items.
XmlDocument MakeProfile(std::string_view name)
{
    // Each AddElem places the new element after the current one on the current level and makes it
    // current, and IntoElem descends into it. So the items follow one another inside keyitems, and
    // after OutOfElem, Mouse_DPI becomes a sibling of keyitems inside profileinfo.
    XmlDocument doc;
    doc.SetDeclaration("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    EXPECT_TRUE(doc.AddElem("profile"));
    EXPECT_TRUE(doc.IntoElem());
    EXPECT_TRUE(doc.AddElem("profileinfo"));
    EXPECT_TRUE(doc.SetAttrib("name", name));
    EXPECT_TRUE(doc.IntoElem());
    EXPECT_TRUE(doc.AddElem("keyitems"));
    EXPECT_TRUE(doc.IntoElem());
    for (int key = 0; key < 3; ++key) {
        EXPECT_TRUE(doc.AddElem("item"));
        EXPECT_TRUE(doc.SetAttrib("key_code", key));
        EXPECT_TRUE(doc.SetAttrib("macro_desc", "150"));
    }
    EXPECT_TRUE(doc.OutOfElem());
    EXPECT_TRUE(doc.AddElem("Mouse_DPI"));
    EXPECT_TRUE(doc.SetAttrib("dpi_count", 5));
    return doc;
}

// Reads back what MakeProfile wrote, the way an importer walks it.
void ExpectProfile(XmlDocument& doc, std::string_view name)
{
    doc.ResetPos();
    ASSERT_TRUE(doc.FindElem("profile"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem("profileinfo"));
    EXPECT_EQ(doc.GetAttrib("name"), name);
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem("keyitems"));
    ASSERT_TRUE(doc.IntoElem());
    int count = 0;
    // FindElem looks only forward from the current sibling, so each item is visited once, in
    // order, and the loop ends after the last.
    while (doc.FindElem("item")) {
        EXPECT_EQ(doc.GetAttrib("key_code"), std::to_string(count));
        EXPECT_EQ(doc.GetAttrib("macro_desc"), "150");
        ++count;
    }
    EXPECT_EQ(count, 3);
    ASSERT_TRUE(doc.OutOfElem());
    ASSERT_TRUE(doc.FindElem("Mouse_DPI"));
    EXPECT_EQ(doc.GetAttrib("dpi_count"), "5");
}

struct EncodingCase {
    Encoding encoding;
    int codePage;
    std::string_view leadingBytes;
    std::string_view declaredName;
};

class XmlRoundTrip : public ::testing::TestWithParam<EncodingCase> {};

// Every encoding writes its mark and declaration and reads back the same
// tree, including characters a code page cannot hold and markup characters.
TEST_P(XmlRoundTrip, SavesAndLoadsTheSameTree)
{
    const EncodingCase& c = GetParam();
    // The name mixes CJK and Cyrillic, which code page 1252 cannot hold, with quotes, &, < and >.
    // It also holds a newline and a tab, which XML attribute normalisation would turn into spaces
    // unless they are written as references.
    const std::string name = "配置 1 <\"Профиль\" & 'é'>\n\tend";
    TempDir dir;
    const std::string path = dir.File("profile.xml");

    XmlDocument out = MakeProfile(name);
    out.SetEncoding(c.encoding, c.codePage);
    ASSERT_TRUE(out.Save(path)) << out.LastError().reason;

    const std::string bytes = ReadFile(path);
    EXPECT_EQ(bytes.substr(0, c.leadingBytes.size()), c.leadingBytes);

    XmlDocument in;
    ASSERT_TRUE(in.Load(path)) << in.LastError().reason << " at line " << in.LastError().line;
    EXPECT_TRUE(in.IsWellFormed());
    // Encoding and code page must be detected from the bytes alone.
    EXPECT_EQ(in.GetEncoding(), c.encoding);
    EXPECT_EQ(in.GetCodePage(), c.codePage);
    ExpectProfile(in, name);

    // Saved again in the encoding it was found in, the file is byte for byte the same.
    std::string again;
    // ToBytes writes in the encoding Load found, so an identical result shows that detection,
    // escaping and references all survive the round trip.
    ASSERT_TRUE(in.ToBytes(again));
    EXPECT_EQ(again, bytes);
}

// The UTF-16 prefixes contain NUL bytes and so need an explicit length of 6; cases are named by
// index because the parameter has no printable form.
INSTANTIATE_TEST_SUITE_P(
    Encodings, XmlRoundTrip,
    ::testing::Values(EncodingCase{Encoding::Utf8, 0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", "UTF-8"},
                      EncodingCase{Encoding::Utf8Bom, 0, "\xEF\xBB\xBF<?xml", "UTF-8"},
                      EncodingCase{Encoding::Utf16LE, 0, std::string_view("\xFF\xFE<\0?\0", 6), "UTF-16"},
                      EncodingCase{Encoding::Utf16BE, 0, std::string_view("\xFE\xFF\0<\0?", 6), "UTF-16"},
                      EncodingCase{Encoding::Ansi, 936, "<?xml version=\"1.0\" encoding=\"GBK\"?>", "GBK"},
                      EncodingCase{Encoding::Ansi, 1252, "<?xml version=\"1.0\" encoding=\"windows-1252\"?>",
                                   "windows-1252"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(XmlDocument, WritesTheDeclarationAsGivenAndEscapesValues)
{
    XmlDocument doc = MakeProfile("a\"b<c>&d");
    std::string bytes;
    ASSERT_TRUE(doc.ToBytes(bytes));
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>", 0), 0u) << bytes;
    // Inside attribute values, ", < and & are escaped while > stays as it is.
    EXPECT_NE(bytes.find("name=\"a&quot;b&lt;c>&amp;d\""), std::string::npos) << bytes;
}

TEST(XmlDocument, FindsOnlySiblingsAfterTheCurrentElement)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFromBytes("<r><a n='1'/><b/><a n='2'/><c/></r>"));
    ASSERT_TRUE(doc.FindElem("r"));
    ASSERT_TRUE(doc.IntoElem());
    // Right after IntoElem nothing is current, so attribute reads give the empty string.
    EXPECT_EQ(doc.GetAttrib("n"), "");  // no current element yet
    ASSERT_TRUE(doc.FindElem("b"));
    ASSERT_TRUE(doc.FindElem("a"));
    EXPECT_EQ(doc.GetAttrib("n"), "2");
    EXPECT_FALSE(doc.FindElem("b"));     // lies before the current element
    EXPECT_EQ(doc.GetAttrib("n"), "2");  // a failed find keeps the cursor
    EXPECT_EQ(doc.GetAttrib("missing"), "");
    ASSERT_TRUE(doc.FindElem());
    EXPECT_EQ(doc.GetTagName(), "c");
    // IntoElem succeeds even on the childless c, and the calls below depend on that. The first
    // OutOfElem returns to c among r's children, the second to the top level with r current, and a
    // third finds no parent.
    EXPECT_FALSE(doc.IntoElem() && doc.FindElem());  // c has no children
    ASSERT_TRUE(doc.OutOfElem());
    ASSERT_TRUE(doc.OutOfElem());
    EXPECT_EQ(doc.GetTagName(), "r");
    EXPECT_FALSE(doc.OutOfElem());
}

TEST(XmlDocument, AddsElementsAfterTheCurrentOneAndOnlyOneRoot)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.AddElem("root"));
    EXPECT_FALSE(doc.AddElem("second"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.AddElem("a"));
    ASSERT_TRUE(doc.AddElem("c"));
    doc.ResetPos();
    ASSERT_TRUE(doc.FindElem("root") && doc.IntoElem() && doc.FindElem("a"));
    // AddElem inserts right after the current element a, so b lands between a and c and becomes
    // current for both SetAttrib calls.
    ASSERT_TRUE(doc.AddElem("b"));
    ASSERT_TRUE(doc.SetAttrib("x", "1"));
    ASSERT_TRUE(doc.SetAttrib("x", "2"));  // replaces, not duplicates

    std::string bytes;
    ASSERT_TRUE(doc.ToBytes(bytes));
    XmlDocument back;
    ASSERT_TRUE(back.LoadFromBytes(bytes));
    ASSERT_TRUE(back.FindElem("root") && back.IntoElem());
    std::string order;
    while (back.FindElem()) order += back.GetTagName() + back.GetAttrib("x");
    EXPECT_EQ(order, "ab2c");
}

struct MalformedCase {
    std::string_view bytes;
    int line;
};

// A malformed file is an error with its line, and the document keeps what it held.
TEST(XmlDocument, MalformedInputGivesLineAndReasonAndKeepsTheDocument)
{
    const MalformedCase cases[] = {
        {"<config>\n  <device>\n  </config>\n", 3},
        {"<config>\n  <mouse name=\"x>\n</config>", 2},
        {"<a>\n<b attr=1/>\n</a>", 2},
        {"<a>\n<b>\n", 2},
        {"", 1},
        {"just text", 1},
        {"some notes\nmore notes\n", 2},  // at the end: the last line, not the empty one after it
        {"<a/><b/>", 1},
        {std::string_view("\xFF\xFE<\0a\0/", 7), 0},  // odd-length UTF-16
    };
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFromBytes("<kept a='1'/>"));
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(std::string(c.bytes));
        EXPECT_FALSE(doc.LoadFromBytes(c.bytes));
        EXPECT_EQ(doc.LastError().line, c.line);
        EXPECT_FALSE(doc.LastError().reason.empty());
        doc.ResetPos();
        ASSERT_TRUE(doc.FindElem("kept"));
        EXPECT_EQ(doc.GetAttrib("a"), "1");
    }
}

TEST(XmlDocument, MissingFileIsAnErrorWithoutLine)
{
    TempDir dir;
    XmlDocument doc;
    EXPECT_FALSE(doc.Load(dir.File("absent.xml")));
    EXPECT_EQ(doc.LastError().line, 0);
    // The file cannot be opened, so there is no line; the reason names the path.
    EXPECT_NE(doc.LastError().reason.find("absent.xml"), std::string::npos);
    EXPECT_FALSE(doc.IsWellFormed());
}

// A hostile file cannot make the reader include a local file, and what it
// holds is written back escaped, so it imports again as the same text.
TEST(XmlDocument, NeverLoadsExternalEntities)
{
    TempDir dir;
    WriteFile(dir.File("secret.txt"), "SECRET");
    const std::string hostile = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file://" +
                                dir.File("secret.txt") + "\">]>\n<r a=\"&xxe;\">&xxe;</r>";
    XmlDocument doc;
    // Loading succeeds, but neither the attribute nor the serialised output may contain the
    // referenced file's content.
    ASSERT_TRUE(doc.LoadFromBytes(hostile)) << doc.LastError().reason;
    ASSERT_TRUE(doc.FindElem("r"));
    EXPECT_EQ(doc.GetAttrib("a").find("SECRET"), std::string::npos);
    std::string bytes;
    ASSERT_TRUE(doc.ToBytes(bytes));
    EXPECT_EQ(bytes.find("SECRET"), std::string::npos);
    XmlDocument again;
    ASSERT_TRUE(again.LoadFromBytes(bytes));
    ASSERT_TRUE(again.FindElem("r"));
    EXPECT_EQ(again.GetAttrib("a"), doc.GetAttrib("a"));
}

TEST(XmlDocument, FailedSaveLeavesTheExistingFile)
{
    TempDir dir;
    const std::string path = dir.File("p.xml");
    WriteFile(path, "old");
    XmlDocument doc = MakeProfile("x");
    // Encoding for code page 99999 fails. The old content must stay and no temporary file may
    // remain, which the count of exactly one directory entry checks.
    doc.SetEncoding(Encoding::Ansi, 99999);  // a code page nobody can write
    EXPECT_FALSE(doc.Save(path));
    EXPECT_FALSE(doc.LastError().reason.empty());
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.File("")), fs::directory_iterator()), 1);  // no temp file left

    EXPECT_FALSE(MakeProfile("x").Save(dir.File("no/such/folder/p.xml")));
    doc.SetEncoding(Encoding::Utf8);
    ASSERT_TRUE(doc.Save(path));
    EXPECT_NE(ReadFile(path).find("<profile>"), std::string::npos);
}

}  // namespace
}  // namespace kestry::xml
