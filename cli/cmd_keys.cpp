// kestry-mouse-cli: the buttons' assignments (keys, assign), and the key work of
// the tool's worker: the macro area, the button records, and what a pressed
// program, web page or text button would run.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "cli/cli_internal.h"
#include "cli/cli_store.h"
#include "device/key_assign.h"
#include "device/key_function.h"
#include "device/key_tables.h"
#include "device/key_tasks.h"
#include "device/task_codes.h"
#include "platform/core/paths.h"
#include "platform/input/text_output.h"
#include "platform/shell/shell.h"
#include "resources/config_reader.h"
#include "resources/device_file_reader.h"
#include "resources/language.h"
#include "resources/numbers.h"
#include "store/config_store.h"

namespace kestry::cli {
namespace {

using device::AssignmentRequest;
using device::AssignStatus;

// A named value of a kind's table, with the language text the key page shows for it.
struct NamedValue {
    // Matched by Lookup against the lower-cased word, so the table holds lower case only.
    const char* name;
    int value;
    // When not 0, ParseAssign stores this id as the description instead of the name.
    int textId;  // 0: no language text
};

// Mouse functions (kind 1).
constexpr NamedValue kMouseFunctions[] = {
    {"left", 1, 150},        {"middle", 2, 152},     {"right", 3, 151},   {"double", 4, 155},
    {"forward", 5, 153},     {"back", 6, 154},       {"button6", 7, 156}, {"button7", 8, 157},
    {"scroll-down", 9, 158}, {"scroll-up", 10, 159}, {"dpi-up", 11, 0},   {"dpi-down", 12, 0},
};

// Multimedia functions (kind 4).
constexpr NamedValue kMediaFunctions[] = {
    {"player", 1, 168},    {"play-pause", 2, 169},  {"stop", 3, 172}, {"previous", 4, 170},    {"next", 5, 171},
    {"volume-up", 6, 165}, {"volume-down", 7, 166}, {"mute", 8, 167}, {"calculator", 12, 129}, {"mail", 13, 132},
};

// Language texts of the system shortcuts (kind 7), by value; value 14 has none.
constexpr int kShortcutTexts[] = {0,   36,  31,  32,  38,  775, 778, 776, 777, 779, 780, 781, 782,
                                  783, 0,   784, 785, 786, 787, 788, 789, 790, 791, 792, 793, 794,
                                  795, 796, 797, 798, 799, 800, 801, 802, 803, 804, 805, 806};
// Valid shortcut values are 1..37, which index kShortcutTexts directly. Its entry 0 is never used.
constexpr int kShortcutCount = 37;

// Indexed by kind number, with 12 names for kinds 0 to 11. KindName names any other kind by its
// number.
constexpr const char* kKindNames[] = {"default", "mouse",    "keyboard", "kind 3",  "media", "macro",
                                      "kind 6",  "shortcut", "disable",  "program", "url",   "text"};

// Text id stored as the description of a disabled button.
constexpr int kDisabledText = 139;
// The repeat count travels in one byte, so larger counts are capped at this value.
constexpr int kMaxRepeat = 255;

std::string Lower(std::string text)
{
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string KindName(int kind)
{
    // E.g. 9 gives "program", and 15 gives "kind 15".
    if (kind >= 0 && kind < static_cast<int>(std::size(kKindNames))) return kKindNames[kind];
    return "kind " + std::to_string(kind);
}

// A language text of the run's language; empty when there is none.
std::string LanguageText(const Session& s, int id)
{
    // Set on every call because RunLanguage checks which language files exist in this folder.
    resources::SetLanguageFolder(s.programFolder + "language/");
    return resources::LookupLanguageText(resources::LanguageFilePath(RunLanguage(s)), id);
}

// A stored description: the language text when it is a text number.
std::string ShownDescription(const Session& s, const std::string& stored)
{
    // E.g. "150" shows text 150 when the run language has it, and "150" itself otherwise.
    // Non-numeric descriptions show as stored.
    if (!IsNumber(stored)) return stored;
    const std::string text = LanguageText(s, resources::ToInt(stored));
    return text.empty() ? stored : text;
}

// The buttons of the current device's file, as Apply needs them.
std::vector<device::ButtonDefault> ButtonDefaults(const Session& s)
{
    resources::DeviceLayout layout;
    // The device file named by the current device tag. Language texts are not needed here, so
    // every text resolves to empty.
    const std::string path = resources::DeviceFilePath(s.programFolder, DeviceTag(s.programFolder));
    std::vector<device::ButtonDefault> out;
    if (!resources::ReadDeviceFile(
            path, [](int) { return std::string(); }, layout))
        return out;
    for (const auto& k : layout.keys)
        out.push_back({k.keyValue, k.funcType, k.funcValue, k.funcDesc, k.keyValue, k.nameId});
    return out;
}

std::string RecordText(const device::ButtonRecord& r)
{
    char text[16];
    // Four bytes as two-digit hex separated by blanks: 11 characters plus the terminator within
    // 16.
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X", r[0], r[1], r[2], r[3]);
    return text;
}

// The records the mouse gets for the profile now.
std::array<device::ButtonRecord, device::kButtonCount> CurrentRecords(const store::ConfigStore& store, int profile,
                                                                      std::vector<store::KeyAssignmentRecord>& rows)
{
    // Rows come from the store for the profile. The macro area is rebuilt from the store so macro
    // ids map to their positions in it, and the encoded records use those positions.
    store.ListKeyAssignments(profile, 0, rows);
    const device::MacroArea area = device::BuildMacroAreaFromStore(store);
    return device::EncodeButtonRecords(rows, [&area](int id) { return area.PositionOf(id); });
}

bool Lookup(const NamedValue* table, size_t count, const std::string& word, NamedValue& out)
{
    const std::string w = Lower(word);
    for (size_t i = 0; i < count; ++i) {
        // A name or a value matches, e.g. "Scroll-Up" and "10" both give scroll-up. The first
        // match in table order wins.
        if (w == table[i].name || (IsNumber(w) && resources::ToInt(w) == table[i].value)) {
            out = table[i];
            return true;
        }
    }
    return false;
}

void ListNames(std::ostream& err, const NamedValue* table, size_t count)
{
    // Comma-separated names after the prompt in the caller's message, ending the line.
    for (size_t i = 0; i < count; ++i) err << (i ? ", " : "") << table[i].name;
    err << "\n";
}

// "Ctrl+Shift+Esc" → modifier bits (Ctrl 1, Shift 2, Alt 4, Win 8) and one key's usage.
bool ParseKeyCombo(const std::string& text, int& bits, int& usage, std::string& problem)
{
    // Synonyms share a bit. The usage is used only when a modifier is pressed alone.
    struct Modifier {
        const char* name;
        int bit;
        int usage;
    };
    static constexpr Modifier kModifiers[] = {{"ctrl", 1, 0xE0}, {"control", 1, 0xE0}, {"shift", 2, 0xE1},
                                              {"alt", 4, 0xE2},  {"win", 8, 0xE3},     {"super", 8, 0xE3},
                                              {"gui", 8, 0xE3},  {"meta", 8, 0xE3}};
    struct Alias {
        const char* name;
        const char* usageName;
    };
    static constexpr Alias kAliases[] = {{"escape", "Esc"},
                                         {"return", "Enter"},
                                         {"pgup", "Page Up"},
                                         {"pageup", "Page Up"},
                                         {"pgdn", "Page Down"},
                                         {"pagedown", "Page Down"},
                                         {"del", "Delete"},
                                         {"ins", "Insert"},
                                         {"capslock", "Caps Lock"},
                                         {"printscreen", "Print Screen"},
                                         {"minus", "-"},
                                         {"plus", "="}};
    // Outputs are reset, so a failed parse never leaves values from an earlier call.
    bits = 0;
    usage = 0;
    std::vector<int> modifierUsages;
    size_t start = 0;
    // Runs while start may equal the length, so a trailing '+' yields an empty last part and an
    // error, e.g. "Ctrl+".
    while (start <= text.size()) {
        size_t end = text.find('+', start);
        // A '+' right after another separator (or at the end) is the key itself: "Ctrl++".
        if (end == start) end = text.find('+', start + 1);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(start, end - start);
        start = end + 1;
        if (part.empty()) {
            problem = "an empty key in " + text;
            return false;
        }
        const std::string lower = Lower(part);
        bool isModifier = false;
        // No break: several spellings map to one bit, and a part matches at most one name here.
        for (const auto& m : kModifiers) {
            if (lower != m.name) continue;
            bits |= m.bit;
            modifierUsages.push_back(m.usage);
            isModifier = true;
        }
        if (isModifier) continue;
        // A lone "+" names the "=" key, the same key the alias "plus" gives.
        std::string name = part == "+" ? "=" : part;
        for (const auto& a : kAliases)
            if (lower == a.name) name = a.usageName;
        const int u = device::UsageFromName(name);
        if (u == 0) {
            problem = "unknown key " + part;
            return false;
        }
        // A second non-modifier key is refused, e.g. "A+B".
        if (usage != 0) {
            problem = "more than one key in " + text;
            return false;
        }
        usage = u;
    }
    // A modifier pressed alone is the key itself.
    if (usage == 0 && modifierUsages.size() == 1) {
        usage = modifierUsages[0];
        bits = 0;
    }
    if (usage == 0 && bits == 0) {
        problem = "no key in " + text;
        return false;
    }
    return true;
}

// Parses "assign BUTTON ACTION..." into a request. Returns kExitOk or the exit code, with the reason on err.
int ParseAssign(Session& s, store::ConfigStore& store, AssignmentRequest& r)
{
    // Operand 0 is the button, operand 1 the action, and the rest its arguments. needs() demands
    // an exact count and names what is missing.
    const auto& ops = s.options.operands;
    if (ops.size() < 2 || !IsNumber(ops[0])) {
        s.err << "kestry-mouse-cli: assign needs a button (key code 1-8) and an action\n" << kUsage;
        return kExitUsage;
    }
    r.keyCode = resources::ToInt(ops[0]);
    const std::string action = Lower(ops[1]);
    const size_t args = ops.size() - 2;
    auto needs = [&](size_t n, const char* what) {
        if (args == n) return true;
        s.err << "kestry-mouse-cli: assign " << action << " needs " << what << "\n";
        return false;
    };
    if (action == "default") {
        if (!needs(0, "nothing more")) return kExitUsage;
        r.kind = device::kKindDefault;
    } else if (action == "disable") {
        if (!needs(0, "nothing more")) return kExitUsage;
        r.kind = device::kKindDisable;
        // A disabled button stores value 1, with kDisabledText as its description.
        r.value = 1;
        r.description = std::to_string(kDisabledText);
    } else if (action == "mouse" || action == "media") {
        if (!needs(1, action == "mouse" ? "a mouse function" : "a media function")) return kExitUsage;
        const bool mouse = action == "mouse";
        const NamedValue* table = mouse ? kMouseFunctions : kMediaFunctions;
        const size_t count = mouse ? std::size(kMouseFunctions) : std::size(kMediaFunctions);
        NamedValue v{};
        if (!Lookup(table, count, ops[2], v)) {
            s.err << "kestry-mouse-cli: unknown " << action << " function " << ops[2] << "; one of: ";
            ListNames(s.err, table, count);
            return kExitUsage;
        }
        r.kind = mouse ? device::kKindMouse : device::kKindMultimedia;
        r.value = v.value;
        // The text id when the table has one, otherwise the name, e.g. "dpi-up".
        r.description = v.textId ? std::to_string(v.textId) : std::string(v.name);
    } else if (action == "key") {
        if (!needs(1, "a key or combination such as Ctrl+C")) return kExitUsage;
        int bits = 0, usage = 0;
        std::string problem;
        if (!ParseKeyCombo(ops[2], bits, usage, problem)) {
            s.err << "kestry-mouse-cli: " << problem << " (keys such as A, F5, Enter, Esc, Page Up; modifiers Ctrl, "
                  << "Shift, Alt, Win)\n";
            return kExitUsage;
        }
        r.kind = device::kKindKeyboard;
        // A key stores its usage in value and the modifier bits in value2.
        r.value = usage;
        r.value2 = bits;
        r.description = device::KeyComboDescription(bits, usage);
    } else if (action == "macro") {
        // Either the macro id alone, or the id followed by one option and its number.
        if (args != 1 && args != 3) {
            s.err << "kestry-mouse-cli: assign macro needs a macro id, then --repeat N or --mode 1|2|3\n";
            return kExitUsage;
        }
        store::MacroRecord macro;
        // The macro must exist in the database. Its name becomes the description.
        if (!IsNumber(ops[2]) || !store.GetMacro(resources::ToInt(ops[2]), macro)) {
            s.err << "kestry-mouse-cli: no macro " << ops[2] << " in " << s.dbPath << "\n";
            return kExitUsage;
        }
        r.kind = device::kKindMacro;
        r.value = macro.macroId;
        // Without an option: value2 1 and value3 1.
        r.value2 = 1;
        r.value3 = 1;
        r.description = macro.name;
        if (args == 3) {
            const std::string& option = ops[3];
            const std::string& number = ops[4];
            if (option == "--repeat" && IsNumber(number) && resources::ToInt(number) >= 1) {
                // The count travels in one byte: it saturates rather than wraps.
                r.value3 = 0;
                // E.g. --repeat 300 stores 255.
                r.value2 = std::min(resources::ToInt(number), kMaxRepeat);
            } else if (option == "--mode" && (number == "1" || number == "2" || number == "3")) {
                // A mode keeps value2 at 1 and stores the mode in value3.
                r.value3 = resources::ToInt(number);
            } else {
                s.err << "kestry-mouse-cli: assign macro takes --repeat N (1 or more) or --mode 1|2|3\n";
                return kExitUsage;
            }
        }
    } else if (action == "shortcut") {
        if (!needs(1, "a shortcut number 1-37")) return kExitUsage;
        // A non-number becomes 0, which the range check refuses.
        const int v = IsNumber(ops[2]) ? resources::ToInt(ops[2]) : 0;
        if (v < 1 || v > kShortcutCount) {
            s.err << "kestry-mouse-cli: the shortcut number must be 1-37\n";
            return kExitUsage;
        }
        r.kind = device::kKindShortcut;
        r.value = v;
        // Value 14 has no text and gets an empty description.
        r.description = kShortcutTexts[v] ? std::to_string(kShortcutTexts[v]) : std::string();
    } else if (action == "program") {
        if (args != 1 && args != 2) {
            s.err << "kestry-mouse-cli: assign program needs a path, and may take a name\n";
            return kExitUsage;
        }
        std::error_code ec;
        // A relative path is made absolute against the working directory. It must exist and is
        // stored in normalized form.
        const std::filesystem::path path = std::filesystem::absolute(ops[2], ec);
        if (ec || !std::filesystem::exists(path, ec)) {
            s.err << "kestry-mouse-cli: no file " << ops[2] << "\n";
            return kExitUsage;
        }
        r.kind = device::kKindProgram;
        r.param = path.lexically_normal().string();
        // The caption is the optional name, or the file name of the path.
        r.caption = args == 2 ? ops[3] : path.filename().string();
        r.description = r.caption;
    } else if (action == "url") {
        if (!needs(1, "a web address")) return kExitUsage;
        // The address is stored as given. ApplyKeyAssignment decides later whether it can be
        // opened.
        r.kind = device::kKindWebPage;
        r.caption = ops[2];
        r.description = ops[2];
    } else if (action == "text") {
        if (!needs(1, "a text id")) return kExitUsage;
        std::string name;
        // The text id must name a text in the database. Its name is the description.
        if (!IsNumber(ops[2]) || !store.GetTextName(resources::ToInt(ops[2]), name)) {
            s.err << "kestry-mouse-cli: no text " << ops[2] << " in " << s.dbPath << "\n";
            return kExitUsage;
        }
        r.kind = device::kKindText;
        r.value = resources::ToInt(ops[2]);
        r.description = name;
    } else {
        s.err << "kestry-mouse-cli: unknown action " << ops[1]
              << "; one of: key, mouse, media, macro, shortcut, program, url, text, disable, default\n";
        return kExitUsage;
    }
    return kExitOk;
}

// The refusals of Apply, for a terminal.
const char* RefusalText(AssignStatus status)
{
    switch (status) {
        case AssignStatus::LeftButton:
            return "the left button (key code 0) cannot be reassigned";
        case AssignStatus::BadKeyCode:
            return "the buttons are key codes 1-8";
        case AssignStatus::NothingToStore:
            return "nothing to assign: the button keeps its assignment";
        case AssignStatus::BadWebAddress:
            return "not a web address that can be opened (no blanks, no scheme other than http or https)";
        case AssignStatus::NoFreeRecordId:
            return "every program and web-page number the mouse can carry (1-255) is in use; remove one first";
        case AssignStatus::TextIdTooLarge:
            return "the mouse can only type texts numbered 1-255";
        // Any other refusal, StoreFailed included, gets the generic text.
        default:
            return "the assignment could not be stored";
    }
}

// Starts nothing: says what a pressed button would start.
class PrintingShell : public platform::IShell {
public:
    // Each call overwrites said and reports success, so only the last message is kept.
    bool OpenUrl(const std::string& url) override { return Say("would open the web address " + url); }
    bool OpenPath(const std::string& path) override { return Say("would open the file " + path); }
    platform::OpenResult OpenWithDefaultApplication(const std::string& path) override
    {
        Say("would open the file " + path);
        return platform::OpenResult::Started;
    }
    bool StartProgram(const std::string& path, const std::vector<std::string>&) override
    {
        return Say("would start the program " + path);
    }
    bool StartElevated(const std::string& path, const std::vector<std::string>&) override
    {
        return Say("would start with administrator rights " + path);
    }
    bool StartSystemTool(platform::SystemTool) override { return Say("would start a system tool"); }
    std::string said;

private:
    bool Say(std::string what)
    {
        said = std::move(what);
        return true;
    }
};

// Types nothing: says what a pressed text button would type.
class PrintingTextOutput : public platform::ITextOutput {
public:
    platform::PasteResult PasteText(const std::string& utf8) override
    {
        said = "would type \"" + utf8 + "\"";
        return platform::PasteResult::Typed;
    }
    // Refuses the clipboard.
    bool SetClipboardText(const std::string&) override { return false; }
    std::string said;
};

}  // namespace

void DownloadMacros(Session& s, const store::ConfigStore& store)
{
    // Macros that do not fit are only reported. Their ids come back in leftOut, and the command's
    // status is unaffected.
    const device::MacroDownloadResult r = device::DownloadMacroArea(*s.manager, store, s.clock);
    if (!r.leftOut.empty()) {
        s.err << "kestry-mouse-cli: macros";
        for (int id : r.leftOut) s.err << " " << id;
        s.err << " do not fit in the mouse's memory (32 macros, 4000 bytes); their buttons keep their default\n";
    }
}

bool SendButtons(Session& s, const store::ConfigStore& store, int profile)
{
    return device::SendButtonAssignments(*s.manager, store, profile);
}

// Runs the button function against the printing shell and text output. Typed text reads output's
// message, and anything else reads the shell's.
std::string DescribeKeyFunction(const store::ConfigStore& store, int kind, int id)
{
    PrintingShell shell;
    PrintingTextOutput output;
    const device::KeyFunctionAction action = device::RunKeyFunction(kind, id, store, shell, output);
    std::string line = "button function: " + KindName(kind) + " " + std::to_string(id) + ": ";
    if (action.what == device::KeyFunctionAction::Nothing) return line + "nothing to run";
    return line + (action.what == device::KeyFunctionAction::TypeText ? output.said : shell.said);
}

int CmdKeys(Session& s)
{
    // Checks that the database file exists before opening it, so a wrong --db path is reported as
    // such.
    if (!platform::PathExists(s.dbPath)) {
        s.err << "kestry-mouse-cli: no database at " << s.dbPath << "\n";
        return kExitStore;
    }
    store::ConfigStore store;
    const int profile = OpenStore(s, store);
    if (profile < 1) return ReportStoreUnusable(s);
    std::vector<store::KeyAssignmentRecord> rows;
    const auto records = CurrentRecords(store, profile, rows);
    s.out << "key kind       value value2 value3 record      description\n";
    // One row for each button from 0 to kButtonCount-1. A button without a stored row shows its
    // encoded default record.
    for (int key = 0; key < device::kButtonCount; ++key) {
        const store::KeyAssignmentRecord* row = nullptr;
        for (const auto& r : rows)
            if (r.keyCode == key) row = &r;
        // snprintf truncates to the buffer, so long kind names cannot overrun it.
        char line[96];
        if (!row) {
            std::snprintf(line, sizeof line, "%3d %-10s %5s %6s %6s %s ", key, "-", "-", "-", "-",
                          RecordText(records[key]).c_str());
            s.out << line << "(default)\n";
            continue;
        }
        std::snprintf(line, sizeof line, "%3d %-10s %5d %6d %6d %s ", key, KindName(row->macroType).c_str(),
                      row->macroValue, row->macroValue2, row->macroValue3, RecordText(records[key]).c_str());
        s.out << line << ShownDescription(s, row->macroDesc);
        if (row->macroType == device::kKindProgram || row->macroType == device::kKindWebPage) {
            std::string caption, param;
            int type = 0;
            // For programs and web pages, macroValue is the number of the extra record holding
            // caption and parameter.
            if (!store.GetKeyExtra(row->macroValue, caption, param, type))
                s.out << " (no such record)";
            else if (row->macroType == device::kKindProgram)
                s.out << " -> " << param;
            else
                s.out << " -> " << device::WebAddressToUrl(caption).value_or("(cannot be opened)");
        }
        s.out << "\n";
    }
    return kExitOk;
}

int CmdAssign(Session& s)
{
    AssignmentRequest request;
    {
        store::ConfigStore store;
        const int profile = OpenStore(s, store);
        if (profile < 1) return ReportStoreUnusable(s);
        // Parsing needs the open store to look up macro and text ids.
        if (int code = ParseAssign(s, store, request); code != kExitOk) return code;
        const device::AssignResult result = device::ApplyKeyAssignment(store, profile, request, ButtonDefaults(s));
        if (result.status != AssignStatus::Stored) {
            s.err << "kestry-mouse-cli: " << RefusalText(result.status) << "\n";
            // Only a failed store write maps to kExitStore. Every other refusal is a usage error.
            return result.status == AssignStatus::StoreFailed ? kExitStore : kExitUsage;
        }
        std::vector<store::KeyAssignmentRecord> rows;
        const auto records = CurrentRecords(store, profile, rows);
        // Shows the record the mouse would now get for this button, encoded from the stored rows.
        s.out << "button " << request.keyCode << ": " << KindName(result.row.macroType) << " "
              << ShownDescription(s, result.row.macroDesc) << " (record " << RecordText(records[request.keyCode])
              << ")\n";
    }
    return RunDeviceTask(s, device::kTaskButtonAssignments,
                         "the assignment is stored and goes to the mouse with the next apply");
}

}  // namespace kestry::cli
