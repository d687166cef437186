// config.xml: the devices, their modes, the program's version and the upgrade address.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "resources/config_reader.h"
#include "store/config_store.h"

using namespace kestry;

namespace {

// Stands in for the device manager: keeps the allow-list it is given.
struct AllowList {
    void ClearAllowedDevices() { entries.clear(); }
    void AddAllowedDevice(int vid, int pid, int type, int mode) { entries.push_back({vid, pid, type, mode}); }
    struct Entry {
        int vid, pid, type, mode;
    };
    // One entry per AddAllowedDevice call, so the check below can compare the count with
    // config.modes.
    std::vector<Entry> entries;
};

void CheckText(const std::string& text, const char* what)
{
    if (!fuzz::IsUtf8(text)) fuzz::Fail(std::string(what) + " is not UTF-8");
}

// The tag names a file below the device folder and the database below "db/": it must not
// lead anywhere else.
void CheckTagStaysInItsFolder(const std::string& tag)
{
    // A separator of either kind, '.' or '..', or an embedded NUL would let the tag name something
    // outside its folder once it is joined to a path.
    if (tag.find('/') != std::string::npos || tag.find('\\') != std::string::npos || tag == "." || tag == ".." ||
        tag.find('\0') != std::string::npos)
        fuzz::Fail("the current device's tag \"" + tag + "\" leaves its folder");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each input overwrites the same scratch file.
    const std::string path = fuzz::ScratchFolder() + "config.xml";
    // The input bytes become the file as they are, with no XML shaping.
    fuzz::WriteFileOrDie(path, std::string_view(reinterpret_cast<const char*>(data), size));

    resources::DeviceConfig config;
    xml::XmlError error;
    const bool ok = resources::ReadConfigXml(path, "/skin/", config, &error);
    if (!ok) {
        // A failed read must be all-or-nothing: nothing parsed before the error may stay in
        // config.
        if (!config.devices.empty() || !config.modes.empty()) fuzz::Fail("a failed read left devices behind");
        if (error.reason.empty()) fuzz::Fail("a failed read without a reason");
        return 0;
    }
    // Every text taken from the file must come out as valid UTF-8, whatever encoding or bytes the
    // input held.
    for (const auto& d : config.devices) {
        CheckText(d.name, "a device name");
        CheckText(d.deviceTag, "a device tag");
        CheckText(d.image, "a device picture");
    }
    for (const auto& m : config.modes) CheckText(m.interfaceText, "an interface text");
    CheckText(config.version, "the version");
    CheckText(config.upgradeUrl, "the upgrade address");

    AllowList list;
    resources::FillAllowList(config, list);
    // Each mode must yield exactly one allow-list entry, none dropped or doubled.
    if (list.entries.size() != config.modes.size()) fuzz::Fail("allow-list and modes differ");

    const resources::CurrentDevice current = resources::SelectCurrentDevice(config);
    if (!current.tag.empty()) {
        CheckTagStaysInItsFolder(current.tag);
        const std::string deviceFile = resources::DeviceFilePath("/program/", current.tag);
        const std::string database = store::ConfigStore::DatabasePath("/data/", current.tag);
        // rfind at position 0 tests a prefix: both paths built from the tag must still start with
        // their own folder, such as "/program/device/".
        if (deviceFile.rfind("/program/device/", 0) != 0 || database.rfind("/data/db/", 0) != 0)
            fuzz::Fail("a path built from the tag starts elsewhere");
    }
    return 0;
}
