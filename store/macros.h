#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

namespace kestry::store {

class ConfigStore;

// Macros: names, the editor's save, copy, delete and rename. Each operation that changes the store
// does so as one unit: on failure nothing is changed. After a successful save, delete or import the
// caller queues task 6, which sends the macros to the mouse.

// Highest number a new macro name gets.
inline constexpr int kMaxNewMacroNumber = 1000;
// Delay of a new event row, and the fixed delay stored with delay types 0 and 1.
inline constexpr int kDefaultEventDelay = 10;

// ---- names ----

// The name a macro is shown with: a stored name that starts with "宏" or, failing that, with
// "Macro" shows `macroWord` (text 351) in place of that prefix; others are shown as stored.
std::string ShownMacroName(std::string_view stored, std::string_view macroWord);

// Name of a new macro: "<macroWord> <n>" with the smallest n from 1 that no macro's shown name
// already has; n = 1000 when 1 to 1000 are all taken.
std::string NewMacroName(const std::vector<MacroRecord>& macros, std::string_view macroWord);

// Name of a copy: the source's stored name, a space, `copyWord` (text 31).
std::string CopyMacroName(std::string_view sourceName, std::string_view copyWord);

// Name of an imported macro: the file's name followed by " 导入".
std::string ImportedMacroName(std::string_view fileName);

// ---- operations ----

// The editor's three delay choices.
enum class DelayChoice {
    Default,   // every event keeps the default delay of 10 ms
    Recorded,  // each event's delay is the measured time to the next one
    Fixed,     // each event's delay is the fixed delay time
};

// Saves the editor's event list into macro `macroId`: delay type and time from the choice (0 and
// 10, 1 and 10, 2 and `fixedDelayMs`), name, play type and play times kept; then the events
// replace the old ones, record index = row position, macro id = `macroId`. One transaction: false
// (and the macro as it was) when the macro does not exist or any write fails; the caller keeps its
// list and says so once.
bool SaveMacro(ConfigStore& store, int macroId, DelayChoice choice, int fixedDelayMs,
               const std::vector<MacroEventRecord>& rows);

// Copies macro `sourceId` with its settings and events under CopyMacroName. New id, or 0 (nothing
// added) when the source does not exist or a write fails.
int CopyMacro(ConfigStore& store, int sourceId, std::string_view copyWord);

// Deletes the macro and its events. False for an id below 1 or a failed write. Key assignments that
// name the macro keep their rows.
bool RemoveMacro(ConfigStore& store, int macroId);

// Renames a macro, and gives every key assignment of `profileId` that plays it (kind 5, macro value
// = the id) the new name as its description. False (nothing changed) for an empty name, an unknown
// macro or a failed write; the caller then shows the stored name again.
bool RenameMacroAndKeys(ConfigStore& store, int profileId, int macroId, std::string_view name);

}  // namespace kestry::store
