#pragma once

#include <string>

#include "resources/device_description.h"
#include "xml/xml_document.h"

namespace kestry::resources {

// The device type whose tag names the database and the device file.
inline constexpr int kPrimaryDeviceType = 102;

// Reads config.xml into `config`, which is emptied first. Returns false, with
// the lists left empty, when the file cannot be loaded, is malformed or has no
// `config` root; `error` then says why. `skinFolder` ends in '/'; device
// pictures are below its "device/" folder.
bool ReadConfigXml(const std::string& path, const std::string& skinFolder, DeviceConfig& config,
                   xml::XmlError* error = nullptr);

// Empties the device manager's allow-list and registers one identity per
// mode entry: (vendor id, product id, device type, mode). Works with any
// manager offering ClearAllowedDevices and AddAllowedDevice.
template <typename Manager>
void FillAllowList(const DeviceConfig& config, Manager& manager)
{
    manager.ClearAllowedDevices();
    for (const DeviceDescription& m : config.modes) manager.AddAllowedDevice(m.vid, m.pid, m.deviceType, m.mode);
}

// The device the program works with: the first device of type 102 whose tag
// is a plain file name (not empty, "." or "..", and without a slash, a
// backslash or a NUL).
// Both texts are empty when there is none; the tag names the configuration
// database (ConfigStore::DatabasePath) and the device file.
struct CurrentDevice {
    std::string name;
    std::string tag;
};
CurrentDevice SelectCurrentDevice(const DeviceConfig& config);

// "<program folder>device/<tag>.xml".
std::string DeviceFilePath(const std::string& programFolder, const std::string& tag);
// "<program folder>config.xml".
std::string ConfigFilePath(const std::string& programFolder);

}  // namespace kestry::resources
