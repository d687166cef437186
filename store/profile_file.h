#pragma once

#include <string>

#include "store/file_result.h"

namespace kestry::xml {
class XmlDocument;
}

namespace kestry::store {

class ConfigStore;

// The profile file: an XML file in UTF-8 with the root `profile` and one `profileinfo` (the name)
// holding, in this order, `keyitems` (the key assignments), `Lightitems` (lighting, only for a
// device with lighting), `Mouse_DPI` (DPI levels 1 to 5) and `Mouse` (the other settings).

// The declaration every profile and macro file starts with.
inline constexpr char kXmlFileDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Builds the file of profile `profileId` whole: its shown name, its key assignments, its lighting
// (only when `hasLighting`) and its settings, copied as stored.
FileResult BuildProfileDocument(const ConfigStore& store, int profileId, bool hasLighting, xml::XmlDocument& doc);

// Writes that file to `path` (through a temporary file in the same folder, then a rename, so a
// failure leaves an existing file as it was).
FileResult ExportProfileFile(const ConfigStore& store, int profileId, bool hasLighting, const std::string& path);

// Loads a file and checks that it is a profile file (well formed, root `profile`, a `profileinfo`),
// without touching any store.
FileResult LoadProfileFile(const std::string& path, xml::XmlDocument& doc);

// Imports a loaded profile file into `profileId` as one unit: on any failure nothing changes.
// - the file's name is not applied;
// - `keyitems`, when present, replaces all the profile's key assignments (an empty one clears
//   them); without it the assignments stay;
// - items with a key code outside 0 ... 8 or with numbers that are not decimal integers are
//   skipped, and so are items that refer to a row of this database that is not there (a macro for
//   kind 5, a program or web entry with the same caption for kinds 9 and 10, a text for kind 11):
//   those buttons keep their defaults;
// - a setting is stored only when its value is a decimal integer; otherwise the current value
//   stays;
// - `Lightitems` is read only when `hasLighting`.
// The caller then queues task 5 (task 22 for device types above 200).
FileResult ImportProfileDocument(ConfigStore& store, int profileId, bool hasLighting, xml::XmlDocument& doc);

// LoadProfileFile followed by ImportProfileDocument.
FileResult ImportProfileFile(ConfigStore& store, int profileId, bool hasLighting, const std::string& path);

}  // namespace kestry::store
