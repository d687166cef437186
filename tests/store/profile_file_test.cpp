// Profile files: the written file, imports row by row, round trips, damaged and foreign files.

#include "store/profile_file.h"

#include "store/profiles.h"
#include "tests/store/store_fixture.h"
#include "xml/xml_document.h"

namespace kestry::store::testing {
namespace {

// Text lookup for CheckProfiles: only kTextProfile gets a word, so the defaults are named "Profile
// 1" to "Profile 4".
std::string EnglishText(int id)
{
    return id == kTextProfile ? "Profile" : "";
}

// Fills the layout fields from the key code, layoutDesc being "90" followed by it, so key 0 gets 0
// and "900"; import writes 0 and an empty description there, which tells imported rows apart from
// rows set here.
KeyAssignmentRecord Key(int profile, int keyCode, int type, int value, int value2, int value3, std::string desc)
{
    KeyAssignmentRecord r;
    r.profile = profile;
    r.keyCode = keyCode;
    r.layoutValue = keyCode;
    r.layoutDesc = "90" + std::to_string(keyCode);
    r.macroType = type;
    r.macroValue = value;
    r.macroValue2 = value2;
    r.macroValue3 = value3;
    r.macroDesc = std::move(desc);
    return r;
}

// Four default profiles; profile 1 is the current one.
class ProfileFileTest : public StoreTest {
protected:
    // CheckProfiles creates the four defaults and returns the active one, 1.
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_EQ(CheckProfiles(store_, EnglishText), 1);
    }

    // Writes the bytes unchanged into the temporary folder and returns the full path for
    // ImportProfileFile.
    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder_.File(name);
        WriteBytes(path, bytes);
        return path;
    }

    // Every row the import could touch, for "nothing changed" checks.
    std::vector<std::string> Snapshot()
    {
        // Gathers the rows of all four tables so one comparison shows whether an import wrote
        // anything at all.
        std::vector<std::string> rows;
        for (const char* sql : {"SELECT * FROM t_key_macro_data ORDER BY key_id", "SELECT * FROM t_configdata",
                                "SELECT * FROM t_profile_data", "SELECT * FROM t_light_data"})
            for (auto& row : QueryRows(path_, sql)) rows.push_back(row);
        return rows;
    }

    // One string per key row, columns joined by '|' and sorted by key code, e.g.
    // "2|4|2|0|0|Play|0|" for an imported row.
    std::vector<std::string> Keys(int profile)
    {
        return QueryRows(path_, ("SELECT key_code, macro_type, macro_value, macro_value2, macro_value3, macro_desc, "
                                 "layout_value, layout_desc FROM t_key_macro_data WHERE profile = " +
                                 std::to_string(profile) + " ORDER BY key_code")
                                    .c_str());
    }

    // The string starts empty and is returned whatever GetConfigValue reports.
    std::string Setting(int profile, const char* key)
    {
        std::string value;
        store_.GetConfigValue(profile, key, value);
        return value;
    }
};

