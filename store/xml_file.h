#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/file_result.h"

namespace kestry::xml {
class XmlDocument;
}

namespace kestry::store {

// Helpers shared by the profile and macro files.

// Loads `path` and checks that its root element is `root`; the cursor is left on the root.
FileResult LoadXmlFile(const std::string& path, std::string_view root, xml::XmlDocument& doc);

// Saves the document to `path` through a temporary file in the same folder and a rename.
FileResult SaveXmlFile(xml::XmlDocument& doc, const std::string& path);

// The value of a decimal integer text ("-12", "800"); nothing for anything else (empty, spaces,
// letters, out of the int range).
std::optional<int> DecimalInt(std::string_view text);

}  // namespace kestry::store
