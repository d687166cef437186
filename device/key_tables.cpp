/*
 * Translates between virtual-key codes, HID usages, modifier bits and display names by linear
 * scans over constant tables. One run table serves both directions. Forward lookups take any run.
 * Reverse lookups are limited to usages 0x04-0x63, and the extra pairs are checked before them,
 * overriding or adding to the reversed runs. Modifiers map through their own pair table. Names are
 * matched case-insensitively in table order, so the first of two equal names wins.
 */
#include "device/key_tables.h"

#include <cctype>

namespace kestry::device {
namespace {

// A run of consecutive virtual keys mapped onto consecutive usages.
struct KeyRun {
    int firstKey;
    // Inclusive, so a run covers lastKey - firstKey + 1 keys: F1-F12 (0x70-0x7B) covers twelve
    // usages starting at 0x3A.
    int lastKey;
    int firstUsage;
};

// Virtual key → usage, in runs.
constexpr KeyRun kVirtualKeyToUsage[] = {
    {0x41, 0x5A, 0x04},                      // A-Z
    {0x31, 0x39, 0x1E},                      // 1-9
    {0x30, 0x30, 0x27},                      // 0
    {0x0D, 0x0D, 0x28},                      // Enter
    {0x1B, 0x1B, 0x29},                      // Esc
    {0x08, 0x08, 0x2A},                      // Backspace
    {0x09, 0x09, 0x2B},                      // Tab
    {0x20, 0x20, 0x2C},                      // Space
    {0xBD, 0xBD, 0x2D},                      // -
    {0xBB, 0xBB, 0x2E},                      // =
    {0xDB, 0xDB, 0x2F},                      // [
    {0xDD, 0xDD, 0x30},                      // ]
    {0xDC, 0xDC, 0x31},                      // backslash
    {666, 666, 0x32},                        // the non-US # key
    {0xBA, 0xBA, 0x33},                      // ;
    {0xDE, 0xDE, 0x34},                      // '
    {0xC0, 0xC0, 0x35},                      // `
    {0xBC, 0xBC, 0x36},                      // ,
    {0xBE, 0xBE, 0x37},                      // .
    {0xBF, 0xBF, 0x38},                      // /
    {0x14, 0x14, 0x39},                      // Caps Lock
    {0x70, 0x7B, 0x3A},                      // F1-F12
    {0x7C, 0x87, 0x68},                      // F13-F24
    {0x2C, 0x2C, 0x46},                      // Print Screen
    {0x91, 0x91, 0x47},                      // Scroll Lock
    {0x13, 0x13, 0x48},                      // Pause
    {0x2D, 0x2D, 0x49},                      // Insert
    {0x24, 0x24, 0x4A},                      // Home
    {0x21, 0x21, 0x4B},                      // Page Up
    {0x2E, 0x2E, 0x4C},                      // Delete
    {0x23, 0x23, 0x4D},                      // End
    {0x22, 0x22, 0x4E},                      // Page Down
    {0x27, 0x27, 0x4F},                      // Right
    {0x25, 0x25, 0x50},                      // Left
    {0x28, 0x28, 0x51},                      // Down
    {0x26, 0x26, 0x52},                      // Up
    {0x90, 0x90, 0x53},                      // Num Lock
    {0x6F, 0x6F, 0x54},                      // keypad /
    {0x6A, 0x6A, 0x55},                      // keypad *
    {0x6D, 0x6D, 0x56},                      // keypad -
    {0x6B, 0x6B, 0x57},                      // keypad +
    {0x6C, 0x6C, 0x58},                      // keypad separator
    {0x61, 0x69, 0x59},                      // keypad 1-9
    {0x60, 0x60, 0x62},                      // keypad 0
    {0x6E, 0x6E, 0x63},                      // keypad .
    {0xA2, 0xA2, 0xE0},                      // left Ctrl
    {0xA0, 0xA0, 0xE1},                      // left Shift
    {0xA4, 0xA4, 0xE2},                      // left Alt
    {0x5B, 0x5B, 0xE3},                      // left Windows
    {0xA3, 0xA3, 0xE4},                      // right Ctrl
    {0xA1, 0xA1, 0xE5},                      // right Shift
    {0xA5, 0xA5, 0xE6},                      // right Alt
    {0x5C, 0x5C, 0xE7},                      // right Windows
    {0x5D, 0x5D, 0x65},                      // Apps
    {0xFE, 0xFE, 0xAF}, {0xE2, 0xE2, 0x64},  // the 102nd key
    {0x88, 0x8B, 0x88},                      // passed through unchanged
    {301, 301, 0xEC},   {302, 302, 0xEB},
};

// Usage → virtual key where the reverse of the table above does not apply.
struct Pair {
    int from;
    int to;
};
// Reverse lookups through the runs stop at this range, so usages such as F13-F24 (0x68-0x73) give
// 0 unless the extra pairs list them.
constexpr int kReversedUsageFirst = 0x04;
constexpr int kReversedUsageLast = 0x63;
// Checked before the runs: usage 0x58 gives 0xFD here, not the 0x6C its run would give, and most
// usages from 0xE0 up get a virtual key only through this list.
constexpr Pair kUsageToVirtualKeyExtra[] = {
    {0x58, 0xFD}, {0x65, 0x5D}, {0xE4, 0x5D}, {0xAF, 0xFA}, {0xD1, 0xAF}, {0xD2, 0xAE}, {0xD3, 0xAD},
    {0xD4, 0xB7}, {0xE0, 0x11}, {0xE1, 0x10}, {0xE5, 0x10}, {0xE2, 0x12}, {0xE6, 0x12}, {0xE3, 0x5B},
};

// Modifier virtual keys and usages → modifier bits.
constexpr Pair kModifierBits[] = {
    {0x5B, 0x08}, {0xE3, 0x08}, {0x5C, 0x80}, {0xE7, 0x80}, {0xA0, 0x02}, {0xE1, 0x02}, {0xA1, 0x20}, {0xE5, 0x20},
    {0xA2, 0x01}, {0xE0, 0x01}, {0xA3, 0x10}, {0xE4, 0x10}, {0xA4, 0x04}, {0xE2, 0x04}, {0xA5, 0x40}, {0xE6, 0x40},
};

// Modifier usages map to bits by position: 0xE0 is bit 0 (0x01) and 0xE7 is bit 7 (0x80), the same
// bits kModifierBits lists.
constexpr int kModifierUsageFirst = 0xE0;
constexpr int kModifierUsageLast = 0xE7;

// Usage names: single usages and runs of numbered names.
struct Name {
    int usage;
    std::string_view name;
};
// Scanned in order by both name lookups; 0x58 repeats "Enter" and 0xE4-0xE6 repeat the left
// modifiers' names, so UsageFromName returns the earlier usage.
constexpr Name kUsageNames[] = {
    {0x04, "A"},     {0x05, "B"},         {0x06, "C"},
    {0x07, "D"},     {0x08, "E"},         {0x09, "F"},
    {0x0A, "G"},     {0x0B, "H"},         {0x0C, "I"},
    {0x0D, "J"},     {0x0E, "K"},         {0x0F, "L"},
    {0x10, "M"},     {0x11, "N"},         {0x12, "O"},
    {0x13, "P"},     {0x14, "Q"},         {0x15, "R"},
    {0x16, "S"},     {0x17, "T"},         {0x18, "U"},
    {0x19, "V"},     {0x1A, "W"},         {0x1B, "X"},
    {0x1C, "Y"},     {0x1D, "Z"},         {0x1E, "1"},
    {0x1F, "2"},     {0x20, "3"},         {0x21, "4"},
    {0x22, "5"},     {0x23, "6"},         {0x24, "7"},
    {0x25, "8"},     {0x26, "9"},         {0x27, "0"},
    {0x28, "Enter"}, {0x29, "Esc"},       {0x2A, "Backspace"},
    {0x2B, "Tab"},   {0x2C, "Space"},     {0x2D, "-"},
    {0x2E, "="},     {0x2F, "["},         {0x30, "]"},
    {0x31, "\\"},    {0x33, ";"},         {0x34, "'"},
    {0x35, "`"},     {0x36, ","},         {0x37, "."},
    {0x38, "/"},     {0x39, "Caps Lock"}, {0x3A, "F1"},
    {0x3B, "F2"},    {0x3C, "F3"},        {0x3D, "F4"},
    {0x3E, "F5"},    {0x3F, "F6"},        {0x40, "F7"},
    {0x41, "F8"},    {0x42, "F9"},        {0x43, "F10"},
    {0x44, "F11"},   {0x45, "F12"},       {0x46, "Print Screen"},
    {0x47, "Scrlk"}, {0x48, "Pause"},     {0x49, "Insert"},
    {0x4A, "Home"},  {0x4B, "Page Up"},   {0x4C, "Delete"},
    {0x4D, "End"},   {0x4E, "Page Down"}, {0x4F, "Right"},
    {0x50, "Left"},  {0x51, "Down"},      {0x52, "Up"},
    {0x53, "Num"},   {0x54, "//"},        {0x55, "Num *"},
    {0x56, "Num -"}, {0x57, "Num +"},     {0x58, "Enter"},
    {0x59, "Num 1"}, {0x5A, "Num 2"},     {0x5B, "Num 3"},
    {0x5C, "Num 4"}, {0x5D, "Num 5"},     {0x5E, "Num 6"},
    {0x5F, "Num 7"}, {0x60, "Num 8"},     {0x61, "Num 9"},
    {0x62, "Num 0"}, {0x63, "Num Del"},   {0x65, "Menu"},
    {0xAF, "Fn"},    {0xE0, "Ctrl"},      {0xE1, "Shift"},
    {0xE2, "Alt"},   {0xE3, "Windows"},   {0xE4, "Ctrl"},
    {0xE5, "Shift"}, {0xE6, "Alt"},
};

// The cast to unsigned char keeps bytes above 0x7F valid arguments for std::tolower.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// The first run containing the key wins; for example 0x43 lies in the A-Z run, giving 0x04 + (0x43
// - 0x41) = 0x06.
int VirtualKeyToUsage(int virtualKey)
{
    for (const KeyRun& r : kVirtualKeyToUsage)
        if (virtualKey >= r.firstKey && virtualKey <= r.lastKey) return r.firstUsage + (virtualKey - r.firstKey);
    // Keys in no run, such as 0x10, give 0.
    return 0;
}

// Example: 0x06 is not an extra pair and lies in 0x04-0x63; the A-Z run spans usages 0x04-0x1D,
// giving 0x41 + 2 = 0x43.
int UsageToVirtualKey(int usage)
{
    for (const Pair& p : kUsageToVirtualKeyExtra)
        if (p.from == usage) return p.to;
    if (usage < kReversedUsageFirst || usage > kReversedUsageLast) return 0;
    for (const KeyRun& r : kVirtualKeyToUsage) {
        const int lastUsage = r.firstUsage + (r.lastKey - r.firstKey);
        if (usage >= r.firstUsage && usage <= lastUsage) return r.firstKey + (usage - r.firstUsage);
    }
    return 0;
}

// A code without a bit comes back unchanged, so the result alone cannot tell an unmapped code from
// a bit; EncodeMacro therefore checks IsModifierVirtualKey first.
int ModifierBit(int code)
{
    for (const Pair& p : kModifierBits)
        if (p.from == code) return p.to;
    return code;
}

// Example: 0xE4 gives 1 << 4 = 0x10.
int UsageModifierBit(int usage)
{
    if (usage >= kModifierUsageFirst && usage <= kModifierUsageLast) return 1 << (usage - kModifierUsageFirst);
    return usage;
}

// Empty view for usages without a name, such as 0x32 or 0x64.
std::string_view UsageName(int usage)
{
    for (const Name& n : kUsageNames)
        if (n.usage == usage) return n.name;
    return {};
}

// Example: "ctrl" matches the 0xE0 row before the 0xE4 row, giving 0xE0; an empty name returns 0
// at once.
int UsageFromName(std::string_view name)
{
    if (name.empty()) return 0;
    for (const Name& n : kUsageNames)
        if (SameName(n.name, name)) return n.usage;
    return 0;
}

// Exactly the virtual keys kModifierBits maps: 0xA0-0xA5 and the two Windows keys 0x5B and 0x5C.
bool IsModifierVirtualKey(int virtualKey)
{
    return (virtualKey >= 0xA0 && virtualKey <= 0xA5) || virtualKey == 0x5B || virtualKey == 0x5C;
}

}  // namespace kestry::device
