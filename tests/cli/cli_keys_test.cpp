// kestry-mouse-cli keys and assign, the macro download after a query, and the
// button actions watch reports.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "store/config_store.h"
#include "tests/cli/cli_test_support.h"

using namespace kestry;
using namespace kestry::cli::testing;

namespace {

// A database file of its own for each test.
std::string TempDb(const std::string& name)
{
    // Removing any earlier file makes each run of the test start from an empty database. If there
    // is no file, remove just returns false.
    std::string path = TestDataFolder::Path() + "keys-" + name + ".db";
    std::filesystem::remove(path);
    return path;
}

// Lines of the tool's --sim-log output that start with `prefix`.
std::vector<std::string> SentLines(const std::string& err, const std::string& prefix)
{
    std::vector<std::string> out;
    std::istringstream in(err);
    // rfind(prefix, 0) only looks at position 0, so the == 0 test means "the line starts with
    // prefix".
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

// A macro of key presses and a text, stored as the program would store them.
struct Stored {
    int macro = 0;
    int text = 0;
};
// Adds one macro with 2 * keyPairs events whose types alternate 2 (even i) and 3 (odd i), all with
// value 0x41 and delay 30, plus one text. For example, keyPairs 2 gives four events of types 2, 3,
// 2, 3.
Stored PrepareDb(const std::string& db, int keyPairs = 2)
{
    store::ConfigStore store;
    EXPECT_TRUE(store.OpenPath(db));
    Stored s;
    s.macro = store.AddMacro("Macro 1");
    std::vector<store::MacroEventRecord> events;
    for (int i = 0; i < 2 * keyPairs; ++i) {
        store::MacroEventRecord e;
        e.macroId = s.macro;
        e.type = i % 2 ? 3 : 2;
        e.recordIndex = i;
        e.value = 0x41;
        e.delayTime = 30;
        events.push_back(e);
    }
    EXPECT_TRUE(store.AddMacroEvents(events));
    s.text = store.AddText({0, "Greeting", "Hello from the mouse", 0, 0});
    return s;
}

}  // namespace

// The one "06 12 " line carries the button records. Its first 62 characters are 21 bytes at three
// characters each, minus the last space: a 5-byte header followed by the records of buttons 0 to
// 3, the last being Ctrl+C's 20 01 06 00.
TEST(CliKeys, AssignStoresTheRowSendsTheButtonsAndKeysListsIt)
{
    const std::string db = TempDb("assign");
    auto r = RunTool({"--simulate", "--sim-log", "--db", db, "assign", "3", "key", "Ctrl+C"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "button 3: keyboard Ctrl + C (record 20 01 06 00)")) << r.out;
    const auto sent = SentLines(r.err, "06 12 ");
    ASSERT_EQ(sent.size(), 1u) << r.err;
    EXPECT_EQ(sent[0].substr(0, 62), "06 12 20 00 00 10 01 00 00 10 02 00 00 10 04 00 00 20 01 06 00");

    // The listing shows the stored row for button 3, and the default record for button 7, which
    // was never assigned.
    auto keys = RunTool({"--lang", "1033", "--db", db, "keys"});
    ASSERT_EQ(keys.code, 0) << keys.err;
    EXPECT_TRUE(Contains(keys.out, "  3 keyboard       6      1      0 20 01 06 00 Ctrl + C\n")) << keys.out;
    EXPECT_TRUE(Contains(keys.out, "  7 -              -      -      - 1F 01 00 00 (default)\n")) << keys.out;
}

// Every action once, as a user types it; each goes to the mouse as the record shown.
TEST(CliKeys, EveryActionStoresWhatTheKeyPageWould)
{
    // Every case assigns into the same database, one run each. The expected records show, for
    // example, --repeat 3 as 03 and --repeat 300 as FF.
    const std::string db = TempDb("actions");
    const Stored stored = PrepareDb(db);
    const std::string macro = std::to_string(stored.macro);
    const std::string text = std::to_string(stored.text);
    struct Case {
        std::vector<std::string> action;
        const char* shown;  // the start of the output line after "button N: "
        const char* record;
    } cases[] = {
        {{"3", "mouse", "double"}, "mouse Double click", "10 01 02 00"},
        {{"3", "mouse", "scroll-up"}, "mouse Scroll up", "10 00 00 02"},
        {{"4", "key", "shift+ctrl+esc"}, "keyboard Shift + Ctrl + Esc", "20 03 29 00"},
        {{"4", "key", "Win"}, "keyboard Windows", "20 08 00 00"},
        {{"4", "media", "play-pause"}, "media Play/Pause", "30 CD 00 00"},
        {{"5", "macro", macro}, "macro Macro 1", "60 00 01 01"},
        {{"5", "macro", macro, "--repeat", "3"}, "macro Macro 1", "60 00 03 00"},
        {{"5", "macro", macro, "--repeat", "300"}, "macro Macro 1", "60 00 FF 00"},
        {{"5", "macro", macro, "--mode", "2"}, "macro Macro 1", "60 00 01 02"},
        {{"2", "shortcut", "21"}, "shortcut Close window", "20 04 3D 00"},
        {{"6", "program", "/bin/sh", "Shell"}, "program Shell", "50 09 01 00"},
        {{"7", "url", "https://example.org"}, "url https://example.org", "50 0A 02 00"},
        {{"8", "text", text}, "text Greeting", "50 0B 01 00"},
        {{"4", "disable"}, "disable Disabled", "00 00 00 00"},
        {{"2", "default"}, "mouse Middle click", "10 04 00 00"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--simulate", "--lang", "1033", "--db", db, "assign"};
        args.insert(args.end(), c.action.begin(), c.action.end());
        auto r = RunTool(args);
        EXPECT_EQ(r.code, 0) << c.shown << ": " << r.err;
        const std::string line = "button " + c.action[0] + ": " + c.shown + " (record " + c.record + ")";
        EXPECT_TRUE(Contains(r.out, line)) << line << "\n" << r.out;
    }
    // Program rows list the given name and then the path. URL rows list the address twice.
    auto keys = RunTool({"--lang", "1033", "--db", db, "keys"});
    EXPECT_TRUE(Contains(keys.out, "50 09 01 00 Shell -> /bin/sh\n")) << keys.out;
    EXPECT_TRUE(Contains(keys.out, "50 0A 02 00 https://example.org -> https://example.org\n")) << keys.out;
}

// Button 3 is disabled first, so the final listing proves that none of the refused assignments
// below replaced it.
TEST(CliKeys, RefusedAssignmentsSayWhyAndKeepTheButton)
{
    const std::string db = TempDb("refusals");
    const Stored stored = PrepareDb(db);
    ASSERT_EQ(RunTool({"--simulate", "--db", db, "assign", "3", "disable"}).code, 0);
    {
        // Texts numbered above 255 cannot travel to the mouse.
        store::ConfigStore store;
        ASSERT_TRUE(store.OpenPath(db));
        // Inserts filler texts inside one transaction until AddText returns an id of 256 or more.
        // Text 256 therefore exists, and the "256" case tests the 1-255 limit rather than a
        // missing text.
        ASSERT_TRUE(store.RunInTransaction([&] {
            while (store.AddText({0, "Filler", "x", 0, 0}) < 256) {
            }
            return true;
        }));
    }
    const std::string macro = std::to_string(stored.macro);
    struct Case {
        std::vector<std::string> action;
        int code;
        const char* message;
    } cases[] = {
        {{"0", "disable"}, 2, "the left button (key code 0) cannot be reassigned"},
        {{"9", "disable"}, 2, "the buttons are key codes 1-8"},
        {{"3"}, 2, "assign needs a button"},
        {{"x", "disable"}, 2, "assign needs a button"},
        {{"3", "key", "Ctrl+Nope"}, 2, "unknown key Nope"},
        {{"3", "key", "A+B"}, 2, "more than one key in A+B"},
        {{"3", "mouse", "sideways"}, 2, "unknown mouse function sideways; one of: left, middle"},
        {{"3", "macro", "999"}, 2, "no macro 999"},
        {{"3", "macro", macro, "--repeat", "0"}, 2, "--repeat N (1 or more)"},
        {{"3", "url", "javascript:alert(1)"}, 2, "not a web address that can be opened"},
        {{"3", "url", "exa mple.org"}, 2, "not a web address that can be opened"},
        {{"3", "program", "/nonexistent/tool"}, 2, "no file /nonexistent/tool"},
        {{"3", "text", "999"}, 2, "no text 999"},
        {{"3", "text", "256"}, 2, "the mouse can only type texts numbered 1-255"},
        {{"3", "shortcut", "38"}, 2, "the shortcut number must be 1-37"},
        {{"3", "frobnicate"}, 2, "unknown action frobnicate"},
    };
    // Every refusal exits with 2 and explains itself on standard error.
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--simulate", "--db", db, "assign"};
        args.insert(args.end(), c.action.begin(), c.action.end());
        auto r = RunTool(args);
        EXPECT_EQ(r.code, c.code) << c.message;
        EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    }
    auto keys = RunTool({"--lang", "1033", "--db", db, "keys"});
    EXPECT_TRUE(Contains(keys.out, "  3 disable        1      0      0 00 00 00 00 Disabled\n")) << keys.out;
}

// With receiver-off there is no mouse, so the run exits with kExitNoDevice, but the row is still
// stored.
TEST(CliKeys, WithoutTheMouseTheAssignmentWaitsInTheStore)
{
    const std::string db = TempDb("away");
    auto r = RunTool({"--simulate=receiver-off", "--db", db, "assign", "4", "media", "mute"});
    EXPECT_EQ(r.code, cli::kExitNoDevice);
    EXPECT_TRUE(Contains(r.err, "the assignment is stored and goes to the mouse with the next apply")) << r.err;
    auto keys = RunTool({"--db", db, "keys"});
    EXPECT_TRUE(Contains(keys.out, "  4 media          8      0      0 30 E2 00 00")) << keys.out;

    // The next apply sends it.
    auto apply = RunTool({"--simulate", "--sim-log", "--db", db, "apply"});
    ASSERT_EQ(apply.code, 0) << apply.err;
    const auto sent = SentLines(apply.err, "06 12 ");
    ASSERT_EQ(sent.size(), 1u);
    // The offset 15 skips the 5-byte header (15 characters). Then 4 * 4 * 3 skips four 4-byte
    // records of 3 characters per byte, for buttons 0 to 3. The next 11 characters are button 4's
    // record.
    EXPECT_EQ(sent[0].substr(15 + 4 * 4 * 3, 11), "30 E2 00 00");
}

// After a query the mouse gets the stored macros in 59-byte chunks.
TEST(CliKeys, QueryIsFollowedByTheMacroArea)
{
    const std::string db = TempDb("macros");
    // Forty events make 232 bytes, which need four 59-byte chunks, since 3 * 59 = 177 is less than
    // 232.
    PrepareDb(db, 20);  // 64 + 40 * 4 + 8 = 232 bytes: four chunks
    auto r = RunTool({"--simulate", "--sim-log", "--db", db, "query"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto chunks = SentLines(r.err, "06 31 ");
    ASSERT_EQ(chunks.size(), 4u) << r.err;
    // 3B is the chunk length 59, followed by offset 00 00. The last chunk has length 37 (55 = 232
    // - 177) at offset B1 (177).
    EXPECT_EQ(chunks[0].substr(0, 26), "06 31 3B 00 00 40 00 00 00");
    EXPECT_EQ(chunks[3].substr(0, 14), "06 31 37 B1 00");
    // The query's own exchanges come first.
    EXPECT_LT(r.err.find("06 11 00"), r.err.find("06 31 "));
}

// watch on the simulated mouse: the pressed program, web page and text buttons say what they would run.
TEST(CliKeys, WatchShowsWhatPressedButtonsWouldRun)
{
    // Three separate tool runs store the assignments before watch reads them from the same
    // database.
    const std::string db = TempDb("watch-keys");
    const Stored stored = PrepareDb(db);
    ASSERT_EQ(RunTool({"--simulate", "--db", db, "assign", "3", "program", "/bin/sh"}).code, 0);
    ASSERT_EQ(RunTool({"--simulate", "--db", db, "assign", "4", "url", "example.org"}).code, 0);
    ASSERT_EQ(RunTool({"--simulate", "--db", db, "assign", "7", "text", std::to_string(stored.text)}).code, 0);

    // Real time: the presses come about 1.5 s into the run.
    platform::MemorySettingsStore noSettings;
    // The default environment is used instead of a fake clock because the presses depend on real
    // time. Its settings store is replaced by an empty in-memory one.
    cli::CliEnvironment env = cli::DefaultEnvironment();
    env.userDataFolder = TestDataFolder::Path();
    env.programFolder = BinFolder();
    env.settings = &noSettings;
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunCli({"--simulate", "--db", db, "watch", "--seconds", "2"}, out, err, env), 0) << err.str();
    for (const char* line : {"button function: program 1: would start the program /bin/sh",
                             "button function: url 2: would open the web address http://www.example.org",
                             "button function: text 1: would type \"Hello from the mouse\""})
        EXPECT_TRUE(Contains(out.str(), line)) << line << "\n" << out.str();
}
