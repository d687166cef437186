/*
 * Tests ExtractZip, which unpacks every entry of an archive into a folder through a zip opener,
 * and SafeEntryPath, which turns an entry name into a relative path or refuses it. Archives come
 * from three sources: the system zip program through RunZip, platform::WriteZip for names and
 * modes zip cannot produce, and FakeZipOpener for read, CRC and directory failures. An entry that
 * fails or leaves the folder makes the whole extraction fail, while entries finished before it
 * stay whole.
 */
#include "upgrade/extract_zip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/paths.h"
#include "platform/process/process.h"
#include "tests/support/test_http.h"

namespace kestry::upgrade {
namespace {

using platform::PathExists;
using testing::ReadFile;
using testing::TempFolder;

// Runs the zip program in `folder`; true when it succeeded.
bool RunZip(const std::string& folder, std::vector<std::string> args)
{
    auto launcher = platform::MakePosixLauncher();
    // The shell gets the folder as $0, changes into it and execs zip with the remaining arguments,
    // so archive paths in args are relative to that folder.
    args.insert(args.begin(), {"/bin/sh", "-c", "cd \"$0\" && exec zip -q \"$@\"", folder});
    auto child = launcher->Start(args, {}, nullptr);
    if (!child) return false;
    char buffer[256];
    // Output is drained until end of file, so zip cannot block on a full pipe before Wait.
    while (child->Read(buffer, sizeof buffer, 10000) > 0) {
    }
    return child->Wait(10000) && child->Exit().Succeeded();
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    // lstat describes a link itself rather than its target. A missing path leaves the zeroed stat,
    // giving mode 0.
    lstat(path.c_str(), &st);
    return st.st_mode;
}

TEST(ExtractZip, ArchiveOfTheZipProgramWithFoldersAndModes)
{
    TempFolder src, out;
    src.Write("pkg/mouse_1.0.10_fota.fwimg", std::string(70000, 'i'));
    src.Write("pkg/tools/run.sh", "#!/bin/sh\n");
    chmod((src.Path() + "pkg/tools/run.sh").c_str(), 0755);
    chmod((src.Path() + "pkg/mouse_1.0.10_fota.fwimg").c_str(), 0640);
    // zip runs inside pkg on ".", so entries carry no pkg prefix and the image lands straight in
    // out.
    ASSERT_TRUE(RunZip(src.Path() + "pkg", {"-r", "../p.zip", "."}));

    std::string error;
    ASSERT_TRUE(ExtractZip(src.Path() + "p.zip", out.Path(), platform::MinizipOpener(), &error)) << error;
    EXPECT_EQ(ReadFile(out.Path() + "mouse_1.0.10_fota.fwimg"), std::string(70000, 'i'));
    // Permission bits stored in the archive are applied to the extracted files.
    EXPECT_EQ(ModeOf(out.Path() + "tools/run.sh") & 0777, 0755u);
    EXPECT_EQ(ModeOf(out.Path() + "mouse_1.0.10_fota.fwimg") & 0777, 0640u);
}

TEST(ExtractZip, BackslashesSeparateFoldersAndAnExistingFileIsReplaced)
{
    TempFolder src, out;
    // The old content is longer than "new", so reading back exactly "new" shows the file was
    // truncated rather than overwritten in place.
    out.Write("a/b.bin", "old and longer");
    // Backslash names become folders, and "e/" is a directory entry with no data.
    ASSERT_TRUE(platform::WriteZip(src.Path() + "w.zip", {{"a\\b.bin", "new"}, {"a\\c\\d.bin", "deep"}, {"e/", ""}}));
    ASSERT_TRUE(ExtractZip(src.Path() + "w.zip", out.Path()));
    EXPECT_EQ(ReadFile(out.Path() + "a/b.bin"), "new");
    EXPECT_EQ(ReadFile(out.Path() + "a/c/d.bin"), "deep");
    EXPECT_TRUE(S_ISDIR(ModeOf(out.Path() + "e")));
}

TEST(ExtractZip, NamesThatLeaveTheFolderAreRefused)
{
    for (const char* name : {"../evil", "a/../../evil", "/tmp/km-evil-absolute", "C:/evil", "c:\\evil",
                             "a\\..\\..\\evil", "..", "a/./../../evil"}) {
        SCOPED_TRACE(name);
        TempFolder src;
        TempFolder out;
        ASSERT_TRUE(platform::WriteZip(src.Path() + "h.zip", {{"fine.bin", "ok"}, {name, "evil"}}));
        // The target is the subfolder x/, so a name climbing one level would land directly in out.
        // Extraction fails even though fine.bin comes first.
        EXPECT_FALSE(ExtractZip(src.Path() + "h.zip", out.Path() + "x/"));
        EXPECT_FALSE(PathExists(out.Path() + "evil"));
        EXPECT_FALSE(PathExists(src.Path() + "evil"));
    }
    EXPECT_FALSE(PathExists("/tmp/km-evil-absolute"));
}

TEST(ExtractZip, LinksAndSpecialFilesAreRefused)
{
    TempFolder src, out;
    ASSERT_EQ(symlink("/etc/passwd", (src.Path() + "link").c_str()), 0);
    // -y stores the link itself rather than the file it points to.
    ASSERT_TRUE(RunZip(src.Path(), {"-y", "l.zip", "link"}));
    EXPECT_FALSE(ExtractZip(src.Path() + "l.zip", out.Path()));
    EXPECT_FALSE(PathExists(out.Path() + "link"));

    // The type bits 0010000 in this mode mark a FIFO.
    ASSERT_TRUE(platform::WriteZip(src.Path() + "f.zip", {{"fifo", "", 0010644}}));
    EXPECT_FALSE(ExtractZip(src.Path() + "f.zip", out.Path()));
    EXPECT_FALSE(PathExists(out.Path() + "fifo"));
}

TEST(ExtractZip, DamagedArchivesFailAndLeaveNoHalfFile)
{
    TempFolder src, out;
    src.Write("img.fwimg", std::string(50000, 'd'));
    // -0 stores the data uncompressed, so the 'd' bytes appear in the archive as written.
    ASSERT_TRUE(RunZip(src.Path(), {"-0", "stored.zip", "img.fwimg"}));
    const std::string whole = ReadFile(src.Path() + "stored.zip");

    // A changed byte of the stored data: the CRC check at the entry's end fails.
    std::string corrupt = whole;
    // Going 20000 bytes past the first "ddd" lands inside the 50000 stored bytes.
    corrupt[corrupt.find("ddd") + 20000] = 'X';
    src.Write("crc.zip", corrupt);
    std::string error;
    EXPECT_FALSE(ExtractZip(src.Path() + "crc.zip", out.Path(), platform::MinizipOpener(), &error));
    EXPECT_NE(error.find("CRC"), std::string::npos) << error;
    EXPECT_FALSE(PathExists(out.Path() + "img.fwimg"));

    // Half the archive loses the records at its end, so the archive cannot be opened.
    src.Write("cut.zip", whole.substr(0, whole.size() / 2));
    EXPECT_FALSE(ExtractZip(src.Path() + "cut.zip", out.Path()));
    EXPECT_FALSE(PathExists(out.Path() + "img.fwimg"));

    // Text that is not an archive, and a missing file, both fail.
    src.Write("not.zip", "<html>not found</html>");
    EXPECT_FALSE(ExtractZip(src.Path() + "not.zip", out.Path()));
    EXPECT_FALSE(ExtractZip(src.Path() + "missing.zip", out.Path()));
}

TEST(ExtractZip, FailureOfAnyEntryFailsTheWhole)
{
    using Entry = platform::FakeZipOpener::Entry;
    const struct {
        const char* what;
        Entry second;
        bool directoryError;
    } cases[] = {
        {"read error", {{"b.bin"}, std::string(200000, 'b'), false, 100000}, false},
        {"crc error", {{"b.bin"}, "bbb", false, -1, true}, false},
        {"not opened", {{"b.bin"}, "bbb", true}, false},
        {"broken directory", {{"b.bin"}, "bbb"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder out;
        platform::FakeZipOpener zip;
        zip.entries = {Entry{{"a.bin"}, "aaa"}, c.second};
        zip.directoryError = c.directoryError;
        EXPECT_FALSE(ExtractZip("fake.zip", out.Path(), zip));
        EXPECT_EQ(ReadFile(out.Path() + "a.bin"), "aaa");  // entries before it stay whole
        // When the directory is broken, the test does not check whether b.bin was written.
        if (!c.directoryError) {
            EXPECT_FALSE(PathExists(out.Path() + "b.bin"));
        }
    }
}

TEST(SafeEntryPath, RelativeNamesOnly)
{
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"a/b.bin", "a/b.bin"}, {"a\\b.bin", "a/b.bin"}, {"./a//b", "a/b"}, {"dir/", "dir/"},
        {"a..b", "a..b"},       {"../a", nullptr},       {"/a", nullptr},   {"\\a", nullptr},
        {"D:x", nullptr},       {"", nullptr},           {"./", nullptr},
    };
    // Backslashes become slashes, "./" parts and doubled slashes are dropped, and a trailing slash
    // stays. Names with ".." parts, a leading slash or backslash, a drive letter, or nothing left
    // after reduction are refused. A ".." inside a name, as in a..b, is kept.
    for (const auto& c : cases) {
        auto p = SafeEntryPath(c.name);
        if (c.path)
            EXPECT_EQ(p, std::optional<std::string>(c.path)) << c.name;
        else
            EXPECT_FALSE(p) << c.name;
    }
}

}  // namespace
}  // namespace kestry::upgrade
