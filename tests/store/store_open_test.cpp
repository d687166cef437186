/*
 * Checks how ConfigStore creates, opens and refuses database files, and how
 * OpenKeepingDamagedAside recovers from a damaged one. A new file gets the full schema, while an
 * existing complete file stays byte-for-byte unchanged. A partial file is completed without its
 * tables being altered, and damaged or foreign files are never written and their error is traced.
 * Damaged files are moved aside under numbered names, and a path that cannot be opened is left
 * alone. Every call on a closed store fails quietly, and the store can switch between files,
 * including an in-memory database.
 */
#include "store/damaged_database.h"
#include "tests/store/store_fixture.h"

namespace kestry::store::testing {
namespace {

// The tables and indexes of a complete schema, compared as a set so order does not matter;
// SchemaNames leaves out SQLite's internal sqlite_ tables.
const std::set<std::string> kFullSchema = {
    "t_configdata",        "t_profile_data", "profileindex",     "t_text_data",   "textindex",
    "t_key_macro_data",    "keyindex",       "t_key_otherdata",  "otheridindex",  "t_key_textdata",
    "t_key_textdataindex", "t_macro_data",   "macroidindex",     "t_macrorecord", "macrorecordindex",
    "t_light_data",        "lightindex",     "t_key_light_data", "keylightindex",
};

TEST(StoreOpen, NewFileGetsTheFullSchemaInTheDbFolder)
{
    TempFolder folder;
    // The base folder does not exist yet and its name has a space; Open builds base + "db/" + name
    // + "_datav3.db" below it.
    std::string base = folder.Path() + "/Kestry Mouse Files/";
    ConfigStore store;
    ASSERT_TRUE(store.Open(base, "km01"));
    EXPECT_TRUE(store.IsOpen());
    EXPECT_EQ(store.Path(), base + "db/km01_datav3.db");
    store.Close();
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(SchemaNames(base + "db/km01_datav3.db"), kFullSchema);
    // An empty name still yields a path, with nothing before "_datav3.db".
    EXPECT_EQ(ConfigStore::DatabasePath("/x/", ""), "/x/db/_datav3.db");
    // A file any SQLite 3 reads: classic rollback journal, sound pages.
    EXPECT_EQ(QueryRows(base + "db/km01_datav3.db", "PRAGMA journal_mode"), std::vector<std::string>{"delete"});
    EXPECT_EQ(QueryRows(base + "db/km01_datav3.db", "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

TEST(StoreOpen, ExistingCompleteFileOpensUnchanged)
{
    TempFolder folder;
    std::string path = folder.File("km01_datav3.db");
    {
        ConfigStore store;
        ASSERT_TRUE(store.OpenPath(path));
        ASSERT_GT(store.AddProfile({}), 0);
    }
    // Taken after the first store is destroyed, so any write made by merely opening the file would
    // show as a byte difference.
    std::string before = ReadBytes(path);
    {
        ConfigStore store;
        ASSERT_TRUE(store.OpenPath(path));
        // 2 is the report_rate row written when a profile is added.
        EXPECT_EQ(store.GetConfigInt(1, "report_rate"), 2);
    }
    EXPECT_EQ(ReadBytes(path), before);
}

TEST(StoreOpen, ExistingFileWithMissingTablesGetsThemAndKeepsItsRows)
{
    TempFolder folder;
    std::string path = folder.File("half.db");
    // A file whose schema creation stopped after the first table; its column list differs, too.
    {
        SQLiteDB db;
        ASSERT_TRUE(db.Open(path.c_str(), kOpenReadWrite | kOpenCreate));
        // The table has an extra column and one row with a non-default value, so the test can show
        // the open neither rebuilt nor refilled it.
        ASSERT_EQ(db.Exec("CREATE TABLE t_configdata(config_id INTEGER PRIMARY KEY AUTOINCREMENT, profile INTEGER, "
                          "key TEXT, value TEXT, extra TEXT);"
                          "INSERT INTO t_configdata(profile, key, value) VALUES (1, 'report_rate', '3')"),
                  kSqlOk);
    }
    ConfigStore store;
    ASSERT_TRUE(store.OpenPath(path));
    EXPECT_EQ(SchemaNames(path), kFullSchema);
    // The row already in the file is read: 3, not the default 2.
    EXPECT_EQ(store.GetConfigInt(1, "report_rate"), 3);
    auto columns = QueryRows(path, "SELECT count(*) FROM pragma_table_info('t_configdata')");
    EXPECT_EQ(columns, std::vector<std::string>{"5"});  // the existing table was not altered
    EXPECT_GT(store.AddText({0, "t", "c", 0, 0}), 0);   // the created tables work
}

// One case: a label for SCOPED_TRACE and the file name, a function building the file's bytes from
// the good file, and text the captured trace must contain.
struct DamagedCase {
    const char* name;
    std::function<std::string(const std::string& goodFile)> make;
    const char* traced;
};

TEST(StoreOpen, DamagedOrForeignFileIsNeverWrittenAndTheErrorIsTraced)
{
    TempFolder folder;
    std::string good = folder.File("good.db");
    {
        ConfigStore store;
        ASSERT_TRUE(store.OpenPath(good));
        // Forty profiles make the good file span several pages, so the page-damage case has pages
        // after the first to overwrite.
        for (int i = 0; i < 40; ++i) store.AddProfile({0, "profile " + std::to_string(i), "", 0, 0});
    }
    const DamagedCase cases[] = {
        {"text file", [](const std::string&) { return std::string("these are my notes, not a database\n"); },
         "file is not a database"},
        {"damaged pages",
         [](const std::string& g) {
             std::string bytes = ReadBytes(g);
             // Overwrites 64 bytes at offset 8 of every 4096-byte step after the first, leaving
             // the first 4096 bytes, which hold the file header, untouched.
             for (size_t i = 4096; i < bytes.size(); i += 4096) bytes.replace(i + 8, 64, 64, '\xA5');
             return bytes;
         },
         "km: database file is damaged or not a database"},
        {"truncated header", [](const std::string& g) { return ReadBytes(g).substr(0, 50); }, "not a database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.File(std::string(c.name) + ".db");
        // Each case gets its own file so one refused open cannot affect the next.
        WriteBytes(path, c.make(good));
        std::string before = ReadBytes(path);
        TraceCapture trace;
        ConfigStore store;
        EXPECT_FALSE(store.OpenPath(path));
        EXPECT_FALSE(store.IsOpen());
        // All three cases count as Damaged, the outcome OpenKeepingDamagedAside moves aside.
        EXPECT_EQ(store.LastOpenFailure(), OpenFailure::Damaged);
        // The program goes on without stored settings.
        EXPECT_EQ(store.AddProfile({}), 0);
        EXPECT_FALSE(store.SetConfigValue(1, "report_rate", 3));
        store.Close();
        // An equal byte image shows nothing was written, not even the schema.
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_TRUE(trace.Contains(c.traced)) << ::testing::PrintToString(trace.Lines());
        // A leftover rollback journal would mean a write had been started on the file.
        EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    }
}

TEST(StoreOpen, ADamagedFileIsKeptAsideAndANewDatabaseStarts)
{
    TempFolder folder;
    const std::string path = folder.File("km01_datav3.db");
    // 4096 bytes of one repeated byte, which SQLite does not take as a database.
    const std::string garbage(4096, '\x5A');
    WriteBytes(path, garbage);
    ConfigStore store;
    // The damaged file is renamed to path + ".damaged" and a new database is created at the path;
    // keptAs names where the old file went.
    DatabaseOpening opened = OpenKeepingDamagedAside(store, path);
    ASSERT_TRUE(opened.open) << opened.error;
    EXPECT_EQ(opened.keptAs, path + ".damaged");
    EXPECT_EQ(ReadBytes(path + ".damaged"), garbage);
    // The new database works and is the one at the path.
    EXPECT_GT(store.AddProfile({0, "new", "", 0, 0}), 0);
    store.Close();
    // Read on a second connection after Close, showing the profile landed in the file at the path
    // itself.
    EXPECT_EQ(QueryRows(path, "SELECT name FROM t_profile_data"), std::vector<std::string>{"new"});

    // A second damaged file does not replace the first one kept.
    WriteBytes(path, "not a database either");
    // ".damaged" is taken, so the second kept file gets the suffix "-2".
    opened = OpenKeepingDamagedAside(store, path);
    EXPECT_TRUE(opened.open);
    EXPECT_EQ(opened.keptAs, path + ".damaged-2");
    EXPECT_EQ(ReadBytes(path + ".damaged"), garbage);
    EXPECT_EQ(ReadBytes(path + ".damaged-2"), "not a database either");

    // A sound file is opened as it is.
    store.Close();
    // The database created by the second recovery is sound, so it opens in place without a kept
    // copy and holds no profiles.
    opened = OpenKeepingDamagedAside(store, path);
    EXPECT_TRUE(opened.open);
    EXPECT_TRUE(opened.keptAs.empty());
    std::vector<ProfileRecord> profiles;
    EXPECT_EQ(store.ListProfiles(profiles), 0);
}

TEST(StoreOpen, AFileThatCannotBeOpenedIsNeitherMovedNorReplaced)
{
    TempFolder folder;
    const std::string path = folder.File("km01_datav3.db");
    // A directory at the path fails as Unusable rather than Damaged, and recovery then neither
    // renames nor replaces it.
    std::filesystem::create_directory(path);  // stands for a file SQLite cannot open
    ConfigStore store;
    const DatabaseOpening opened = OpenKeepingDamagedAside(store, path);
    EXPECT_FALSE(opened.open);
    EXPECT_TRUE(opened.keptAs.empty());
    EXPECT_FALSE(opened.error.empty());
    EXPECT_EQ(store.LastOpenFailure(), OpenFailure::Unusable);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
}

TEST(StoreOpen, ClosedStoreReportsFailureAndFindsNothing)
{
    ConfigStore store;  // never opened
    // Outputs are filled beforehand to show what failed getters do: text is cleared and profiles
    // is emptied.
    std::string text = "kept";
    int type = 7;
    std::vector<ProfileRecord> profiles(2);
    EXPECT_EQ(store.AddProfile({}), 0);
    EXPECT_FALSE(store.SetConfigValue(1, "report_rate", "1"));
    EXPECT_FALSE(store.GetConfigValue(1, "report_rate", text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(store.GetConfigInt(1, "report_rate"), 0);
    EXPECT_EQ(store.ListProfiles(profiles), 0);
    EXPECT_TRUE(profiles.empty());
    EXPECT_FALSE(store.SetActiveProfile(1));
    EXPECT_EQ(store.GetActiveProfile(), 0);
    EXPECT_FALSE(store.RenameProfile(1, "x"));
    EXPECT_EQ(store.AddText({}), 0);
    EXPECT_EQ(store.SetKeyAssignment({0, 1, 0, 1, 0, "", 1, 1, 0, 0, ""}), 0);
    EXPECT_FALSE(store.DeleteKeyAssignments(1));
    EXPECT_FALSE(store.GetKeyExtra(1, text, text, type));
    EXPECT_EQ(store.AddMacro("m"), 0);
    EXPECT_FALSE(store.AddMacroEvents({MacroEventRecord{}}));
    EXPECT_FALSE(store.RestoreDefaults(1));
    EXPECT_EQ(store.CountLights(1), 0);
    // Even a body that would succeed is refused while nothing is open.
    EXPECT_FALSE(store.RunInTransaction([] { return true; }));
}

TEST(StoreOpen, ReopeningAnotherFileSwitchesAndInMemoryWorks)
{
    TempFolder folder;
    ConfigStore store;
    ASSERT_TRUE(store.OpenPath(folder.File("a.db")));
    // The first profile in a new file gets id 1.
    ASSERT_EQ(store.AddProfile({0, "in a", "", 0, 0}), 1);
    // Reopening the path already open keeps the connection and its data.
    ASSERT_TRUE(store.OpenPath(folder.File("a.db")));  // same file: stays open as it is
    // ":memory:" opens a database held in memory, not a file of that name in the working folder.
    ASSERT_TRUE(store.OpenPath(":memory:"));
    std::vector<ProfileRecord> profiles;
    EXPECT_EQ(store.ListProfiles(profiles), 0);
    EXPECT_FALSE(std::filesystem::exists(":memory:"));
    ASSERT_TRUE(store.OpenPath(folder.File("a.db")));
    // Back on a.db, the profile added before is still there.
    EXPECT_EQ(store.ListProfiles(profiles), 1);
    // An empty path is refused.
    EXPECT_FALSE(store.OpenPath(""));
}

}  // namespace
}  // namespace kestry::store::testing
