// Applying assignments, the button actions on the computer, and tasks 6 and 7
// on the simulated mouse through the worker.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "device/commands.h"
#include "device/device_worker.h"
#include "device/key_assign.h"
#include "device/key_function.h"
#include "device/key_tasks.h"
#include "device/null_device_window.h"
#include "device/task_codes.h"
#include "device_fixture.h"
#include "platform/input/fake_input.h"
#include "platform/shell/shell.h"
#include "store/config_store.h"

using namespace kestry;
using namespace kestry::device;
using platform::MemoryShell;
using platform::MemoryTextOutput;

namespace {

// A temporary folder with a few files, removed afterwards.
struct TempFiles {
    // Made once per object by mkdtemp; every file Make writes lands here, and the destructor
    // deletes the whole tree.
    std::filesystem::path dir;
    TempFiles()
    {
        // mkdtemp replaces the trailing six X characters in place, so the pattern is kept in a
        // mutable std::string and passed through data().
        std::string pattern = (std::filesystem::temp_directory_path() / "km-keys-XXXXXX").string();
        dir = mkdtemp(pattern.data());
    }
    ~TempFiles()
    {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when the folder is already
        // gone or cannot be removed.
        std::filesystem::remove_all(dir, ec);
    }
    // Writes a one-line shell script and sets mode 0755 or 0644, so tests can tell programs from
    // documents by the execute bit alone; returns the full path.
    std::string Make(const std::string& name, bool executable)
    {
        const auto path = dir / name;
        std::ofstream(path) << "#!/bin/sh\n";
        chmod(path.c_str(), executable ? 0755 : 0644);
        return path.string();
    }
};

// Gives each test its own in-memory configuration store with one profile, and routes assignments
// and reads through that profile and layer 0.
struct StoreRig {
    store::ConfigStore store;
    int profile = 0;
    StoreRig()
    {
        EXPECT_TRUE(store.OpenPath(":memory:"));
        // The id returned by AddProfile is kept because every Apply and Stored call passes it.
        profile = store.AddProfile({0, "Profile 1", "", 0, 0});
    }
    // Forwards to ApplyKeyAssignment; the defaults matter for kind 0 requests, which put a button
    // back to its default or remove its row.
    AssignResult Apply(AssignmentRequest r, const std::vector<ButtonDefault>& defaults = {})
    {
        return ApplyKeyAssignment(store, profile, r, defaults);
    }
    // The result of GetKeyAssignment is ignored, so a button without a row yields a
    // default-constructed record; tests that must see a missing row call GetKeyAssignment
    // themselves.
    store::KeyAssignmentRecord Stored(int keyCode)
    {
        store::KeyAssignmentRecord r;
        store.GetKeyAssignment(profile, 0, keyCode, r);
        return r;
    }
};

// Four record bytes as hex.
std::string Record4(const uint8_t* r)
{
    // Four two-digit groups and three spaces take 11 characters plus the terminator, well inside
    // 16.
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X", r[0], r[1], r[2], r[3]);
    return text;
}
// Button `keyCode`'s record in a 06 12 report.
std::string RecordAt(const uint8_t* report, int keyCode)
{
    // A 06 12 report has five header bytes before the first record and four bytes per button, so
    // button 3 starts at byte 5 + 12 = 17.
    return Record4(report + 5 + 4 * keyCode);
}
std::string RecordAt(const Report& report, int keyCode)
{
    return RecordAt(report.data(), keyCode);
}

// Builds an assignment request; value2, value3 and the description default to empty so short cases
// stay short.
AssignmentRequest Request(int keyCode, int kind, int value, int value2 = 0, int value3 = 0, std::string desc = {})
{
    AssignmentRequest r;
    r.keyCode = keyCode;
    r.kind = kind;
    r.value = value;
    r.value2 = value2;
    r.value3 = value3;
    r.description = std::move(desc);
    return r;
}

// Program and web page requests carry their data in caption and param, while the numeric values
// stay 0.
AssignmentRequest Extra(int keyCode, int kind, std::string caption, std::string param = {})
{
    AssignmentRequest r = Request(keyCode, kind, 0);
    r.caption = std::move(caption);
    r.param = std::move(param);
    return r;
}

}  // namespace

