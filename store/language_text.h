#pragma once

#include <functional>
#include <string>

namespace kestry::store {

// A language text (section "LAN") by its number; empty when the language file has none.
using LanguageTextFn = std::function<std::string(int id)>;

// Numbers of the language texts the profile and macro code uses.
inline constexpr int kTextProfile = 61;          // default profile names: "<text> 1" ... "<text> 4"
inline constexpr int kTextMacro = 351;           // new macro names and the shown "Macro" prefix
inline constexpr int kTextCopy = 31;             // appended to the name of a copied macro
inline constexpr int kTextNotice = 576;          // title of the messages about files
inline constexpr int kTextFileExists = 970;      // "%s already exists. Replace it?"
inline constexpr int kTextCannotSave = 971;      // "%s could not be saved: %s"
inline constexpr int kTextCannotOpen = 972;      // "%s could not be opened: %s"
inline constexpr int kTextNotWellFormed = 973;   // "%s is not a well-formed XML file (line %d: %s)."
inline constexpr int kTextNotProfileFile = 974;  // "%s is not a profile file."
inline constexpr int kTextNotMacroFile = 975;    // "%s is not a macro file."
inline constexpr int kTextStoreFailed = 976;     // "The database could not be changed; nothing was imported."
inline constexpr int kTextNoFileChooser = 977;   // "No file chooser is available: %s"

}  // namespace kestry::store
