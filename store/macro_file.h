#pragma once

#include <string>
#include <string_view>

#include "store/file_result.h"

namespace kestry::xml {
class XmlDocument;
}

namespace kestry::store {

class ConfigStore;

// The macro file: an XML file in UTF-8 with the root `macro`, a `macroinfo` (name, play type as
// `macro_type`, play times, delay type and time) and `macroitems` with one `item` per event (`desc`,
// `index`, `type`, `value`, `timestamp` = the event's delay).

// Builds the file of macro `macroId`; `shownName` (the name as the macro list shows it) becomes
// `macro_name`.
FileResult BuildMacroDocument(const ConfigStore& store, int macroId, std::string_view shownName, xml::XmlDocument& doc);

// Writes that file to `path` (through a temporary file in the same folder and a rename).
FileResult ExportMacroFile(const ConfigStore& store, int macroId, std::string_view shownName, const std::string& path);

// Loads a file and checks that it is a macro file (well formed, root `macro`), without touching any
// store.
FileResult LoadMacroFile(const std::string& path, xml::XmlDocument& doc);

// Adds the macro of a loaded file, named `macro_name` + " 导入", with its settings and events (as
// read: numbers are not checked, a missing one reads 0), as one unit. `newMacroId` receives the
// new id (0 on failure). The caller then queues task 6.
FileResult ImportMacroDocument(ConfigStore& store, xml::XmlDocument& doc, int* newMacroId);

// LoadMacroFile followed by ImportMacroDocument.
FileResult ImportMacroFile(ConfigStore& store, const std::string& path, int* newMacroId);

}  // namespace kestry::store
