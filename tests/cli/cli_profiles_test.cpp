// kestry-mouse-cli: profiles and macros and their files.

#include <gtest/gtest.h>

#include <fstream>

#include "store/config_store.h"
#include "store/sqlite_db.h"
#include "tests/cli/cli_test_support.h"

using namespace kestry;
using namespace kestry::cli::testing;

namespace {

std::string FreshDb(const std::string& name)
{
    std::string path = TestDataFolder::Path() + name + ".db";
    std::filesystem::remove(path);
    return path;
}

// Opened in binary mode so the bytes are written unchanged. The temporary stream is flushed and
// closed at the end of the statement, before the path is returned.
std::string WriteFile(const std::string& name, const std::string& bytes)
{
    const std::string path = TestDataFolder::Path() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file. A file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every row of the tables these commands touch.
std::string Dump(const std::string& db)
{
    store::SQLiteDB connection;
    // A database that will not open yields a marker text, which cannot equal a real dump.
    if (!connection.Open(db.c_str(), store::kOpenReadWrite)) return "(no database)";
    std::string text;
    for (const char* sql :
         {"SELECT * FROM t_profile_data", "SELECT * FROM t_configdata", "SELECT * FROM t_key_macro_data",
          "SELECT * FROM t_macro_data", "SELECT * FROM t_macrorecord"})
        connection.Exec(
            sql,
            [](void* arg, int n, char** values, char**) {
                auto* out = static_cast<std::string*>(arg);
                for (int i = 0; i < n; ++i) *out += std::string(values[i] ? values[i] : "NULL") + "|";
                *out += "\n";
                // Returning zero lets Exec continue with the next row. A non-zero value would stop
                // the query early.
                return 0;
            },
            &text);
    return text;
}

// A macro "Macro 1" that presses and releases A.
int AddMacro(const std::string& db)
{
    // Returns 0 when the database cannot be opened. On a fresh database the new macro gets id 1,
    // which the tests assert.
    store::ConfigStore store(store::SyncMode::Off);
    if (!store.OpenPath(db)) return 0;
    const int id = store.AddMacro("Macro 1");
    std::vector<store::MacroEventRecord> events(2);
    for (int i = 0; i < 2; ++i) {
        events[i].macroId = id;
        events[i].recordIndex = i;
        // Type 2 for the first event and 3 for the second: the press and the release, as the
        // arrows in the descriptions show.
        events[i].type = 2 + i;
        events[i].value = 65;
        events[i].delayTime = 50;
        events[i].description = i == 0 ? "↓  A" : "↑  A";
    }
    store.AddMacroEvents(events);
    return id;
}

TEST(CliProfiles, ListRenameAndSwitch)
{
    const std::string db = FreshDb("profiles");
    // A new database lists four profiles, with profile 1 current (marked by "*").
    auto list = RunTool({"--db", db, "--lang", "1033", "profile", "list"});
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.out, "1 * Profile 1\n2   Profile 2\n3   Profile 3\n4   Profile 4\n");
    // Shown in another language with that language's prefix; the rest keeps its space.
    EXPECT_EQ(RunTool({"--db", db, "--lang", "2052", "profile", "list"}).out.rfind("1 * 配置  1\n2   配置  2\n", 0),
              0u);

    // "--" ends option parsing, so "-Work-" is taken as the name and not as an option.
    ASSERT_EQ(RunTool({"--db", db, "profile", "rename", "2", "--", "-Work-"}).code, 0);
    auto sw = RunTool({"--simulate", "--sim-log", "--db", db, "profile", "switch", "2"});
    ASSERT_EQ(sw.code, 0) << sw.err;
    // Switching reports task 5. The logged "06 13" bytes end in 02 02 for profile 2's default
    // settings.
    EXPECT_EQ(sw.tasks, (std::vector<int>{5}));
    EXPECT_TRUE(Contains(sw.err, "\n06 13 02 00 00 02 02")) << sw.err;  // the profile's settings go out
    EXPECT_EQ(RunTool({"--db", db, "--lang", "1033", "profile", "list"}).out,
              "1   Profile 1\n2 * -Work-\n3   Profile 3\n4   Profile 4\n");

    // Without the mouse the switch is kept and says so.
    auto away = RunTool({"--simulate=receiver-off", "--db", db, "profile", "switch", "3"});
    EXPECT_EQ(away.code, 1);
    EXPECT_TRUE(Contains(away.err, "goes to the mouse with the next apply")) << away.err;
    EXPECT_TRUE(Contains(RunTool({"--db", db, "profile", "list"}).out, "3 * ")) << "switched";
}

TEST(CliProfiles, ExportThenImportSendsTheProfile)
{
    const std::string db = FreshDb("transfer");
    // Report rate 1 is set while profile 2 is current, and then profile 1 is made current again
    // before the export.
    ASSERT_EQ(RunTool({"--simulate", "--db", db, "profile", "switch", "2"}).code, 0);
    ASSERT_EQ(RunTool({"--simulate", "--db", db, "set", "report_rate", "1"}).code, 0);
    ASSERT_EQ(RunTool({"--simulate", "--db", db, "profile", "switch", "1"}).code, 0);

    const std::string file = TestDataFolder::Path() + "profile 2.xml";
    auto exported = RunTool({"--db", db, "--lang", "1033", "profile", "export", file, "--id", "2"});
    ASSERT_EQ(exported.code, 0) << exported.err;
    EXPECT_EQ(exported.out, "profile 2 \"Profile 2\" exported to " + file + "\n");
    const std::string bytes = ReadFile(file);
    // The export must begin with the XML declaration, a CRLF line end, and then the profileinfo
    // element carrying the profile's name.
    EXPECT_EQ(
        bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\n\t<profileinfo name=\"Profile 2\">", 0),
        0u)
        << bytes;
    EXPECT_TRUE(Contains(bytes, "<report_rate value=\"1\" />")) << bytes;