// What profile 2 below exports to.
const char kExpectedProfile2[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<profile>\n"
    "\t<profileinfo name=\"Profile 2\">\n"
    "\t\t<keyitems>\n"
    "\t\t\t<item key_code=\"0\" macro_type=\"1\" macro_value=\"3\" macro_value2=\"0\" macro_value3=\"0\" "
    "macro_desc=\"222\" />\n"
    "\t\t\t<item key_code=\"4\" macro_type=\"2\" macro_value=\"6\" macro_value2=\"1\" macro_value3=\"0\" "
    "macro_desc=\"Ctrl+&quot;C&quot; &amp; &lt;copy> 'x'\" />\n"
    "\t\t</keyitems>\n"
    "\t\t<Mouse_DPI dpi_flag=\"5\" dpi_index=\"2\" dpi_count=\"6\">\n"
    "\t\t\t<DPI1 value=\"400\" color=\"255\" />\n"
    "\t\t\t<DPI2 value=\"1600\" color=\"16711680\" />\n"
    "\t\t\t<DPI3 value=\"2400\" color=\"65535\" />\n"
    "\t\t\t<DPI4 value=\"3200\" color=\"19455\" />\n"
    "\t\t\t<DPI5 value=\"5000\" color=\"16776960\" />\n"
    "\t\t\t<DPI6 value=\"12000\" color=\"8388992\" />\n"
    "\t\t</Mouse_DPI>\n"
    "\t\t<Mouse>\n"
    "\t\t\t<button_respondtime value=\"1\" />\n"
    "\t\t\t<report_rate value=\"1\" />\n"
    "\t\t\t<sensor_flag value=\"53\" />\n"
    "\t\t\t<liftoff_height value=\"1\" />\n"
    "\t\t\t<scroll_flag value=\"1\" />\n"
    "\t\t\t<e-sports_flag value=\"1\" />\n"
    "\t\t\t<leftbtn_lock value=\"1\" />\n"
    "\t\t</Mouse>\n"
    "\t</profileinfo>\n"
    "</profile>\n";

// A profile other than the current one is exported whole: its own name, keys and settings.
TEST_F(ProfileFileTest, ExportWritesTheChosenProfileWhole)
{
    // Profile 1's key must not reach the file; in the second description the quote, ampersand and
    // less-than come out escaped while greater-than and apostrophe stay as they are.
    ASSERT_NE(store_.SetKeyAssignment(Key(2, 0, 1, 3, 0, 0, "222")), 0);
    ASSERT_NE(store_.SetKeyAssignment(Key(2, 4, 2, 6, 1, 0, "Ctrl+\"C\" & <copy> 'x'")), 0);
    ASSERT_NE(store_.SetKeyAssignment(Key(1, 1, 1, 5, 0, 0, "current profile's key")), 0);
    // Profile 1's report_rate of 3 must not leak into the file, which shows profile 2's 1;
    // dpi_group0_value is written as DPI1.
    ASSERT_TRUE(store_.SetConfigValue(2, "report_rate", "1"));
    ASSERT_TRUE(store_.SetConfigValue(2, "dpi_group0_value", "400"));
    ASSERT_TRUE(store_.SetConfigValue(2, "dpi_index", "2"));
    ASSERT_TRUE(store_.SetConfigValue(2, "highspeed_mode", "1"));
    ASSERT_TRUE(store_.SetConfigValue(1, "report_rate", "3"));

    const std::string path = folder_.File("profile2.xml");
    // False leaves lighting out; the bytes must match exactly, CR LF after the declaration and LF
    // with tab indents after it.
    ASSERT_TRUE(ExportProfileFile(store_, 2, false, path).Ok());
    EXPECT_EQ(ReadBytes(path), kExpectedProfile2);

    // An unknown id fails before anything is written, so no file appears.
    EXPECT_EQ(ExportProfileFile(store_, 9, false, folder_.File("none.xml")).error, FileError::UnknownId);
    EXPECT_FALSE(std::filesystem::exists(folder_.File("none.xml")));
}

// A file as the Windows program writes it: a byte-order mark, CR LF line ends.
const char kWindowsFile[] =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<profile>\r\n"
    "<profileinfo name=\"Someone else's\">\r\n"
    "<keyitems>\r\n"
    "<item key_code=\"2\" macro_type=\"4\" macro_value=\"2\" macro_value2=\"0\" macro_value3=\"0\" macro_desc=\"Play\" "
    "/>\r\n"
    "<item key_code=\"5\" macro_type=\"7\" macro_value=\"21\" macro_value2=\"0\" macro_value3=\"0\" "
    "macro_desc=\"Alt+F4\" />\r\n"
    "<item key_code=\"6\" macro_type=\"0\" macro_value=\"0\" macro_value2=\"0\" macro_value3=\"0\" macro_desc=\"\" "
    "/>\r\n"
    "</keyitems>\r\n"
    "<Mouse_DPI dpi_flag=\"5\" dpi_index=\"3\" dpi_count=\"4\">\r\n"
    "<DPI1 value=\"1000\" color=\"255\" />\r\n"
    "<DPI3 value=\"3000\" color=\"65280\" />\r\n"
    "</Mouse_DPI>\r\n"
    "<Mouse>\r\n"
    "<report_rate value=\"0\" />\r\n"
    "<scroll_flag value=\"0\" />\r\n"
    "<e-sports_flag value=\"1\" />\r\n"
    "</Mouse>\r\n"
    "</profileinfo>\r\n"
    "</profile>\r\n";

TEST_F(ProfileFileTest, ImportReplacesTheKeysAndStoresTheSettingsOfTheFile)
{
    // Profile 1's old row must be replaced by the file's items; profile 2's row must survive.
    ASSERT_NE(store_.SetKeyAssignment(Key(1, 0, 1, 3, 0, 0, "old")), 0);
    ASSERT_NE(store_.SetKeyAssignment(Key(2, 0, 1, 4, 0, 0, "other profile")), 0);
    ASSERT_TRUE(ImportProfileFile(store_, 1, false, WriteFile("windows.xml", kWindowsFile)).Ok());

    // Layout value and description are 0 and empty; a row without values is not stored.
    EXPECT_EQ(Keys(1), (std::vector<std::string>{"2|4|2|0|0|Play|0|", "5|7|21|0|0|Alt+F4|0|"}));
    // Only the profile in the call is touched: profile 2 keeps the layout fields Key gave it.
    EXPECT_EQ(Keys(2), (std::vector<std::string>{"0|1|4|0|0|other profile|0|900"}));
    // Where the file has no element, as for DPI2, the profile's value stays, so dpi_group1_value
    // remains 1600; the file's e-sports_flag of 1 does not land under the e-sports_flag key, which
    // reads 0.
    struct Expect {
        const char* key;
        const char* value;
    } settings[] = {
        {"dpi_flag", "5"},
        {"dpi_index", "3"},
        {"dpi_count", "4"},
        {"dpi_group0_value", "1000"},
        {"dpi_group0_rgb", "255"},
        {"dpi_group1_value", "1600"},
        {"dpi_group2_value", "3000"},
        {"dpi_group2_rgb", "65280"},
        {"dpi_group5_value", "12000"},  // a file without DPI6 leaves the sixth level alone
        {"report_rate", "0"},
        {"scroll_flag", "0"},
        {"highspeed_mode", "1"},
        {"e-sports_flag", "0"},
        {"button_respondtime", "1"},
    };
    // Streaming the key into the failure message names the setting that differs.
    for (const Expect& e : settings) EXPECT_EQ(Setting(1, e.key), e.value) << e.key;
    // The name in the file is not applied.
    EXPECT_EQ(QueryRows(path_, "SELECT name FROM t_profile_data WHERE profile = 1"),
              (std::vector<std::string>{"Profile 1"}));
}

TEST_F(ProfileFileTest, ExportThenImportCarriesAProfileOver)
{
    // A macro of this database, so the type 5 item naming it survives the import check that drops
    // unknown macro ids.
    const int macro = store_.AddMacro("Burst");
    ASSERT_NE(store_.SetKeyAssignment(Key(2, 1, 5, macro, 1, 3, "Burst")), 0);
    // Quotes, a tag, an ampersand, an apostrophe and a tab must survive being written as an
    // attribute and read back.
    ASSERT_NE(store_.SetKeyAssignment(Key(2, 3, 2, 4, 3, 5, "a \"quoted\" <tag> & 'apostrophe'\ttab")), 0);
    // Value 0 with a nonzero type and value2 is still a row with values, unlike the all-zero item
    // the Windows file drops.
    ASSERT_NE(store_.SetKeyAssignment(Key(2, 8, 8, 0, 1, 0, "off")), 0);
    ASSERT_TRUE(store_.SetConfigValue(2, "sensor_flag", "7"));
    ASSERT_TRUE(store_.SetConfigValue(2, "dpi_group4_rgb", "123456"));
    ASSERT_TRUE(store_.SetConfigValue(2, "leftbtn_lock", "0"));
    ASSERT_TRUE(store_.SetConfigValue(2, "dpi_group5_value", "9000"));

    const std::string path = folder_.File("round.xml");
    ASSERT_TRUE(ExportProfileFile(store_, 2, false, path).Ok());
    ASSERT_TRUE(ImportProfileFile(store_, 3, false, path).Ok());

    // The layout columns stay out of the comparison because import writes 0 and an empty
    // description there.
    auto keysWithoutLayout = [&](int profile) {
        return QueryRows(path_, ("SELECT key_code, macro_type, macro_value, macro_value2, macro_value3, macro_desc "
                                 "FROM t_key_macro_data WHERE profile = " +
                                 std::to_string(profile) + " ORDER BY key_code")
                                    .c_str());
    };
    EXPECT_EQ(keysWithoutLayout(3), keysWithoutLayout(2));
    // Without this, two empty lists would compare equal too.
    EXPECT_EQ(keysWithoutLayout(3).size(), 3u);
    // Includes settings never set here, so untouched values must arrive unchanged as well.
    const char* carried[] = {"sensor_flag",    "dpi_group4_rgb",  "leftbtn_lock", "dpi_group0_value",
                             "report_rate",    "highspeed_mode",  "dpi_flag",     "dpi_count",
                             "liftoff_height", "dpi_group5_value"};
    for (const char* key : carried) EXPECT_EQ(Setting(3, key), Setting(2, key)) << key;
    EXPECT_EQ(Setting(3, "sensor_flag"), "7");
    EXPECT_EQ(Setting(3, "dpi_group5_value"), "9000");  // all six DPI levels travel
    // As in the plain import, the name in the file is not applied.
    EXPECT_EQ(QueryRows(path_, "SELECT name FROM t_profile_data WHERE profile = 3"),
              (std::vector<std::string>{"Profile 3"}));
}

TEST_F(ProfileFileTest, KeyItemsReplaceTheAssignmentsOnlyWhenTheFileHasThem)
{
    ASSERT_NE(store_.SetKeyAssignment(Key(1, 0, 1, 3, 0, 0, "kept")), 0);
    // No <keyitems>, and a Mouse_DPI with only dpi_index, so that one setting changes.
    const std::string dpiOnly = WriteFile("dpi.xml",
                                          "<profile><profileinfo name=\"x\"><Mouse_DPI dpi_index=\"4\" /></profileinfo>"
                                          "</profile>");
    ASSERT_TRUE(ImportProfileFile(store_, 1, false, dpiOnly).Ok());
    EXPECT_EQ(Keys(1).size(), 1u);  // a file that carries only DPI settings leaves the buttons alone
    EXPECT_EQ(Setting(1, "dpi_index"), "4");

    const std::string emptyKeys =
        WriteFile("empty.xml", "<profile><profileinfo name=\"x\"><keyitems /></profileinfo></profile>");
    // An empty element still counts as the file having keys, so profile 1 ends with none.
    ASSERT_TRUE(ImportProfileFile(store_, 1, false, emptyKeys).Ok());
    EXPECT_TRUE(Keys(1).empty());  // an empty <keyitems> clears them
}

TEST_F(ProfileFileTest, DamagedAndForeignFilesAreRefusedAndChangeNothing)
{
    ASSERT_NE(store_.SetKeyAssignment(Key(1, 0, 1, 3, 0, 0, "kept")), 0);
    const auto before = Snapshot();
    struct Case {
        const char* name;
        const char* bytes;  // null: no file
        FileError error;
        // Expected line of the result: where parsing stopped for files that are not well formed, 0
        // otherwise.
        int line;
    } cases[] = {
        {"missing.xml", nullptr, FileError::CannotOpen, 0},
        {"broken.xml", "<profile>\n<profileinfo name=\"x\">\n<keyitems>\n</profile>", FileError::NotWellFormed, 4},
        {"text.xml", "just some notes", FileError::NotWellFormed, 1},
        {"macro.xml", "<macro><macroinfo macro_name=\"m\" /></macro>", FileError::WrongRoot, 0},
        {"noinfo.xml", "<profile><keyitems /><Mouse_DPI dpi_index=\"5\" /></profile>", FileError::WrongRoot, 0},
    };
    for (const Case& c : cases) {
        // Null bytes write nothing, so the path does not exist.
        const std::string path = c.bytes ? WriteFile(c.name, c.bytes) : folder_.File(c.name);
        FileResult r = ImportProfileFile(store_, 1, false, path);
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(r.line, c.line) << c.name;
        // Every refusal also carries a non-empty detail text.
        EXPECT_FALSE(r.detail.empty()) << c.name;
    }
    // The folder itself cannot be opened as a file either.
    EXPECT_EQ(ImportProfileFile(store_, 1, false, folder_.Path()).error, FileError::CannotOpen);
    EXPECT_EQ(Snapshot(), before);
}

// Ids in a file belong to the database that wrote it; numbers may be anything.
TEST_F(ProfileFileTest, ItemsAndSettingsThatDoNotFitThisDatabaseAreLeftOut)
{
    // Rows this database really has; ids 50 above them are taken as unknown in a fresh store.
    const int macro = store_.AddMacro("Mine");
    // Created with 9 and 10, the same numbers as the item types that refer to these rows below.
    const int program = store_.AddKeyExtra("Editor", "/usr/bin/editor", 9);
    const int web = store_.AddKeyExtra("example.org", "example.org", 10);
    TextRecord text;
    text.name = "Greeting";
    const int textId = store_.AddText(text);
    ASSERT_TRUE(macro && program && web && textId);

    // The key code is a string so that non-numbers can be written.
    auto item = [](const std::string& code, int type, int value, const std::string& desc) {
        return "<item key_code=\"" + code + "\" macro_type=\"" + std::to_string(type) + "\" macro_value=\"" +
               std::to_string(value) + "\" macro_value2=\"0\" macro_value3=\"0\" macro_desc=\"" + desc + "\" />";
    };
    const std::string file =
        "<profile><profileinfo name=\"x\"><keyitems>" + item("0", 5, macro, "Mine") +  // kept
        item("1", 5, macro + 50, "Theirs") +                                           // no such macro
        item("2", 9, program, "Editor") +                                              // kept
        item("3", 9, program, "Other program") +                                       // caption differs
        item("4", 10, web, "example.org") +                                            // kept
        item("5", 10, web + 50, "example.org") +                                       // no such row
        item("6", 11, textId, "Greeting") +                                            // kept
        item("7", 11, textId + 50, "Hello") +                                          // no such text
        item("9", 1, 3, "no button 9") + item("-1", 1, 3, "no button -1") + item("x", 1, 3, "no number") +
        item("8", 1, 3, "last button") +  // kept
        "<item key_code=\"8\" macro_type=\"1\" macro_value=\"lots\" macro_value2=\"0\" macro_value3=\"0\" />"
        "</keyitems><Mouse_DPI dpi_flag=\"abc\" dpi_index=\"\" dpi_count=\"-3\">"
        "<DPI1 value=\"12.5\" color=\"0x00FF00\" /><DPI2 value=\" 900\" color=\"+42\" /></Mouse_DPI>"
        "<Mouse><button_respondtime /><report_rate value=\"2147483648\" /><sensor_flag value=\"-2147483648\" />"
        "</Mouse></profileinfo></profile>";
    ASSERT_TRUE(ImportProfileFile(store_, 1, false, WriteFile("foreign.xml", file)).Ok());

    std::vector<std::string> codes;
    for (const auto& row : Keys(1)) codes.push_back(row.substr(0, row.find('|')));
    // Kept: items naming an existing macro, an extra row with the same caption or an existing
    // text, and code 8 once; codes 9, -1 and "x" are dropped, as is the second code 8 item, whose
    // macro_value "lots" is no number.
    EXPECT_EQ(codes, (std::vector<std::string>{"0", "2", "4", "6", "8"}));

    // A value counts only as a whole number that fits an int, optional sign allowed: "-3", "+42"
    // and -2147483648 are stored as written, while "abc", an empty value, "12.5", "0x00FF00", "
    // 900", 2147483648 and a missing value leave the stored one, e.g. dpi_group0_value stays 800.
    struct Expect {
        const char* key;
        const char* value;
    } settings[] = {
        {"dpi_flag", "5"},         {"dpi_index", "1"},
        {"dpi_count", "-3"},       {"dpi_group0_value", "800"},
        {"dpi_group0_rgb", "255"}, {"dpi_group1_value", "1600"},
        {"dpi_group1_rgb", "+42"}, {"button_respondtime", "1"},
        {"report_rate", "2"},      {"sensor_flag", "-2147483648"},
    };
    for (const Expect& e : settings) EXPECT_EQ(Setting(1, e.key), e.value) << e.key;
}

TEST_F(ProfileFileTest, AFailingWriteRollsTheWholeImportBack)
{
    ASSERT_NE(store_.SetKeyAssignment(Key(1, 0, 1, 3, 0, 0, "kept")), 0);
    // The trigger fails any update of report_rate; it fires only because the import updates the
    // existing settings row rather than inserting one.
    ASSERT_TRUE(ExecOn(path_,
                       "CREATE TRIGGER no_rate BEFORE UPDATE ON t_configdata WHEN NEW.key = 'report_rate' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const auto before = Snapshot();
    EXPECT_EQ(ImportProfileFile(store_, 1, false, WriteFile("windows.xml", kWindowsFile)).error,
              FileError::StoreFailed);
    // The key replacement and any setting written before the failure are undone too.
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ProfileFileTest, LightingTravelsOnlyForADeviceWithLighting)
{
    // Two light rows per profile, modes 1 and 2, mode 1 active.
    for (int profile : {1, 2})
        for (int mode : {1, 2}) {
            LightRecord light;
            light.profile = profile;
            light.name = "effect";
            light.mode = mode;
            light.brightness = 3;
            light.configFunc = 7;
            light.status = mode == 1;
            ASSERT_NE(store_.AddLight(light), 0);
        }
    // Profile 2's mode 2 gets other values and becomes active, so the file must carry them and
    // name mode 2.
    LightRecord changed;
    ASSERT_TRUE(store_.GetLight(2, 2, changed));
    changed.brightness = 9;
    changed.colorValue = 255;
    ASSERT_TRUE(store_.UpdateLight(2, 2, changed));
    ASSERT_TRUE(store_.SetActiveLight(2, 2));

    const std::string path = folder_.File("lit.xml");
    // True asks for lighting; Lightitems names the active mode, 2.
    ASSERT_TRUE(ExportProfileFile(store_, 2, true, path).Ok());
    EXPECT_NE(ReadBytes(path).find("<Lightitems lightmode=\"2\">"), std::string::npos);

    // Without lighting the rows stay as they are.
    const auto lightsOf1 = [&] {
        return QueryRows(path_,
                         "SELECT mode, brightness, color_value, config_func, status FROM t_light_data "
                         "WHERE profile = 1 ORDER BY mode");
    };
    const auto before = lightsOf1();
    // Lighting off: profile 1's rows stay although the file has Lightitems.
    ASSERT_TRUE(ImportProfileFile(store_, 1, false, path).Ok());
    EXPECT_EQ(lightsOf1(), before);

    ASSERT_TRUE(ImportProfileFile(store_, 1, true, path).Ok());
    // With lighting on, mode 2 takes brightness 9 and color 255 and becomes active, while mode 1
    // keeps its values but loses its status.
    EXPECT_EQ(lightsOf1(), (std::vector<std::string>{"1|3|0|7|0", "2|9|255|7|1"}));

    // For a device without lighting the file leaves it out.
    ASSERT_TRUE(ExportProfileFile(store_, 2, false, path).Ok());
    EXPECT_EQ(ReadBytes(path).find("Lightitems"), std::string::npos);
}

}  // namespace
}  // namespace kestry::store::testing
