#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "device/protocol.h"
#include "store/records.h"

namespace kestry::device {

// What a mouse button does, as the mouse stores it: a kind byte and three data bytes.
using ButtonRecord = std::array<uint8_t, 4>;

// The mouse's buttons are key codes 0 to 8.
inline constexpr int kButtonCount = 9;

// Assignment kinds (macro_type of a key assignment row).
enum AssignmentKind : int {
    kKindDefault = 0,
    kKindMouse = 1,
    kKindKeyboard = 2,
    kKindMultimedia = 4,
    kKindMacro = 5,
    kKindShortcut = 7,
    kKindDisable = 8,
    kKindProgram = 9,
    kKindWebPage = 10,
    kKindText = 11,
};

// Kind byte of a host action record (50 kind id 00): the mouse reports the
// press as notification 0x50 and the program carries the action out.
inline constexpr uint8_t kHostActionRecord = 0x50;

// The record of a button without a stored assignment; all zero outside 0-8.
ButtonRecord DefaultButtonRecord(int keyCode);

// Position of a macro in the mouse's macro area, by macro id; -1 when the
// macro is not in the area (deleted, or left out because it does not fit).
using MacroPositionLookup = std::function<int(int macroId)>;

// Encodes one assignment into the record of its button. `record` holds the
// button's default record on entry and is changed as the assignment's kind
// says; kinds that are not offered, values outside their tables, macros not
// in the area and record ids the mouse cannot carry (above 255) leave it.
void EncodeButtonRecord(const store::KeyAssignmentRecord& assignment, const MacroPositionLookup& macroPosition,
                        ButtonRecord& record);

// The nine records of a profile's assignments: the defaults, each replaced by
// its assignment's encoding. Rows whose key code is outside 0-8 are skipped.
std::array<ButtonRecord, kButtonCount> EncodeButtonRecords(const std::vector<store::KeyAssignmentRecord>& assignments,
                                                           const MacroPositionLookup& macroPosition);

// The button-assignment command: 06 12 20 00 00 and the nine records at bytes 5-40.
Report BuildButtonReport(const std::array<ButtonRecord, kButtonCount>& records);

}  // namespace kestry::device
