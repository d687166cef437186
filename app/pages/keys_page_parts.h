#pragma once

// What the keys page's source files share: its sizes, its language texts,
// the modifier toggles and a few text helpers.

#include <cstdint>
#include <string>

#include "app/pages/key_usages.h"
#include "app/pages/keys_page.h"
#include "platform/gfx/text_renderer.h"

namespace kestry::ui {
class MControl;
class MPanel;
}  // namespace kestry::ui

namespace kestry::app::keys {

inline constexpr uint32_t kContainer = 50;
inline constexpr int kTitleSize = 18;
inline constexpr int kFontSize = 14;
inline constexpr int kKindFontSize = 15;
inline constexpr int kNoteFontSize = 13;
inline constexpr int kMaxRepeatCount = 255;
inline constexpr int kLabelRoom = 120;  // beside the callouts' ends, for their labels
inline constexpr uint32_t kNoteColour = 0xFFB3B3B3;
inline constexpr const char* kRepeatGroup = "KEY_MACRO_REPEAT";

// Language texts of the page.
enum Text : int {
    kTextDisabled = 139,
    kTextMacroWord = 351,
    kTextNotice = 750,
    kTextFirstButton = 751,
    kTextRestoreQuestion = 752,
    kTextRestoreTitle = 753,
    kTextApply = 910,
    kTextRevert = 911,
    kTextRepeatMode1 = 916,  // to 919, the count
    kTextProgramName = 920,
    kTextWebAddress = 921,
    kTextNoChooser = 977,
    kTextChooserFailed = 978,
    kTextMouseTitle = 1000,
    kTextKeyPlaceholder = 1001,
    kTextKeyHint = 1002,
    kTextUnsupportedKey = 1003,
    kTextNoKey = 1004,
    kTextNoProgram = 1005,
    kTextNoAddress = 1006,
    kTextNoMacro = 1007,
    kTextNoText = 1008,
    kTextNoValue = 1009,
    kTextNotSaved = 1010,
    kTextProgramsFilter = 1011,
    kTextAllFilesFilter = 1012,
    kTextPickTitle = 1013,
    kTextEditTexts = 1014,
    kTextNoCapture = 1015,
    kTextDefaultNote = 1016,
    kTextDisableNote = 1017,
};

// Modifier toggles in screen order: control id, language text, bit, the
// name in descriptions, and the keys that switch it while the key field captures.
struct Toggle {
    uint32_t id;
    int text;
    int bit;
    const char* name;
    int leftKey, rightKey;
};
inline constexpr Toggle kToggles[] = {{kIdShiftToggle, 912, kModShift, "Shift", 160, 161},
                                      {kIdCtrlToggle, 913, kModCtrl, "Ctrl", 162, 163},
                                      {kIdWinToggle, 914, kModWin, "Win", 91, 92},
                                      {kIdAltToggle, 915, kModAlt, "Alt", 164, 165}};

void Place(ui::MControl* c, const platform::Rect& r);
void Show(ui::MControl* c, bool visible);

std::string Trimmed(const std::string& s);
// "%s" of a language text filled in; a missing reason drops the ": %s".
std::string Fill(const std::string& text, const std::string& reason);
// The name a picked program is offered under: a desktop entry's Name, else
// the file's name (without ".desktop").
std::string ProgramName(const std::string& path);
// A usage's name, or its number for usages without one.
std::string UsageLabel(int usage);
// The longest start of `text` that fits `width` pixels, with "…" when cut.
std::string Elided(const std::string& text, const platform::FontSpec& font, int width);
// The longest end of `text` that fits `width` pixels, with "…" when cut.
std::string ElidedStart(const std::string& text, const platform::FontSpec& font, int width);

}  // namespace kestry::app::keys
