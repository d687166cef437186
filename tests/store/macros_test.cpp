// Macro names, the editor's save, copy, delete and rename.

#include "store/macros.h"

#include "tests/store/store_fixture.h"

namespace kestry::store::testing {
namespace {

// Leaves macroId and recordIndex unset; save and copy are expected to fill in the order
// themselves.
MacroEventRecord Event(int type, int value, int delay, std::string text)
{
    MacroEventRecord e;
    e.type = type;
    e.value = value;
    e.delayTime = delay;
    e.description = std::move(text);
    return e;
}

std::vector<MacroRecord> Named(std::initializer_list<const char*> names)
{
    std::vector<MacroRecord> macros;
    for (const char* n : names) {
        MacroRecord m;
        m.name = n;
        macros.push_back(m);
    }
    return macros;
}

// The match is case-sensitive and needs no following blank: "Macros" becomes "宏s" while "macro 1"
// is unchanged. Only a leading prefix is swapped, so in "宏Macro 1" the inner "Macro" stays.
TEST(MacroNames, ShownNamesReplaceTheMacroPrefix)
{
    struct Case {
        const char* stored;
        const char* word;
        const char* shown;
    } cases[] = {
        {"Macro 3", "宏", "宏 3"},
        {"宏 3", "Macro", "Macro 3"},
        {"宏Macro 1", "Makro", "MakroMacro 1"},
        {"Macro", "宏", "宏"},
        {"Macros", "宏", "宏s"},
        {"macro 1", "宏", "macro 1"},
        {"My macro", "宏", "My macro"},
        {"", "宏", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ShownMacroName(c.stored, c.word), c.shown) << c.stored;
}

// The number is the smallest free positive one among the names as shown in the given word.
TEST(MacroNames, NewNamesTakeTheSmallestFreeNumber)
{
    EXPECT_EQ(NewMacroName({}, "Macro"), "Macro 1");
    EXPECT_EQ(NewMacroName(Named({"Macro 2"}), "Macro"), "Macro 1");
    EXPECT_EQ(NewMacroName(Named({"Macro 1", "Macro 2", "Macro 4"}), "Macro"), "Macro 3");
    // Names are compared as shown: a stored "宏 1" is shown "Macro 1".
    EXPECT_EQ(NewMacroName(Named({"宏 1"}), "Macro"), "Macro 2");
    EXPECT_EQ(NewMacroName(Named({"Macro 1"}), "宏"), "宏 2");

    std::vector<MacroRecord> all;
    for (int n = 1; n <= 1000; ++n) {
        MacroRecord m;
        m.name = "Macro " + std::to_string(n);
        all.push_back(m);
    }
    // With 1 through 1000 all taken, the expected result is still "Macro 1000".
    EXPECT_EQ(NewMacroName(all, "Macro"), "Macro 1000");
    all.erase(all.begin() + 499);
    // Erasing index 499 frees "Macro 500", which is then chosen.
    EXPECT_EQ(NewMacroName(all, "Macro"), "Macro 500");
}

TEST(MacroNames, CopiesAndImportsAppendTheirWord)
{
    EXPECT_EQ(CopyMacroName("Burst", "Copy"), "Burst Copy");
    EXPECT_EQ(ImportedMacroName("Burst"), "Burst 导入");
    // The suffix is appended even to an empty name.
    EXPECT_EQ(ImportedMacroName(""), " 导入");
}

// Burst starts with delay type 1 and two events, so each test can see what changes.
class MacroTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        MacroRecord m;
        m.name = "Burst";
        m.playType = 2;
        m.playTimes = 5;
        m.delayType = 1;
        m.delayTime = 0;
        macro_ = store_.AddMacroWithSettings(m);
        ASSERT_NE(macro_, 0);
        ASSERT_TRUE(
            store_.AddMacroEvents({WithMacro(Event(2, 66, 30, "↓  B"), 0), WithMacro(Event(3, 66, 10, "↑  B"), 1)}));
    }
    MacroEventRecord WithMacro(MacroEventRecord e, int index)
    {
        e.macroId = macro_;
        e.recordIndex = index;
        return e;
    }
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

TEST_F(MacroTest, SavingStoresTheRowsInOrderWithTheChosenDelays)
{
    const std::vector<MacroEventRecord> rows = {Event(2, 65, 120, "↓  A"), Event(3, 65, 10, "↑  A")};
    struct Case {
        DelayChoice choice;
        int fixed;
        const char* stored;
    } cases[] = {
        {DelayChoice::Default, 500, "Burst|2|5|0|10"},
        {DelayChoice::Recorded, 500, "Burst|2|5|1|10"},
        {DelayChoice::Fixed, 250, "Burst|2|5|2|250"},
    };
    // Each save replaces all events and numbers them from 0 in list order. Only Fixed stores the
    // given delay: 250. The other two choices do not store the 500 they were given.
    for (const Case& c : cases) {
        ASSERT_TRUE(SaveMacro(store_, macro_, c.choice, c.fixed, rows));
        EXPECT_EQ(Macro(macro_), (std::vector<std::string>{c.stored}));
        EXPECT_EQ(Events(macro_), (std::vector<std::string>{"0|2|65|120|↓  A", "1|3|65|10|↑  A"}));
    }
    // An empty list clears the events.
    ASSERT_TRUE(SaveMacro(store_, macro_, DelayChoice::Default, 0, {}));
    EXPECT_TRUE(Events(macro_).empty());
    EXPECT_FALSE(SaveMacro(store_, 0, DelayChoice::Default, 0, rows));
    EXPECT_FALSE(SaveMacro(store_, macro_ + 1, DelayChoice::Default, 0, rows));
    // Saves to id 0 or to an unknown id write no events anywhere.
    EXPECT_EQ(QueryRows(path_, "SELECT count(*) FROM t_macrorecord"), (std::vector<std::string>{"0"}));
}

TEST_F(MacroTest, AFailingSaveKeepsTheMacroAsItWas)
{
    // Only the second row of the next save, with value 112, is refused.
    ASSERT_TRUE(ExecOn(path_,
                       "CREATE TRIGGER no_f1 BEFORE INSERT ON t_macrorecord WHEN NEW.value = 112 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const auto events = Events(macro_);
    const auto settings = Macro(macro_);
    EXPECT_FALSE(SaveMacro(store_, macro_, DelayChoice::Fixed, 300,
                           {Event(2, 65, 10, "↓  A"), Event(2, 112, 10, "↓  F1"), Event(3, 65, 10, "↑  A")}));
    // The refused row undoes the whole save, including the settings and the rows before it.
    EXPECT_EQ(Events(macro_), events);
    EXPECT_EQ(Macro(macro_), settings);
}

TEST_F(MacroTest, CopyTakesSettingsAndEventsUnderANewName)
{
    const int copy = CopyMacro(store_, macro_, "Copy");
    ASSERT_NE(copy, 0);
    // The copy keeps the settings and appends " Copy" to the name.
    EXPECT_EQ(Macro(copy), (std::vector<std::string>{"Burst Copy|2|5|1|0"}));
    EXPECT_EQ(Events(copy), Events(macro_));
    EXPECT_EQ(Events(copy).size(), 2u);

    EXPECT_EQ(CopyMacro(store_, 99, "Copy"), 0);
    ASSERT_TRUE(ExecOn(path_,
                       "CREATE TRIGGER no_events BEFORE INSERT ON t_macrorecord "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // With events blocked the copy fails, and the count of 2 (Burst and the first copy) shows no
    // bare macro row was left.
    EXPECT_EQ(CopyMacro(store_, macro_, "Copy"), 0);  // no macro without its events
    EXPECT_EQ(QueryRows(path_, "SELECT count(*) FROM t_macro_data"), (std::vector<std::string>{"2"}));
}

TEST_F(MacroTest, RemovingTakesTheEventsAndLeavesTheAssignments)
{
    KeyAssignmentRecord key;
    key.profile = 1;
    key.keyCode = 3;
    key.macroType = 5;
    key.macroValue = macro_;
    key.macroDesc = "Burst";
    ASSERT_NE(store_.SetKeyAssignment(key), 0);
    // Ids of zero or below are refused.
    EXPECT_FALSE(RemoveMacro(store_, 0));
    EXPECT_FALSE(RemoveMacro(store_, -2));
    ASSERT_TRUE(RemoveMacro(store_, macro_));
    EXPECT_TRUE(Macro(macro_).empty());
    EXPECT_TRUE(Events(macro_).empty());
    // The assignment that played the macro is kept.
    EXPECT_EQ(QueryRows(path_, "SELECT count(*) FROM t_key_macro_data"), (std::vector<std::string>{"1"}));
}

TEST_F(MacroTest, RenamingUpdatesTheCaptionsOfTheButtonsThatPlayIt)
{
    const int other = store_.AddMacro("Other");
    auto assign = [&](int profile, int code, int type, int value) {
        KeyAssignmentRecord key;
        key.profile = profile;
        key.keyCode = code;
        key.macroType = type;
        key.macroValue = value;
        key.macroDesc = "before";
        ASSERT_NE(store_.SetKeyAssignment(key), 0);
    };
    assign(1, 0, 5, macro_);
    assign(1, 1, 5, other);
    // The same value under type 11 is not a macro and must keep its caption.
    assign(1, 2, 11, macro_);  // a text with the same id
    assign(1, 3, 5, macro_);
    assign(2, 0, 5, macro_);  // another profile

    // An empty name or an unknown id fails and changes nothing.
    EXPECT_FALSE(RenameMacroAndKeys(store_, 1, macro_, ""));
    EXPECT_FALSE(RenameMacroAndKeys(store_, 1, 99, "Nobody"));
    EXPECT_EQ(Macro(macro_), (std::vector<std::string>{"Burst|2|5|1|0"}));

    ASSERT_TRUE(RenameMacroAndKeys(store_, 1, macro_, "Rapid fire"));
    EXPECT_EQ(Macro(macro_), (std::vector<std::string>{"Rapid fire|2|5|1|0"}));
    // Only type 5 rows of profile 1 that play this macro get the new caption.
    EXPECT_EQ(QueryRows(path_, "SELECT profile, key_code, macro_desc FROM t_key_macro_data ORDER BY profile, key_code"),
              (std::vector<std::string>{"1|0|Rapid fire", "1|1|before", "1|2|before", "1|3|Rapid fire", "2|0|before"}));
}

}  // namespace
}  // namespace kestry::store::testing
