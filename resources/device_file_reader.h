#pragma once

#include <functional>
#include <string>
#include <vector>

#include "xml/xml_document.h"

namespace kestry::resources {

// The line from a button to its label on the mouse picture: (x1, y)-(x2, y).
struct KeyRect {
    int x1 = 0;
    int x2 = 0;
    int y = 0;
};

// Splits "x1#x2#y" the lenient way description files rely on: a missing part
// reads as 0, so "5" gives (0, 0, 5) and "3#7" gives (3, 0, 7).
KeyRect SplitRect(std::string_view text);

// One mouse button of a device file, with its default assignment. The
// default key record built from it has key code and layout value =
// keyValue, layout description = nameId, macro type = funcType, macro value
// = funcValue and macro description = funcDesc.
struct DeviceKey {
    std::string nameId;  // language text number of the label, as written
    std::string label;   // that text
    int keyValue = 0;    // button number (key code)
    int direction = 0;   // 1: label right of the button, other: left
    KeyRect rect;
    int funcType = 0;
    int funcValue = 0;
    std::string funcDesc;
};

// What a device file holds.
struct DeviceLayout {
    bool hasImage = false;
    std::string mouseImage;  // "device/" + the file's picture name, against the skin folder
    bool hasKeys = false;    // a mouse_key element was present (its keys replace the old ones)
    std::vector<DeviceKey> keys;
};

// Looks up a language text by number.
using TextLookup = std::function<std::string(int id)>;

// Reads "<program folder>device/<tag>.xml". False, with `layout` untouched,
// when the file cannot be loaded, is malformed or has no `mouse` root.
bool ReadDeviceFile(const std::string& path, const TextLookup& lookup, DeviceLayout& layout,
                    xml::XmlError* error = nullptr);

}  // namespace kestry::resources
