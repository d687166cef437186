#pragma once

#include <functional>
#include <string>

namespace kestry::store {

// A language text (section "LAN") by its number; empty when the language file has none.
using LanguageTextFn = std::function<std::string(int id)>;

// Numbers of the language texts the profile and macro code uses.
inline constexpr int kTextProfile = 61;  // default profile names: "<text> 1" ... "<text> 4"
inline constexpr int kTextMacro = 351;   // new macro names and the shown "Macro" prefix
inline constexpr int kTextCopy = 31;     // appended to the name of a copied macro
inline constexpr int kTextImport = 26;   // title of the open dialog
inline constexpr int kTextExport = 27;   // title of the save dialog
inline constexpr int kTextNotice = 576;  // title of the messages about files
// Messages about profile and macro files; "%s" and "%d" are filled in order.
inline constexpr int kTextFileExists = 970;         // path: "... already exists. Replace it?"
inline constexpr int kTextCannotSave = 971;         // path, reason
inline constexpr int kTextCannotOpen = 972;         // path, reason
inline constexpr int kTextNotWellFormed = 973;      // path, line
inline constexpr int kTextNotProfileFile = 974;     // path
inline constexpr int kTextNotMacroFile = 975;       // path
inline constexpr int kTextStoreFailed = 976;        // (nothing)
inline constexpr int kTextNoFileChooser = 977;      // reason
inline constexpr int kTextFileChooserFailed = 978;  // reason

}  // namespace kestry::store
