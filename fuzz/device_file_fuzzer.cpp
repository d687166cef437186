// The device file: the mouse picture and its buttons with their default assignments.
#include <string>

#include "fuzz/fuzz_support.h"
#include "resources/device_file_reader.h"

using namespace kestry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::ScratchFolder() + "device.xml";
    fuzz::WriteFileOrDie(path, std::string_view(reinterpret_cast<const char*>(data), size));

    resources::DeviceLayout layout;
    // A marker value: a failed read must leave it in place, showing that the layout was not
    // touched.
    layout.mouseImage = "untouched";
    xml::XmlError error;
    int lookups = 0;
    // Counts label lookups so that each key can be shown to cost exactly one.
    const auto lookup = [&lookups](int id) {
        ++lookups;
        return "text " + std::to_string(id);
    };
    if (!resources::ReadDeviceFile(path, lookup, layout, &error)) {
        if (layout.mouseImage != "untouched" || !layout.keys.empty()) fuzz::Fail("a failed read changed the layout");
        if (error.reason.empty()) fuzz::Fail("a failed read without a reason");
        return 0;
    }
    // On success the marker must be gone: a picture lies under "device/", and without image_file
    // the name is cleared to empty.
    if (layout.hasImage && layout.mouseImage.rfind("device/", 0) != 0) fuzz::Fail("picture outside device/");
    if (!layout.hasImage && !layout.mouseImage.empty()) fuzz::Fail("a picture without image_file");
    if (!layout.hasKeys && !layout.keys.empty()) fuzz::Fail("keys without mouse_key");
    // Exactly one lookup per key, so a key read without a lookup and a lookup for a key that was
    // later dropped both fail.
    if (static_cast<size_t>(lookups) != layout.keys.size()) fuzz::Fail("one label lookup per key expected");
    for (const auto& key : layout.keys) {
        if (!fuzz::IsUtf8(key.nameId) || !fuzz::IsUtf8(key.funcDesc)) fuzz::Fail("a key text is not UTF-8");
        // Joining the three numbers with '#' and splitting them again must give them back, so
        // "10#40#7" yields 10, 40 and 7.
        const resources::KeyRect again = resources::SplitRect(
            std::to_string(key.rect.x1) + "#" + std::to_string(key.rect.x2) + "#" + std::to_string(key.rect.y));
        if (again.x1 != key.rect.x1 || again.x2 != key.rect.x2 || again.y != key.rect.y)
            fuzz::Fail("a rectangle does not read back");
    }
    if (!fuzz::IsUtf8(layout.mouseImage)) fuzz::Fail("the picture name is not UTF-8");
    return 0;
}
