// Macro files: the written file, round trips, files without parts, damaged and foreign files.

#include "store/macro_file.h"

#include "tests/store/store_fixture.h"

namespace kestry::store::testing {
namespace {

// A macro with non-zero settings and three events. The last description holds a quote, an
// ampersand and a less-than sign to check the escaping.
class MacroFileTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        MacroRecord m;
        m.name = "Macro 3";
        m.playType = 1;
        m.playTimes = 4;
        m.delayType = 2;
        m.delayTime = 250;
        macro_ = store_.AddMacroWithSettings(m);
        ASSERT_NE(macro_, 0);
        std::vector<MacroEventRecord> events;
        for (auto [type, value, delay, text] : {std::tuple{2, 65, 250, "↓  A"}, std::tuple{3, 65, 250, "↑  A"},
                                                std::tuple{4, 1, 31000, "↓  \"LB\" & <left>"}}) {
            MacroEventRecord e;
            e.macroId = macro_;
            // Each event's index is its position in the list.
            e.recordIndex = static_cast<int>(events.size());
            e.type = type;
            e.value = value;
            e.delayTime = delay;
            e.description = text;
            events.push_back(e);
        }
        ASSERT_TRUE(store_.AddMacroEvents(events));
    }
    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder_.File(name);
        WriteBytes(path, bytes);
        return path;
    }
    // QueryRows gives one string per row, with its columns joined by '|'.
    std::vector<std::string> Events(int macro)
    {
        return QueryRows(path_, ("SELECT record_index, type, value, delay_time, desc FROM t_macrorecord WHERE "
                                 "macro_id = " +
                                 std::to_string(macro) + " ORDER BY record_index")
                                    .c_str());
    }
    std::vector<std::string> Macro(int macro)
    {
        return QueryRows(path_, ("SELECT name, play_type, play_times, delay_type, delay_time FROM t_macro_data WHERE "
                                 "macro_id = " +
                                 std::to_string(macro))
                                    .c_str());
    }
    int macro_ = 0;
};

TEST_F(MacroFileTest, ExportWritesTheShownNameSettingsAndEvents)
{
    const std::string path = folder_.File("macro.xml");
    ASSERT_TRUE(ExportMacroFile(store_, macro_, "宏 3", path).Ok());
    // The declaration ends in CRLF and the other lines in LF. The stored play type becomes
    // macro_type and the event delay becomes timestamp. Quote, ampersand and less-than are
    // escaped, while greater-than is written as is.
    EXPECT_EQ(ReadBytes(path),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<macro>\n"
              "\t<macroinfo macro_name=\"宏 3\" macro_type=\"1\" play_times=\"4\" delay_type=\"2\" "
              "delay_time=\"250\" />\n"
              "\t<macroitems>\n"
              "\t\t<item desc=\"↓  A\" index=\"0\" type=\"2\" value=\"65\" timestamp=\"250\" />\n"
              "\t\t<item desc=\"↑  A\" index=\"1\" type=\"3\" value=\"65\" timestamp=\"250\" />\n"
              "\t\t<item desc=\"↓  &quot;LB&quot; &amp; &lt;left>\" index=\"2\" type=\"4\" value=\"1\" "
              "timestamp=\"31000\" />\n"
              "\t</macroitems>\n"
              "</macro>\n");
    // An id with no macro gives UnknownId.
    EXPECT_EQ(ExportMacroFile(store_, macro_ + 1, "x", folder_.File("none.xml")).error, FileError::UnknownId);
}

TEST_F(MacroFileTest, ExportThenImportAddsASecondMacroWithTheSameEvents)
{
    const std::string path = folder_.File("round.xml");
    ASSERT_TRUE(ExportMacroFile(store_, macro_, "Macro 3", path).Ok());
    int imported = 0;
    ASSERT_TRUE(ImportMacroFile(store_, path, &imported).Ok());
    // The import adds a new macro and does not overwrite the exported one.
    ASSERT_NE(imported, macro_);
    EXPECT_EQ(Macro(imported), (std::vector<std::string>{"Macro 3 导入|1|4|2|250"}));
    EXPECT_EQ(Events(imported), Events(macro_));
    EXPECT_EQ(Events(imported).size(), 3u);
}

TEST_F(MacroFileTest, ImportStoresWhatTheFileSaysAndZeroForWhatItLacks)
{
    int id = 0;
    ASSERT_TRUE(ImportMacroFile(store_, WriteFile("bare.xml", "<macro />"), &id).Ok());
    // A bare root gives an empty name plus " 导入", zero settings and no events.
    EXPECT_EQ(Macro(id), (std::vector<std::string>{" 导入|0|0|0|0"}));
    EXPECT_TRUE(Events(id).empty());

    // Event types the recorder never makes, and numbers that are no numbers, are stored as read.
    ASSERT_TRUE(ImportMacroFile(store_,
                                WriteFile("odd.xml",
                                          "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<macro>"
                                          "<macroinfo macro_name=\"Odd\" play_times=\"x\" />"
                                          "<macroitems><item desc=\"\" index=\"7\" type=\"12\" value=\"4660\" "
                                          "timestamp=\"5\" /><item type=\"abc\" /></macroitems></macro>"),
                                &id)
                    .Ok());
    // A leading BOM is accepted. play_times="x" and the missing attributes are stored as 0.
    EXPECT_EQ(Macro(id), (std::vector<std::string>{"Odd 导入|0|0|0|0"}));
    // The second item has only type="abc", so every field is 0. Ordering by record_index puts it
    // before the item that gave index 7.
    EXPECT_EQ(Events(id), (std::vector<std::string>{"0|0|0|0|", "7|12|4660|5|"}));
}

TEST_F(MacroFileTest, DamagedAndForeignFilesAddNothing)
{
    // A missing file, an unclosed element, and a profile root.
    struct Case {
        const char* name;
        const char* bytes;
        FileError error;
    } cases[] = {
        {"missing.xml", nullptr, FileError::CannotOpen},
        {"broken.xml", "<macro><macroinfo macro_name=\"a\"></macro>", FileError::NotWellFormed},
        {"profile.xml", "<profile><profileinfo name=\"p\" /></profile>", FileError::WrongRoot},
    };
    for (const Case& c : cases) {
        int id = -1;
        const std::string path = c.bytes ? WriteFile(c.name, c.bytes) : folder_.File(c.name);
        EXPECT_EQ(ImportMacroFile(store_, path, &id).error, c.error) << c.name;
        // Each failure sets the out id to 0.
        EXPECT_EQ(id, 0) << c.name;
    }
    // From here on every event insert aborts.
    ASSERT_TRUE(ExecOn(path_,
                       "CREATE TRIGGER no_events BEFORE INSERT ON t_macrorecord "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const std::string path = folder_.File("round.xml");
    ASSERT_TRUE(ExportMacroFile(store_, macro_, "Macro 3", path).Ok());
    // A null out pointer is accepted. The failed event insert also leaves no macro row behind, so
    // the count stays at the fixture's one macro.
    EXPECT_EQ(ImportMacroFile(store_, path, nullptr).error, FileError::StoreFailed);
    EXPECT_EQ(QueryRows(path_, "SELECT count(*) FROM t_macro_data"), (std::vector<std::string>{"1"}));
}

}  // namespace
}  // namespace kestry::store::testing
