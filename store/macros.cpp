/*
 * Builds the names macros are shown and created with, and carries out the editor's macro writes on
 * a ConfigStore. The name helpers are pure string functions. NewMacroName compares against shown
 * names, so stored names with either prefix collide with generated ones. SaveMacro, CopyMacro and
 * RenameMacroAndKeys do all their reads and writes inside one RunInTransaction lambda. That lambda
 * returns false at the first failed step, so no later write is attempted.
 */
#include "store/macros.h"

#include <set>

#include "store/config_store.h"

namespace kestry::store {
namespace {

constexpr std::string_view kChineseMacroPrefix = "宏";
constexpr std::string_view kEnglishMacroPrefix = "Macro";
constexpr std::string_view kImportedSuffix = " 导入";
constexpr int kKindMacro = 5;

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string ShownMacroName(std::string_view stored, std::string_view macroWord)
{
    // The prefixes are tried in list order and only the first match is replaced. The rest keeps
    // its leading space: stored "Macro 7" with macroWord "M" gives "M 7".
    for (std::string_view prefix : {kChineseMacroPrefix, kEnglishMacroPrefix})
        if (StartsWith(stored, prefix)) return std::string(macroWord) + std::string(stored.substr(prefix.size()));
    return std::string(stored);
}

std::string NewMacroName(const std::vector<MacroRecord>& macros, std::string_view macroWord)
{
    std::set<std::string> taken;
    for (const MacroRecord& m : macros) taken.insert(ShownMacroName(m.name, macroWord));
    const std::string word(macroWord);
    // Tries n = 1 to 999. With macroWord "M" and "M 1" and "M 2" already shown, it returns "M 3".
    // When all 999 are taken, the loop ends and the name with 1000 follows.
    for (int n = 1; n < kMaxNewMacroNumber; ++n) {
        std::string name = word + " " + std::to_string(n);
        if (!taken.count(name)) return name;
    }
    return word + " " + std::to_string(kMaxNewMacroNumber);
}

std::string CopyMacroName(std::string_view sourceName, std::string_view copyWord)
{
    return std::string(sourceName) + " " + std::string(copyWord);
}

std::string ImportedMacroName(std::string_view fileName)
{
    return std::string(fileName) + std::string(kImportedSuffix);
}

bool SaveMacro(ConfigStore& store, int macroId, DelayChoice choice, int fixedDelayMs,
               const std::vector<MacroEventRecord>& rows)
{
    if (macroId < 1) return false;
    return store.RunInTransaction([&] {
        MacroRecord macro;
        if (!store.GetMacro(macroId, macro)) return false;
        switch (choice) {
            case DelayChoice::Default:
                macro.delayType = 0;
                macro.delayTime = kDefaultEventDelay;
                break;
            case DelayChoice::Recorded:
                macro.delayType = 1;
                macro.delayTime = kDefaultEventDelay;
                break;
            case DelayChoice::Fixed:
                macro.delayType = 2;
                macro.delayTime = fixedDelayMs;
                break;
        }
        // The macro row is updated before the old events are deleted, and the new events are added
        // only after both succeed.
        if (!store.UpdateMacro(macro) || !store.DeleteMacroEvents(macroId)) return false;
        // Works on a copy, so the caller's rows are left as passed. Each row's index is
        // overwritten with its position, and the event listing orders by record_index, so the
        // events come back in list order.
        std::vector<MacroEventRecord> events = rows;
        for (size_t i = 0; i < events.size(); ++i) {
            events[i].macroId = macroId;
            events[i].recordIndex = static_cast<int>(i);
        }
        return store.AddMacroEvents(events);
    });
}

int CopyMacro(ConfigStore& store, int sourceId, std::string_view copyWord)
{
    int id = 0;
    const bool copied = store.RunInTransaction([&] {
        MacroRecord source;
        if (!store.GetMacro(sourceId, source)) return false;
        MacroRecord copy = source;
        copy.name = CopyMacroName(source.name, copyWord);
        // id is written inside the lambda but returned only when the whole transaction succeeded.
        // A failure after AddMacroWithSettings still yields 0.
        id = store.AddMacroWithSettings(copy);
        if (id == 0) return false;
        std::vector<MacroEventRecord> events;
        store.ListMacroEvents(sourceId, events);
        // Each listed event of the source is pointed at the new id and keeps its record index.
        for (MacroEventRecord& e : events) e.macroId = id;
        return store.AddMacroEvents(events);
    });
    return copied ? id : 0;
}

bool RemoveMacro(ConfigStore& store, int macroId)
{
    return macroId > 0 && store.DeleteMacro(macroId);
}

bool RenameMacroAndKeys(ConfigStore& store, int profileId, int macroId, std::string_view name)
{
    if (name.empty()) return false;
    return store.RunInTransaction([&] {
        MacroRecord macro;
        if (!store.GetMacro(macroId, macro)) return false;
        std::vector<KeyAssignmentRecord> keys;
        // Only fn layer 0 of the profile is searched. Each matching key's description is set
        // before the macro is renamed, and the first failure leaves the lambda before RenameMacro.
        store.ListKeyAssignments(profileId, 0, keys);
        for (const KeyAssignmentRecord& k : keys)
            if (k.macroType == kKindMacro && k.macroValue == macroId &&
                !store.SetKeyDescription(profileId, 0, k.keyCode, name))
                return false;
        return store.RenameMacro(macroId, name);
    });
}

}  // namespace kestry::store
