#pragma once

#include <span>

namespace kestry::app {

// What a mouse button can do (the kind of a key assignment).
enum AssignmentKind : int {
    kKindDefault = 0,
    kKindMouse = 1,
    kKindKeyboard = 2,
    kKindMultimedia = 4,
    kKindMacro = 5,
    kKindShortcut = 7,
    kKindDisabled = 8,
    kKindProgram = 9,
    kKindWeb = 10,
    kKindText = 11,
};

// The kinds list: language text, kind, icon (skin file).
struct KindChoice {
    int text;
    int kind;
    const char* icon;
};
std::span<const KindChoice> KindChoices();

// A value of a kind with its language text.
struct ValueChoice {
    int value;
    int text;
};
std::span<const ValueChoice> MouseFunctions();
std::span<const ValueChoice> MultimediaFunctions();

// System shortcuts in six groups (1 to 6, language texts 767 to 772).
inline constexpr int kShortcutGroups = 6;
int ShortcutGroupText(int group);
std::span<const ValueChoice> ShortcutsOfGroup(int group);
// The group a shortcut value is listed in; 0 for values that are not offered.
int GroupOfShortcut(int value);
// The language text of a shortcut value; 0 when none.
int ShortcutText(int value);

// Keyboard modes 1 to 7 (language texts 760 to 766): 1 is a captured key,
// the others offer the HID usages of a group of keys.
inline constexpr int kKeyboardModes = 7;
inline constexpr int kKeyboardModeCaptured = 1;
int KeyboardModeText(int mode);
std::span<const int> KeyboardModeKeys(int mode);

// How a button plays its macro: one of the mouse's three play modes (1 to
// 3, with a second value of 1), or a number of plays (0, the count in the
// second value).
inline constexpr int kRepeatByCount = 0;
inline constexpr int kDefaultRepeatCount = 10;

}  // namespace kestry::app
