/*
 * Reads the program's config.xml into a DeviceConfig and derives from it the current device and
 * the paths of its files. ReadConfigXml walks config, then device/mouse/mode, then
 * software/upgrade, with a cursor-style XmlDocument whose IntoElem and OutOfElem calls must pair
 * so that later FindElem calls search the right level. SelectCurrentDevice then picks the device
 * whose tag DeviceFilePath turns into a path, so the tag is checked to be a plain name first.
 */
#include "resources/config_reader.h"

#include "resources/numbers.h"

namespace kestry::resources {

bool ReadConfigXml(const std::string& path, const std::string& skinFolder, DeviceConfig& config, xml::XmlError* error)
{
    // Emptied before loading, so a false return leaves no entries from an earlier call.
    config = DeviceConfig{};
    xml::XmlDocument doc;
    bool ok = doc.Load(path);
    if (ok && !doc.FindElem("config")) {
        ok = false;
        if (error) *error = xml::XmlError{0, 0, "no config root element in " + path};
    } else if (!ok && error) {
        *error = doc.LastError();
    }
    if (!ok) return false;

    doc.IntoElem();
    if (doc.FindElem("device")) {
        doc.IntoElem();
        while (doc.FindElem("mouse")) {
            DeviceDescription entry;
            entry.name = doc.GetAttrib("name");
            entry.deviceType = ToInt(doc.GetAttrib("device_type"));
            entry.deviceTag = doc.GetAttrib("device_attr");
            entry.image = skinFolder + "device/" + doc.GetAttrib("image");
            // The mouse is stored before its modes are read, so its devices entry keeps the mode
            // fields at their defaults, while each modes entry below reuses the same object and so
            // carries the mouse's name, type, tag and image.
            config.devices.push_back(entry);

            doc.IntoElem();
            while (doc.FindElem("mode")) {
                entry.mode = ToInt(doc.GetAttrib("value"));
                entry.description = doc.GetAttrib("desc");
                entry.vid = HexToInt(doc.GetAttrib("vid"));
                entry.pid = HexToInt(doc.GetAttrib("pid"));
                entry.interfaceText = doc.GetAttrib("hid_interface");
                config.modes.push_back(entry);
            }
            doc.OutOfElem();
        }
        doc.OutOfElem();
    }
    if (doc.FindElem("software")) {
        config.version = doc.GetAttrib("version");
        doc.IntoElem();
        // Only looked for inside software; without an upgrade element upgradeUrl stays empty.
        if (doc.FindElem("upgrade")) config.upgradeUrl = doc.GetAttrib("url");
    }
    return true;
}

namespace {

// The tag is put into paths below fixed folders: only a plain file name keeps them there.
bool IsPlainName(const std::string& tag)
{
    return !tag.empty() && tag != "." && tag != ".." &&
           tag.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

}  // namespace

CurrentDevice SelectCurrentDevice(const DeviceConfig& config)
{
    for (const DeviceDescription& d : config.devices) {
        // The first match wins: a type-102 device with a tag such as "../x" is skipped and the
        // next one is tried.
        if (d.deviceType == kPrimaryDeviceType && IsPlainName(d.deviceTag)) return {d.name, d.deviceTag};
    }
    return {};
}

std::string DeviceFilePath(const std::string& programFolder, const std::string& tag)
{
    return programFolder + "device/" + tag + ".xml";
}

std::string ConfigFilePath(const std::string& programFolder)
{
    return programFolder + "config.xml";
}

}  // namespace kestry::resources
