/*
 * Parses a device description file: the mouse picture and the list of buttons with their label
 * line and default assignment. ReadDeviceFile builds everything in a local DeviceLayout and moves
 * it into the caller's only on success. SplitRect decodes each button's rect attribute.
 */
#include "resources/device_file_reader.h"

#include "resources/numbers.h"

namespace kestry::resources {

KeyRect SplitRect(std::string_view text)
{
    KeyRect r;
    std::string_view rest = text;
    // Trace "3#7": the first '#' is at 1, giving x1 = 3 and rest "7"; rest has no '#', so y = 7
    // and x2 stays 0.
    if (auto hash = text.find('#'); hash != std::string_view::npos) {
        r.x1 = ToInt(text.substr(0, hash));
        rest = text.substr(hash + 1);
    }
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        r.x2 = ToInt(rest.substr(0, hash));
        r.y = ToInt(rest.substr(hash + 1));
    } else {
        r.y = ToInt(rest);
    }
    return r;
}

bool ReadDeviceFile(const std::string& path, const TextLookup& lookup, DeviceLayout& layout, xml::XmlError* error)
{
    xml::XmlDocument doc;
    if (!doc.Load(path)) {
        if (error) *error = doc.LastError();
        return false;
    }
    if (!doc.FindElem("mouse")) {
        if (error) *error = xml::XmlError{0, 0, "no mouse root element in " + path};
        return false;
    }
    DeviceLayout out;
    doc.IntoElem();
    if (doc.FindElem("image_file")) {
        out.hasImage = true;
        out.mouseImage = "device/" + doc.GetAttrib("mouse_img");
    }
    if (doc.FindElem("mouse_key")) {
        out.hasKeys = true;
        doc.IntoElem();
        while (doc.FindElem("key")) {
            DeviceKey key;
            key.nameId = doc.GetAttrib("name");
            // Without a lookup the label stays empty; the id is parsed as decimal, so a
            // non-numeric name looks up text 0.
            key.label = lookup ? lookup(ToInt(key.nameId)) : std::string();
            key.keyValue = ToInt(doc.GetAttrib("key_value"));
            key.direction = ToInt(doc.GetAttrib("direction"));
            key.rect = SplitRect(doc.GetAttrib("rect"));
            key.funcType = ToInt(doc.GetAttrib("func_type"));
            key.funcValue = ToInt(doc.GetAttrib("func_value"));
            key.funcDesc = doc.GetAttrib("func_desc");
            out.keys.push_back(std::move(key));
        }
    }
    layout = std::move(out);
    return true;
}

}  // namespace kestry::resources
