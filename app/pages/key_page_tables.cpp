/*
 * Constant tables behind the keys page's lists, with lookups into them: kinds with icons, mouse
 * and multimedia functions, shortcuts in six groups, and the key usages each keyboard mode offers.
 * Group and mode numbers start at 1. Every range-checked lookup answers an out-of-range number
 * with an empty span or text 0 instead of indexing the arrays.
 */
#include "app/pages/key_page_tables.h"

#include <algorithm>
#include <iterator>

namespace kestry::app {

namespace {

// The order here is the kinds list's order; the keys page retitles item i from entry i, so entries
// must not be reordered independently of the list. The icon file numbers are not the kind values.
constexpr KindChoice kKinds[] = {
    {221, kKindDefault, "icon\\keytype_0.png"},    {222, kKindMouse, "icon\\keytype_1.png"},
    {223, kKindKeyboard, "icon\\keytype_2.png"},   {224, kKindMacro, "icon\\keytype_4.png"},
    {225, kKindMultimedia, "icon\\keytype_6.png"}, {226, kKindShortcut, "icon\\keytype_7.png"},
    {227, kKindDisabled, "icon\\keytype_9.png"},   {228, kKindProgram, "icon\\keytype_10.png"},
    {229, kKindWeb, "icon\\keytype_11.png"},       {230, kKindText, "icon\\keytype_12.png"},
};

// Display order, not sorted by value (5 precedes 4), so lookups scan for the value instead of
// indexing.
constexpr ValueChoice kMouse[] = {{1, 150}, {2, 152}, {3, 151}, {5, 153}, {6, 154},
                                  {4, 155}, {7, 156}, {8, 157}, {9, 158}, {10, 159}};
constexpr ValueChoice kMultimedia[] = {{6, 165}, {7, 166}, {8, 167}, {1, 168},  {2, 169},
                                       {4, 170}, {5, 171}, {3, 172}, {12, 129}, {13, 132}};

// Shortcuts by group; value 14 is not offered.
constexpr ValueChoice kEditing[] = {{1, 36}, {2, 31}, {3, 32}, {4, 38}, {5, 775}, {7, 776}, {8, 777}, {6, 778}};
// Value 14 is absent here, so GroupOfShortcut(14) and ShortcutText(14) both return 0.
constexpr ValueChoice kTools[] = {{9, 779},  {10, 780}, {11, 781}, {12, 782},
                                  {13, 783}, {15, 784}, {16, 785}, {17, 786}};
constexpr ValueChoice kWindows[] = {{18, 787}, {19, 788}, {20, 789}, {21, 790}, {22, 791}, {23, 792}};
constexpr ValueChoice kControl[] = {{24, 793}, {25, 794}, {26, 795}, {27, 796}, {28, 797}, {29, 798}};
constexpr ValueChoice kAccess[] = {{30, 799}, {31, 800}, {32, 801}};
constexpr ValueChoice kWorkspaces[] = {{33, 802}, {34, 803}, {35, 804}, {36, 805}, {37, 806}};
// Index g-1 holds group g, matching the group texts 766 + g.
constexpr std::span<const ValueChoice> kGroups[kShortcutGroups] = {kEditing, kTools,  kWindows,
                                                                   kControl, kAccess, kWorkspaces};

// HID usages of keyboard modes 2 to 7.
constexpr int kLetters[] = {0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10,
                            0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D};
constexpr int kDigits[] = {0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27};
constexpr int kFunctionKeys[] = {0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45};
constexpr int kEditingKeys[] = {0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x39, 0x46, 0x47,
                                0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x65};
constexpr int kArrows[] = {0x52, 0x51, 0x50, 0x4F};
constexpr int kKeypad[] = {0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B,
                           0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63};
// Index 0 is mode 1, the captured key, which offers no list, so KeyboardModeKeys(1) is empty and
// mode 2 gets kLetters.
constexpr std::span<const int> kModeKeys[kKeyboardModes] = {{},           kLetters, kDigits, kFunctionKeys,
                                                            kEditingKeys, kArrows,  kKeypad};

}  // namespace

// The spans view static arrays, so they stay valid for the whole run.
std::span<const KindChoice> KindChoices()
{
    return kKinds;
}

std::span<const ValueChoice> MouseFunctions()
{
    return kMouse;
}

std::span<const ValueChoice> MultimediaFunctions()
{
    return kMultimedia;
}

int ShortcutGroupText(int group)
{
    // Group 3 gives 766 + 3 = 769; 0 or 7 gives 0.
    return group >= 1 && group <= kShortcutGroups ? 766 + group : 0;
}

std::span<const ValueChoice> ShortcutsOfGroup(int group)
{
    return group >= 1 && group <= kShortcutGroups ? kGroups[group - 1] : std::span<const ValueChoice>{};
}

// First match over the groups in order: value 15 is in kTools, giving 2.
int GroupOfShortcut(int value)
{
    for (int g = 1; g <= kShortcutGroups; ++g)
        for (const ValueChoice& v : kGroups[g - 1])
            if (v.value == value) return g;
    return 0;
}

// The same scan, returning the text id: value 15 gives 784, value 14 gives 0.
int ShortcutText(int value)
{
    for (const auto& group : kGroups)
        for (const ValueChoice& v : group)
            if (v.value == value) return v.text;
    return 0;
}

// Mode 1 gives 760, mode 7 gives 766; anything else gives 0.
int KeyboardModeText(int mode)
{
    return mode >= 1 && mode <= kKeyboardModes ? 759 + mode : 0;
}

std::span<const int> KeyboardModeKeys(int mode)
{
    return mode >= 1 && mode <= kKeyboardModes ? kModeKeys[mode - 1] : std::span<const int>{};
}

}  // namespace kestry::app