    // The import is applied while profile 1 is current. The logged bytes now end in 01, the
    // imported report rate, and task 5 is reported as for a switch.
    auto imported = RunTool({"--simulate", "--sim-log", "--db", db, "profile", "import", file});
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(imported.tasks, (std::vector<int>{5}));
    EXPECT_TRUE(Contains(imported.err, "\n06 13 02 00 00 02 01")) << imported.err;  // the imported report rate
    // The settings listing shows report_rate=1, and profile 1 stays current under its own name.
    EXPECT_TRUE(Contains(RunTool({"--db", db, "settings"}).out, "report_rate=1\n"));
    EXPECT_TRUE(Contains(RunTool({"--db", db, "profile", "list"}).out, "1 * Profile 1\n"));  // name not imported
}

TEST(CliProfiles, MacrosListShowExportImportAndDelete)
{
    const std::string db = FreshDb("macros");
    ASSERT_EQ(RunTool({"--db", db, "profile", "list"}).code, 0);
    const int id = AddMacro(db);
    ASSERT_EQ(id, 1);
    // The macro name is shown in the chosen language (2052 below), while the event count text
    // stays the same.
    EXPECT_EQ(RunTool({"--db", db, "--lang", "1033", "macro", "list"}).out, "1 Macro 1 (2 events)\n");
    EXPECT_EQ(RunTool({"--db", db, "--lang", "2052", "macro", "list"}).out, "1 宏 1 (2 events)\n");
    EXPECT_EQ(RunTool({"--db", db, "--lang", "1033", "macro", "show", "1"}).out,
              "name: Macro 1\nplay type: 0\nplay times: 1\ndelay type: 1\ndelay time: 0\n"
              "index type value delay description\n0 2 65 50 ↓  A\n1 3 65 50 ↑  A\n");

    const std::string file = TestDataFolder::Path() + "macro.xml";
    ASSERT_EQ(RunTool({"--db", db, "--lang", "1033", "macro", "export", "1", file}).code, 0);
    // The imported macro gets the next id, 2, and the name plus the suffix 导入, and the run reports
    // task 6.
    auto imported = RunTool({"--simulate", "--db", db, "macro", "import", file});
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(imported.tasks, (std::vector<int>{6}));
    EXPECT_EQ(imported.out, "imported " + file + " as macro 2 \"Macro 1 导入\"\n");
    EXPECT_EQ(RunTool({"--db", db, "--lang", "1033", "macro", "list"}).out,
              "1 Macro 1 (2 events)\n2 Macro 1 导入 (2 events)\n");

    auto deleted = RunTool({"--simulate", "--db", db, "macro", "delete", "1"});
    ASSERT_EQ(deleted.code, 0) << deleted.err;
    EXPECT_EQ(deleted.tasks, (std::vector<int>{6, 7}));  // the buttons follow the macros that moved
    EXPECT_EQ(RunTool({"--db", db, "--lang", "1033", "macro", "list"}).out, "2 Macro 1 导入 (2 events)\n");
}

