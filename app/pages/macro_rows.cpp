/*
 * Maps recorded input to rows of the macro event list, and builds the rows the editor inserts by
 * hand. Keys and buttons come as press/release pairs, while wheel steps and pauses are single
 * rows. Each new input row carries kNewRowDelay. A pause row keeps its milliseconds in the delay
 * field, with key 0.
 */
#include "app/pages/macro_rows.h"

#include <climits>

#include "platform/capture/raw_input_reader.h"

namespace kestry::app {

using namespace platform;

namespace {

constexpr char kPressFormat[] = "\xE2\x86\x93  ";    // "↓  "
constexpr char kReleaseFormat[] = "\xE2\x86\x91  ";  // "↑  "

// Pairs a recorder button code with its short display name.
struct ButtonNameOf {
    int code;
    const char* name;
};
constexpr ButtonNameOf kButtonNames[] = {
    {kCodeLeft, "LB"}, {kCodeRight, "RB"}, {kCodeMiddle, "MB"}, {kCodeBackward, "Backward"}, {kCodeForward, "Forward"},
};

}  // namespace

int RecordedEventType(const CapturedEvent& e)
{
    if (e.kind == kCaptureMouse) {
        // Mouse actions other than down, up and the two wheel steps give 0.
        switch (e.action) {
            case kActionDown:
                return kEventButtonDown;
            case kActionUp:
                return kEventButtonUp;
            case kActionWheelUp:
                return kEventWheelUp;
            case kActionWheelDown:
                return kEventWheelDown;
            default:
                return 0;
        }
    }
    // Any keyboard action except up counts as a press.
    if (e.kind == kCaptureKeyboard) return e.action == kActionUp ? kEventKeyUp : kEventKeyDown;
    return 0;
}

std::string EventRowText(int type, const std::string& name)
{
    if (type == kEventKeyDown || type == kEventButtonDown) return kPressFormat + name;
    if (type == kEventWheelUp || type == kEventWheelDown || type == kEventDelay) return name;
    // Releases, and any unknown type, get the up arrow.
    return kReleaseFormat + name;
}

std::string ButtonName(int code)
{
    for (const ButtonNameOf& b : kButtonNames)
        if (b.code == code) return b.name;
    // An unknown code gives an empty name, so ButtonRows then shows only the arrows.
    return std::string();
}

RowPair KeyRows(int virtualKey, const std::string& name)
{
    return {{EventRowText(kEventKeyDown, name), kEventKeyDown, virtualKey, kNewRowDelay},
            {EventRowText(kEventKeyUp, name), kEventKeyUp, virtualKey, kNewRowDelay}};
}

RowPair ButtonRows(int code)
{
    const std::string name = ButtonName(code);
    return {{EventRowText(kEventButtonDown, name), kEventButtonDown, code, kNewRowDelay},
            {EventRowText(kEventButtonUp, name), kEventButtonUp, code, kNewRowDelay}};
}

MacroRow WheelRow(bool up)
{
    if (up) return {"Scroll Up", kEventWheelUp, kWheelUpCode, kNewRowDelay};
    return {"Scroll Down", kEventWheelDown, kWheelDownCode, kNewRowDelay};
}

MacroRow DelayRow(int ms)
{
    return {"Delay", kEventDelay, 0, ms};
}

int FieldNumber(const std::string& text)
{
    // Leading spaces are skipped: "  12ab" gives 12, while "-5" and "" give 0.
    size_t i = text.find_first_not_of(' ');
    long long v = 0;
    for (; i != std::string::npos && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // v is at most INT_MAX before each step, so v * 10 + 9 can't overflow long long.
        if (v > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(v);
}

}  // namespace kestry::app
