#pragma once

// What the macros page's source files share: its sizes, its language texts and fixed messages.

#include <cstdint>
#include <string>

#include "platform/gfx/geometry.h"

namespace kestry::ui {
class MControl;
}

namespace kestry::app::macros {

inline constexpr uint32_t kContainer = 52;
inline constexpr int kTitleSize = 18;
inline constexpr int kCaptionSize = 16;
inline constexpr int kFontSize = 14;
inline constexpr int kRecordFontSize = 15;
inline constexpr int kColumnSize = 13;
inline constexpr uint32_t kColumnColour = 0xFFB3B3B3;
inline constexpr uint32_t kFixedFrameColour = 0x282828;  // COLORREF
inline constexpr int kMenuWidth = 80;
inline constexpr int kRecordIconSize = 16;
inline constexpr int kRecordIconGap = 8;
inline constexpr const char* kRecordIcon = "icon\\icon_rec.png";
inline constexpr const char* kStopIcon = "icon\\icon_stop_rec.png";
inline constexpr const char* kDelayGroup = "IDC_MACRO_STC_DELAYSET";
inline constexpr const char* kInsertGroup = "MACRO_EVENT";

// Language texts of the page.
enum Text : int {
    kTextImport = 26,
    kTextExport = 27,
    kTextDelete = 30,
    kTextCopyWord = 31,
    kTextInsert = 39,
    kTextTitle = 350,
    kTextMacroWord = 351,
    kTextListCaption = 352,
    kTextNew = 353,
    kTextEventCaption = 355,
    kTextDeleteEvent = 357,
    kTextRecord = 358,
    kTextStopRecord = 359,
    kTextDelayCaption = 360,
    kTextDelayDefault = 361,  // to 363: default, recorded, fixed
    kTextNoMacro = 387,
    kTextDeleteAll = 404,
    kTextCopy = 405,
    kTextInsertCaption = 410,
    kTextBefore = 411,
    kTextAfter = 412,
    kTextInsertKey = 415,  // to 418: key, mouse button, wheel, delay
    kTextNotice = 750,
    kTextKeyPlaceholder = 1001,
    kTextNoCapture = 1050,
    kTextWheelUp = 1051,
    kTextWheelDown = 1052,
    kTextNotSaved = 1053,
    kTextFixedDelayRange = 1054,
    kTextPauseRange = 1055,
    kTextNotDeleted = 1056,
    kTextNotCopied = 1057,
    kTextNotMade = 1058,
};

// Column headers of the event list: number, type, event, delay.
inline constexpr int kColumnTexts[4] = {388, 389, 390, 418};

// The mouse buttons the insert area offers, in its list's order.
struct ButtonChoice {
    int text;
    int code;
};
inline constexpr ButtonChoice kButtonChoices[] = {{106, 1}, {107, 2}, {108, 4}, {109, 16}, {110, 8}};

// The recorder's fixed messages.
inline constexpr char kRecorderTitle[] = "宏录制";
inline constexpr char kFullMessage[] = "宏录制最多录制200个事件";
inline constexpr char kNoKeyMessage[] = "不容许插入空事件";
inline constexpr char kFixedDelayTitle[] = "统一延时";
inline constexpr char kFixedDelayMessage[] = "请输入10 ~ 10000之间任意的数字";

void Place(ui::MControl* c, const platform::Rect& r);
void Show(ui::MControl* c, bool visible);
std::string Trimmed(const std::string& s);

}  // namespace kestry::app::macros
