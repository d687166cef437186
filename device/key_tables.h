#pragma once

#include <string_view>

namespace kestry::device {

// Translations between Windows virtual-key codes (as macros and key captures
// store them), HID keyboard usages (what the mouse sends), modifier bits and
// key names. The tables themselves are data (key_tables.cpp).

// Virtual-key code → HID keyboard usage; 0 when the key has none.
int VirtualKeyToUsage(int virtualKey);

// HID keyboard usage → virtual-key code; 0 when the usage has none.
int UsageToVirtualKey(int usage);

// Virtual key or usage of a modifier → its bit in the keyboard record's
// modifier byte (0x01 left Ctrl ... 0x80 right GUI); any other code unchanged.
int ModifierBit(int code);

// Usage 0xE0-0xE7 → its modifier bit; any other usage unchanged.
int UsageModifierBit(int usage);

// The display name of a usage ("A", "F1", "Page Up", "Ctrl"); empty when it has none.
std::string_view UsageName(int usage);

// The usage whose display name is `name` (case-insensitive), or 0. For modifier
// names the left-hand key's usage.
int UsageFromName(std::string_view name);

// True for the virtual keys of Shift, Ctrl, Alt (left and right) and the two Windows keys.
bool IsModifierVirtualKey(int virtualKey);

}  // namespace kestry::device