TEST(WebAddress, OpensWithItsOwnSchemeAndRefusesWhatIsNotAnAddress)
{
    struct Case {
        const char* stored;
        const char* url;  // nullptr: refused
    } cases[] = {
        {"https://www.example.org", "https://www.example.org"},
        {"www.example.org", "http://www.example.org"},
        {"example.org", "http://www.example.org"},
        {"https://example.org", "https://example.org"},
        {"HTTPS://Example.org/a?next=https://b.org", "https://Example.org/a?next=https://b.org"},
        {"http://mail.example.org", "http://mail.example.org"},
        {"shop.example.org/www.html", "http://shop.example.org/www.html"},
        {"  example.org/path  ", "http://www.example.org/path"},
        {"example.org:8080/x", "http://www.example.org:8080/x"},
        {"192.168.1.1:8080", "http://192.168.1.1:8080"},
        {"localhost:3000/", "http://localhost:3000/"},
        {"https://[::1]:8443/", "https://[::1]:8443/"},
        {"", nullptr},
        {"   ", nullptr},
        {"https://", nullptr},
        {"exa mple.org", nullptr},
        {"example.org\n/x", nullptr},
        {"example.org\x7F", nullptr},
        {"javascript:alert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
        {"mailto:someone@example.org", nullptr},
        {"https://ftp://example.org", nullptr},
        {"//example.org", nullptr},
    };
    for (const auto& c : cases) {
        const auto url = WebAddressToUrl(c.stored);
        if (c.url)
            EXPECT_EQ(url.value_or("(refused)"), c.url) << c.stored;
        else
            EXPECT_FALSE(url) << c.stored << " gave " << *url;
    }
}

// An executable file starts as a program; a plain file, a directory and even an executable
// .desktop launcher are opened instead; a missing path, an empty one or a Windows path does
// nothing.
TEST(KeyFunction, ProgramsStartDirectlyOtherFilesOpen)
{
    TempFiles files;
    const std::string tool = files.Make("tool", true);
    const std::string notes = files.Make("notes.txt", false);
    const std::string launcher = files.Make("editor.desktop", true);
    struct Case {
        std::string path;
        KeyFunctionAction::What what;
    } cases[] = {
        {tool, KeyFunctionAction::StartProgram},
        {notes, KeyFunctionAction::OpenPath},
        {launcher, KeyFunctionAction::OpenPath},
        {files.dir.string(), KeyFunctionAction::OpenPath},
        {(files.dir / "missing").string(), KeyFunctionAction::Nothing},
        {"", KeyFunctionAction::Nothing},
        {"C:\\Program Files\\Tool\\tool.exe", KeyFunctionAction::Nothing},
    };
    // The path is streamed with a failure so the failing case can be found.
    for (const auto& c : cases) EXPECT_EQ(ProgramAction(c.path).what, c.what) << c.path;
}

// Kind 9 starts a program or opens a path, kind 10 opens a web page and kind 11 types stored text;
// unknown ids, empty targets, refused addresses and other kinds leave both outputs untouched.
TEST(KeyFunction, EachKindRunsThroughTheShellOrTheTextOutput)
{
    TempFiles files;
    StoreRig s;
    const std::string tool = files.Make("tool", true);
    const int program = s.store.AddKeyExtra("Tool", tool, 9);
    const int document = s.store.AddKeyExtra("Notes", files.Make("notes.txt", false), 9);
    const int noPath = s.store.AddKeyExtra("Nothing", "", 9);
    const int page = s.store.AddKeyExtra("https://www.example.org", "", 10);
    const int badPage = s.store.AddKeyExtra("javascript:alert(1)", "", 10);
    const int text = s.store.AddText({0, "Greeting", "Hello", 0, 0});
    const int emptyText = s.store.AddText({0, "Empty", "", 0, 0});

    struct Case {
        int kind, id;
        const char* call;  // the shell call, "type" for the text output, "" for nothing
        std::string target;
    } cases[] = {
        {9, program, "program", tool},
        {9, document, "path", (files.dir / "notes.txt").string()},
        {9, noPath, "", ""},
        {9, 999, "", ""},
        {10, page, "url", "https://www.example.org"},
        {10, badPage, "", ""},
        {10, 999, "", ""},
        {11, text, "type", "Hello"},
        {11, emptyText, "", ""},
        {11, 999, "", ""},
        {12, program, "", ""},
        {0, program, "", ""},
    };
    // A fresh shell and text output per case, so each case's calls are checked alone.
    for (const auto& c : cases) {
        MemoryShell shell;
        MemoryTextOutput output;
        const KeyFunctionAction action = RunKeyFunction(c.kind, c.id, s.store, shell, output);
        const std::string what = std::string(c.call);
        // An empty call name means nothing may happen: no shell call, no typed text, and the
        // returned action is Nothing.
        if (what.empty()) {
            EXPECT_TRUE(shell.calls.empty() && output.typed.empty()) << c.kind << "/" << c.id;
            EXPECT_EQ(action.what, KeyFunctionAction::Nothing);
        } else if (what == "type") {
            EXPECT_EQ(output.typed, std::vector<std::string>{c.target});
            EXPECT_TRUE(shell.calls.empty());
            EXPECT_TRUE(action.carriedOut);
        } else {
            // ASSERT rather than EXPECT, because the lines after it index calls[0].
            ASSERT_EQ(shell.calls.size(), 1u) << c.kind << "/" << c.id;
            EXPECT_EQ(shell.calls[0].what, what);
            EXPECT_EQ(shell.calls[0].target, c.target);
            EXPECT_TRUE(shell.calls[0].args.empty());
            EXPECT_TRUE(output.typed.empty());
        }
    }
}

// Every request in the table targets button 3, so each case overwrites the row the previous one
// left.
TEST(ApplyAssignment, StoresEveryKindAsTheKeyPageDoes)
{
    StoreRig s;
    // With this default for button 3, a kind 0 request stores kind 1, value 5 and description
    // "153", and every row keeps layout value 3 and layout description "904".
    const std::vector<ButtonDefault> defaults = {{3, 1, 5, "153", 3, "904"}};
    struct Case {
        AssignmentRequest request;
        int kind, value, value2, value3;
        const char* description;
    } cases[] = {
        {Request(3, 1, 4, 0, 0, "155"), 1, 4, 0, 0, "155"},
        {Request(3, 2, 0x06, 0x03, 0, "Shift + Ctrl + C"), 2, 0x06, 0x03, 0, "Shift + Ctrl + C"},
        {Request(3, 4, 2, 0, 0, "169"), 4, 2, 0, 0, "169"},
        {Request(3, 5, 7, 10, 0, "Macro 1"), 5, 7, 10, 0, "Macro 1"},
        {Request(3, 7, 21, 0, 0, "790"), 7, 21, 0, 0, "790"},
        {Request(3, 8, 1, 0, 0, "139"), 8, 1, 0, 0, "139"},
        {Request(3, 11, 4, 0, 0, "Greeting"), 11, 4, 0, 0, "Greeting"},
        {Request(3, 0, 0), 1, 5, 0, 0, "153"},
    };
    // The same defaults are passed to every case, though only the kind 0 case takes its values
    // from them.
    for (const auto& c : cases) {
        const AssignResult r = s.Apply(c.request, defaults);
        ASSERT_EQ(r.status, AssignStatus::Stored) << c.description;
        const auto row = s.Stored(3);
        EXPECT_EQ(row.macroType, c.kind) << c.description;
        EXPECT_EQ(row.macroValue, c.value) << c.description;
        EXPECT_EQ(row.macroValue2, c.value2) << c.description;
        EXPECT_EQ(row.macroValue3, c.value3) << c.description;
        EXPECT_EQ(row.macroDesc, c.description);
        // The layout fields come from the default whatever kind is stored.
        EXPECT_EQ(row.layoutValue, 3);
        EXPECT_EQ(row.layoutDesc, "904");
    }

    // Program and web page rows get their extra data.
    const AssignResult program = s.Apply(Extra(4, 9, "Editor", "/usr/bin/editor"));
    ASSERT_EQ(program.status, AssignStatus::Stored);
    std::string caption, param;
    int type = 0;
    // A program row's macroValue is the id of its extra-data row, which holds the caption, the
    // path and the kind.
    ASSERT_TRUE(s.store.GetKeyExtra(s.Stored(4).macroValue, caption, param, type));
    EXPECT_EQ(caption, "Editor");
    EXPECT_EQ(param, "/usr/bin/editor");
    EXPECT_EQ(type, 9);
    const AssignResult web = s.Apply(Extra(5, 10, "https://example.org"));
    ASSERT_EQ(web.status, AssignStatus::Stored);
    ASSERT_TRUE(s.store.GetKeyExtra(s.Stored(5).macroValue, caption, param, type));
    EXPECT_EQ(caption, "https://example.org");
    EXPECT_EQ(type, 10);

    // A button without a described default loses its row.
    ASSERT_EQ(s.Apply(Request(6, 8, 1)).status, AssignStatus::Stored);
    ASSERT_EQ(s.Apply(Request(6, 0, 0)).status, AssignStatus::Stored);
    store::KeyAssignmentRecord none;
    // No defaults were passed for button 6, so kind 0 deletes its row instead of writing a
    // default.
    EXPECT_FALSE(s.store.GetKeyAssignment(s.profile, 0, 6, none));
}

// A refused Apply changes nothing: the button keeps what it had.
TEST(ApplyAssignment, RefusalsKeepTheStoredRow)
{
    // Button 3 first holds a kind 8 row; every refused request must leave that kind in place.
    StoreRig s;
    ASSERT_EQ(s.Apply(Request(3, 8, 1, 0, 0, "139")).status, AssignStatus::Stored);
    struct Case {
        AssignmentRequest request;
        AssignStatus status;
        int message;
    } cases[] = {
        {Request(0, 8, 1), AssignStatus::LeftButton, 751},
        {Request(9, 8, 1), AssignStatus::BadKeyCode, 0},
        {Request(-1, 8, 1), AssignStatus::BadKeyCode, 0},
        {Request(3, 2, 0, 0), AssignStatus::NothingToStore, 0},
        {Extra(3, 9, "Editor", ""), AssignStatus::NothingToStore, 0},
        {Extra(3, 10, "not an address"), AssignStatus::BadWebAddress, 1043},
        {Extra(3, 10, ""), AssignStatus::BadWebAddress, 1043},
        {Request(3, 11, 256), AssignStatus::TextIdTooLarge, 1042},
        {Request(3, 11, 0), AssignStatus::NothingToStore, 0},
    };
    // MessageText gives the id of the text shown for a refusal, or 0 when there is none.
    for (const auto& c : cases) {
        const AssignResult r = s.Apply(c.request);
        EXPECT_EQ(r.status, c.status) << c.request.keyCode << "/" << c.request.kind;
        EXPECT_EQ(r.MessageText(), c.message);
        // The row stored before the loop is still there after each refusal.
        EXPECT_EQ(s.Stored(3).macroType, 8);
    }
    std::vector<store::KeyAssignmentRecord> all;
    // Only the row stored at the start exists, so no refusal added a row for another button.
    EXPECT_EQ(s.store.ListAllKeyAssignments(all), 1);
}

// Extra-data ids above 255 would reach the mouse as id mod 256 and run another row.
TEST(ApplyAssignment, ProgramAndWebIdsStayWithinOneByte)
{
    // AddKeyExtra hands out increasing ids here, so after the loop ids 1 to 300 belong to
    // extra-data rows.
    StoreRig s;
    // 300 rows exist already (long use): new rows get ids above 255.
    for (int i = 0; i < 300; ++i) ASSERT_GT(s.store.AddKeyExtra("old", "/old", 9), 0);
    // Ids 1 and 2 are in use by assignments of two profiles; id 3 only by the button being replaced.
    const int other = s.store.AddProfile({0, "Profile 2", "", 0, 0});
    store::KeyAssignmentRecord used;
    used.profile = other;
    used.keyCode = 3;
    used.macroType = 9;
    used.macroValue = 1;
    // Id 1 is now held by button 3 of the second profile; below, id 2 goes to button 4 and id 3 to
    // button 3 of this profile.
    ASSERT_GT(s.store.SetKeyAssignment(used), 0);
    used.profile = s.profile;
    used.keyCode = 4;
    used.macroType = 10;
    used.macroValue = 2;
    ASSERT_GT(s.store.SetKeyAssignment(used), 0);
    used.keyCode = 3;
    used.macroType = 9;
    used.macroValue = 3;
    // The record is reused, so only the fields changed just above differ from the previous call.
    ASSERT_GT(s.store.SetKeyAssignment(used), 0);

    // Id 3 is reused because the only assignment pointing at it is the one this Apply replaces;
    // ids 1 and 2 stay with their owners.
    const AssignResult r = s.Apply(Extra(3, 9, "New tool", "/usr/bin/new"));
    ASSERT_EQ(r.status, AssignStatus::Stored);
    EXPECT_EQ(s.Stored(3).macroValue, 3);
    std::string caption, param;
    int type = 0;
    ASSERT_TRUE(s.store.GetKeyExtra(3, caption, param, type));
    EXPECT_EQ(param, "/usr/bin/new");
    // 301 is the id a new row would get after the 300 rows, so its absence shows no id above 255
    // remains.
    EXPECT_FALSE(s.store.GetKeyExtra(301, caption, param, type));  // the large row is gone
    ASSERT_TRUE(s.store.GetKeyExtra(1, caption, param, type));
    EXPECT_EQ(param, "/old");  // rows in use are untouched
    // The report carries the one-byte id, so button 3's record shows 03 as its third byte.
    EXPECT_EQ(RecordAt(ButtonAssignmentsReport(s.store, s.profile), 3), "50 09 03 00");
}

TEST(ApplyAssignment, WithEveryOneByteIdInUseTheApplyIsRefused)
{
    StoreRig s;
    for (int i = 0; i < 300; ++i) ASSERT_GT(s.store.AddKeyExtra("old", "/old", 9), 0);
    const int other = s.store.AddProfile({0, "Profile 2", "", 0, 0});
    // Every id from 1 to 255 gets an assignment; all but 77 belong to the second profile on key
    // codes 101 to 355, which still count as uses.
    for (int id = 1; id <= 255; ++id) {
        store::KeyAssignmentRecord used;
        // Id 77 is the only one held by this profile, on button 5.
        used.profile = id == 77 ? s.profile : other;
        used.keyCode = id == 77 ? 5 : 100 + id;
        used.macroType = id % 2 ? 9 : 10;
        used.macroValue = id;
        ASSERT_GT(s.store.SetKeyAssignment(used), 0);
    }
    // Button 3 has no row yet, so replacing it frees no id.
    const AssignResult refused = s.Apply(Extra(3, 10, "www.example.org"));
    EXPECT_EQ(refused.status, AssignStatus::NoFreeRecordId);
    EXPECT_EQ(refused.MessageText(), 1041);
    store::KeyAssignmentRecord none;
    // The refused Apply left button 3 without a row.
    EXPECT_FALSE(s.store.GetKeyAssignment(s.profile, 0, 3, none));
    std::string caption, param;
    int type = 0;
    EXPECT_FALSE(s.store.GetKeyExtra(301, caption, param, type));  // nothing was added

    // Reassigning the button that holds id 77 may reuse it.
    const AssignResult reused = s.Apply(Extra(5, 10, "www.example.org"));
    ASSERT_EQ(reused.status, AssignStatus::Stored);
    EXPECT_EQ(s.Stored(5).macroValue, 77);
}

namespace {

// A window whose hooks run the key work as the program's main window does.
struct KeyWindow : NullDeviceWindow {
    // Holds references only: the manager, store and clock must outlive the window, which KeyRig's
    // member order provides.
    KeyWindow(HidDeviceManager& m, store::ConfigStore& s, platform::IClock& c) : manager(m), store(s), clock(c) {}
    // Returns "T" followed by the id, so tests can read which text id was shown.
    std::string LanguageText(int id) override { return "T" + std::to_string(id); }
    int RememberedDeviceType() override { return devtest::kMouseType; }
    int LoadCurrentProfile(int) override { return profile; }

    void DownloadMacroArea() override
    {
        const MacroDownloadResult r = device::DownloadMacroArea(manager, store, clock);
        // ShouldTell decides from the list of left-out macros whether to tell again; each message
        // is recorded in told instead of being shown.
        if (notice.ShouldTell(r.leftOut)) told.push_back(LanguageText(kTextMacrosDoNotFit));
    }
    // Sends the assignments of the profile held in profile, which KeyRig sets to the store's
    // profile.
    void SendButtonAssignments() override { device::SendButtonAssignments(manager, store, profile); }
    // The qualified name is needed: inside this class the unqualified name would find this member
    // and call itself.
    void RunKeyFunction(int kind, int id) override { device::RunKeyFunction(kind, id, store, shell, output); }

    HidDeviceManager& manager;
    store::ConfigStore& store;
    platform::IClock& clock;
    int profile = 0;
    // Kept across turns, so repeated downloads with the same left-out macros tell only once.
    MacroFitNotice notice;
    std::vector<std::string> told;
    MemoryShell shell;
    MemoryTextOutput output;
};

// Joins a simulated bus, a store rig, a window and a worker so tests can queue tasks and inspect
// the simulated mouse.
struct KeyRig {
    devtest::SimManager sim;
    StoreRig s;
    // Initialised from sim and s, so those members must stay declared before window.
    KeyWindow window{*sim.manager, s.store, sim.clock};
    std::unique_ptr<DeviceWorker> worker;

    KeyRig()
    {
        // Setup runs before RefreshDevices so the worker's device list includes the simulated
        // mouse read through WithDevice(0).
        sim.bus->Setup("cable");
        window.profile = s.profile;
        worker = std::make_unique<DeviceWorker>(*sim.manager, s.store, window, sim.clock);
        worker->SetCurrentProfile(s.profile);
        worker->RefreshDevices();
        // Clearing the log after the refresh leaves only the reports sent by the tasks a test
        // runs.
        sim.bus->ClearLog();
    }
    // Queues one task and runs a single worker turn; tests check its effects straight after.
    void Run(int task)
    {
        worker->QueueTask(task);
        worker->RunTurn();
    }
    // Picks the logged reports whose second byte is the given command, such as 0x12 for button
    // assignments or 0x31 for macro chunks.
    std::vector<std::vector<uint8_t>> Sent(uint8_t command)
    {
        std::vector<std::vector<uint8_t>> out;
        for (auto& r : sim.bus->Log())
            if (r.bytes.size() > 1 && r.bytes[1] == command) out.push_back(r.bytes);
        return out;
    }
    // The record the mouse keeps for a button.
    std::string MouseRecord(int keyCode)
    {
        std::string out;
        // buttonRecords holds four bytes per button, so key code 3 starts at index 12.
        sim.bus->WithDevice(0, [&](sim::SimDevice& d) { out = Record4(&d.mouse->buttonRecords[4 * keyCode]); });
        return out;
    }
    std::vector<uint8_t> MouseArea()
    {
        std::vector<uint8_t> out;
        sim.bus->WithDevice(0, [&](sim::SimDevice& d) { out = d.mouse->macroArea; });
        return out;
    }
    // Stores a macro of key-down and key-up pairs with 20 ms delays and returns its id.
    int AddMacro(const std::string& name, int pairs)
    {
        const int id = s.store.AddMacro(name);
        std::vector<store::MacroEventRecord> events;
        for (int i = 0; i < 2 * pairs; ++i) {
            store::MacroEventRecord e;
            e.macroId = id;
            // Even indexes are key-down (type 2), odd ones key-up (type 3).
            e.type = i % 2 ? 3 : 2;
            e.recordIndex = i;
            // Pair k uses 0x41 + k mod 26, so the second pair uses 0x42.
            e.value = 0x41 + (i / 2) % 26;
            e.delayTime = 20;
            events.push_back(e);
        }
        EXPECT_TRUE(s.store.AddMacroEvents(events));
        return id;
    }
};

}  // namespace

// Ctrl+C on button 3 and kind 8 on button 4 are sent together in one 06 12 report.
TEST(KeyTasks, ButtonAssignmentsReachTheMouse)
{
    KeyRig rig;
    ASSERT_EQ(rig.s.Apply(Request(3, 2, 0x06, 0x01, 0, "Ctrl + C")).status, AssignStatus::Stored);
    ASSERT_EQ(rig.s.Apply(Request(4, 8, 1)).status, AssignStatus::Stored);
    rig.Run(kTaskButtonAssignments);
    const auto sent = rig.Sent(0x12);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(RecordAt(sent[0].data(), 3), "20 01 06 00");
    EXPECT_EQ(RecordAt(sent[0].data(), 4), "00 00 00 00");
    // Button 8 was never assigned, so it carries its default record.
    EXPECT_EQ(RecordAt(sent[0].data(), 8), "1F 00 00 00");
    // The simulated mouse kept the record the report carried.
    EXPECT_EQ(rig.MouseRecord(3), "20 01 06 00");
}

TEST(KeyTasks, TheMacroAreaGoesDownInChunksWithPauses)
{
    KeyRig rig;
    const int a = rig.AddMacro("Macro 1", 3);
    rig.AddMacro("Macro 2", 40);
    // Built from the same store before the download, so it holds the bytes the mouse must end up
    // with.
    const MacroArea expected = BuildMacroAreaFromStore(rig.s.store);
    const uint64_t start = rig.sim.clock.NowMs();
    rig.Run(kTaskMacroDownload);
    const auto chunks = rig.Sent(0x31);
    // At 8 bytes per pair plus an 8-byte end record per macro, the area is 64 + 32 + 328 = 424
    // bytes, giving 424 / 59 + 1 = 8 chunks, the last holding 11 bytes.
    ASSERT_EQ(chunks.size(), expected.length / 59 + 1);
    // At least 10 ms pass per chunk on the simulated clock.
    EXPECT_GE(rig.sim.clock.NowMs() - start, 10u * chunks.size());
    // Bytes 3 and 4 of each chunk hold its offset in little-endian order, 59 bytes further for
    // each chunk.
    for (size_t k = 0; k < chunks.size(); ++k) EXPECT_EQ(chunks[k][3] | (chunks[k][4] << 8), static_cast<int>(59 * k));
    const auto area = rig.MouseArea();
    ASSERT_EQ(area.size(), expected.length);
    EXPECT_TRUE(std::equal(area.begin(), area.end(), expected.bytes.begin()));
    // The first macro added sits at position 0.
    EXPECT_EQ(expected.PositionOf(a), 0);
    EXPECT_TRUE(rig.window.told.empty());
}

// Six macros of 100 pairs need 808 bytes each; only four fit, so the fifth and sixth are left out.
TEST(KeyTasks, MacrosLeftOutAreToldOnceAndTheirButtonsKeepTheirDefault)
{
    KeyRig rig;
    std::vector<int> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(rig.AddMacro("Macro " + std::to_string(i + 1), 100));
    // Macro 6 is one of the two left out.
    ASSERT_EQ(rig.s.Apply(Request(3, 5, ids[5], 1, 1, "Macro 6")).status, AssignStatus::Stored);
    ASSERT_EQ(rig.s.Apply(Request(4, 5, ids[1], 1, 1, "Macro 2")).status, AssignStatus::Stored);
    rig.Run(kTaskMacroDownload);
    rig.Run(kTaskButtonAssignments);
    // One notice for the whole download, text id 1040 as seen through LanguageText.
    EXPECT_EQ(rig.window.told, std::vector<std::string>{"T1040"});
    EXPECT_LE(rig.MouseArea().size(), kMacroAreaMax);
    // Button 3 plays a left-out macro, so it keeps its default record.
    EXPECT_EQ(rig.MouseRecord(3), "10 10 00 00");
    // Button 4 plays macro 2 at position 1.
    EXPECT_EQ(rig.MouseRecord(4), "60 01 01 01");

    // The left-out list is unchanged, so told stays at one.
    rig.Run(kTaskMacroDownload);
    EXPECT_EQ(rig.window.told.size(), 1u);  // the same macros: not again
    ASSERT_TRUE(rig.s.store.DeleteMacro(ids[0]));
    // With the first macro deleted, four of the remaining five fit.
    rig.Run(kTaskMacroDownload);
    rig.AddMacro("Macro 7", 100);
    rig.Run(kTaskMacroDownload);
    // The count rises only after macro 7 adds a left-out macro not seen before.
    EXPECT_EQ(rig.window.told.size(), 2u);  // another macro left out: told again
}

// Deleting a macro moves the later ones down: the buttons must follow.
TEST(KeyTasks, AfterAMacroIsDeletedTheButtonsPlayTheSameMacro)
{
    // Macro 1 takes 16 bytes and macro 2 takes 24, so macro 2 starts at 80 while it is second.
    KeyRig rig;
    const int first = rig.AddMacro("Macro 1", 1);
    // Macro 2 is second in the area, position 1.
    const int second = rig.AddMacro("Macro 2", 2);
    ASSERT_EQ(rig.s.Apply(Request(3, 5, second, 1, 1, "Macro 2")).status, AssignStatus::Stored);
    rig.Run(kTaskMacroDownload);
    rig.Run(kTaskButtonAssignments);
    EXPECT_EQ(rig.MouseRecord(3), "60 01 01 01");

    ASSERT_TRUE(rig.s.store.DeleteMacro(first));
    // The tasks in kTasksAfterMacroDelete, run in order, send the new area and the button records
    // that follow it.
    for (int task : kTasksAfterMacroDelete) rig.Run(task);
    const auto area = rig.MouseArea();
    ASSERT_GE(area.size(), 64u + 4);
    // The first directory entry now points at 64, where macro 2's events begin.
    EXPECT_EQ(area[0] | (area[1] << 8), 64);  // position 0 is now the second macro
    EXPECT_EQ(area[64 + 2], 0x42);
    // Button 3's position byte follows the macro from 1 down to 0.
    EXPECT_EQ(rig.MouseRecord(3), "60 00 01 01");
}

// The mouse reports presses of program, web page and text buttons; the program carries them out.
TEST(KeyTasks, PressesOfKinds9To11RunOnTheComputer)
{
    // Presses reach the computer only through a worker turn; each RunTurn handles the press made
    // just before it.
    KeyRig rig;
    TempFiles files;
    const std::string tool = files.Make("tool", true);
    const int text = rig.s.store.AddText({0, "Greeting", "Hello from the mouse", 0, 0});
    ASSERT_EQ(rig.s.Apply(Extra(3, 9, "Tool", tool)).status, AssignStatus::Stored);
    ASSERT_EQ(rig.s.Apply(Extra(4, 10, "https://www.example.org")).status, AssignStatus::Stored);
    ASSERT_EQ(rig.s.Apply(Request(7, 11, text, 0, 0, "Greeting")).status, AssignStatus::Stored);
    rig.Run(kTaskButtonAssignments);

    // PressButton returns whether the mouse reported the press.
    ASSERT_TRUE(rig.sim.bus->PressButton(0, 3));
    rig.worker->RunTurn();
    ASSERT_TRUE(rig.sim.bus->PressButton(0, 4));
    rig.worker->RunTurn();
    ASSERT_TRUE(rig.sim.bus->PressButton(0, 7));
    rig.worker->RunTurn();
    EXPECT_FALSE(rig.sim.bus->PressButton(0, 5));  // an ordinary mouse button: the mouse reports nothing

    // Buttons 3 and 4 produced one shell call each, in press order.
    const auto& calls = rig.window.shell.calls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, "program");
    EXPECT_EQ(calls[0].target, tool);
    EXPECT_EQ(calls[1].what, "url");
    EXPECT_EQ(calls[1].target, "https://www.example.org");
    // Button 7's text went to the text output, not the shell.
    EXPECT_EQ(rig.window.output.typed, std::vector<std::string>{"Hello from the mouse"});
}