// Every case must fail with its own exit status and message, report no tasks and leave every table
// row as it was before.
TEST(CliProfiles, ErrorsChangeNothingAndExitWithTheirStatus)
{
    const std::string db = FreshDb("errors");
    ASSERT_EQ(RunTool({"--db", db, "profile", "list"}).code, 0);
    ASSERT_EQ(AddMacro(db), 1);
    const std::string missing = TestDataFolder::Path() + "missing.xml";
    // The files cover: a missing file, mismatched tags, plain text, a macro file given as a
    // profile, a profile without profileinfo, and a profile file given as a macro.
    const std::string broken = WriteFile("broken.xml", "<profile>\n<profileinfo name=\"x\">\n</profile>\n");
    const std::string notes = WriteFile("notes.xml", "my notes");
    const std::string macroFile = WriteFile("a-macro.xml", "<macro><macroinfo macro_name=\"m\" /></macro>");
    const std::string noInfo = WriteFile("no-info.xml", "<profile><keyitems /></profile>");
    const std::string profileFile = WriteFile("a-profile.xml", "<profile><profileinfo name=\"p\" /></profile>");
    // Snapshot taken after all setup, so any change made by a failing command shows up as a
    // difference.
    const std::string before = Dump(db);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {{"--simulate", "profile", "import", missing}, cli::kExitNoFile, "cannot open " + missing + ": no such file"},
        {{"--simulate", "profile", "import", broken},
         cli::kExitNotWellFormed,
         broken + " is not well-formed XML (line 3: Start-end tags mismatch)"},
        {{"--simulate", "profile", "import", notes}, cli::kExitNotWellFormed, notes + " is not well-formed XML"},
        {{"--simulate", "profile", "import", macroFile},
         cli::kExitWrongFile,
         macroFile + " is not a profile file (the root element is not <profile>)"},
        {{"--simulate", "profile", "import", noInfo}, cli::kExitWrongFile, "(the file has no <profileinfo>)"},
        {{"--simulate", "macro", "import", missing}, cli::kExitNoFile, "cannot open " + missing},
        {{"--simulate", "macro", "import", broken}, cli::kExitNotWellFormed, "is not well-formed XML"},
        {{"--simulate", "macro", "import", profileFile},
         cli::kExitWrongFile,
         profileFile + " is not a macro file (the root element is not <macro>)"},
        {{"profile", "export", TestDataFolder::Path() + "no/such/folder.xml"}, cli::kExitNoFile, "cannot write"},
        {{"profile", "export", TestDataFolder::Path() + "p9.xml", "--id", "9"},
         cli::kExitUnknownId,
         "there is no profile 9"},
        {{"--simulate", "profile", "switch", "9"}, cli::kExitUnknownId, "there is no profile 9"},
        {{"profile", "rename", "9", "Nine"}, cli::kExitUnknownId, "there is no profile 9"},
        {{"macro", "show", "9"}, cli::kExitUnknownId, "there is no macro 9"},
        {{"macro", "export", "9", TestDataFolder::Path() + "m9.xml"}, cli::kExitUnknownId, "there is no macro 9"},
        {{"--simulate", "macro", "delete", "9"}, cli::kExitUnknownId, "there is no macro 9"},
        {{"profile"}, cli::kExitUsage, "profile needs one of: list, switch, rename, export, import"},
        {{"macro", "rename"}, cli::kExitUsage, "unknown command macro rename (macro takes: list, show, export"},
        {{"profile", "switch"}, cli::kExitUsage, "profile switch needs an id (a number from 1)"},
        {{"profile", "switch", "0"}, cli::kExitUsage, "needs an id (a number from 1), not 0"},
        {{"profile", "rename", "2"}, cli::kExitUsage, "profile rename needs a name that is not empty"},
        {{"profile", "rename", "2", ""}, cli::kExitUsage, "profile rename needs a name that is not empty"},
        {{"profile", "import"}, cli::kExitUsage, "profile import needs a file name"},
        {{"profile", "list", "extra"}, cli::kExitUsage, "unexpected argument extra"},
        {{"profile", "list", "--id", "2"}, cli::kExitUsage, "--id is an option of profile export only"},
        {{"profile", "export", "x.xml", "--id", "0"}, cli::kExitUsage, "--id needs a profile id"},
        {{"macro", "export", "1"}, cli::kExitUsage, "macro export needs a file name"},
    };
    for (const Case& c : cases) {
        // "--db" is put in front of each case's arguments, so every case runs against the same
        // prepared database.
        std::vector<std::string> args = {"--db", db};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = RunTool(args);
        EXPECT_EQ(r.code, c.code) << c.message << "\n" << r.err;
        EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
        EXPECT_TRUE(r.tasks.empty()) << c.message;
        EXPECT_EQ(Dump(db), before) << c.message;
    }
    // A refused export for an unknown profile must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(TestDataFolder::Path() + "p9.xml"));
}

}  // namespace
