#pragma once

#include <string>

namespace kestry::app {

// HID keyboard usages of the keys a mouse button can press.

// The usage of a virtual key; 0 when the mouse cannot press that key.
int KeyUsageOfVirtualKey(int virtualKey);

// The name a usage is shown with ("A", "F5", "Num 1", "Page Up", ...); empty
// for usages without a name.
std::string KeyUsageName(int usage);

// Modifier bits of a keyboard assignment's second value.
enum ModifierBit : int { kModCtrl = 1, kModShift = 2, kModAlt = 4, kModWin = 8 };

}  // namespace kestry::app
