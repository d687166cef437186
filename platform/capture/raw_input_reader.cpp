#include "platform/capture/raw_input_reader.h"

#include <algorithm>
#include <iterator>

#include "platform/window/messages.h"

namespace kestry::platform {

namespace {

// Keys with names and codes of their own: the generic Shift, Ctrl and Alt
// become their left-hand keys; the others keep their code.
struct FixedKey {
    int virtualKey;
    int code;
    const char* name;
};
constexpr FixedKey kFixedKeys[] = {
    {16, 160, "Shift"},       {17, 162, "Ctrl"},        {18, 164, "Alt"},       {160, 160, "Shift"},
    {161, 161, "RShift"},     {162, 162, "Ctrl"},       {163, 163, "RCtrl"},    {164, 164, "Alt"},
    {165, 165, "RAlt"},       {91, 91, "Windows"},      {92, 92, "RWindows"},   {93, 93, "Application"},
    {44, 44, "Print Screen"}, {19, 19, "Pause"},        {144, 144, "Num Lock"}, {173, 173, "Vol Mute"},
    {174, 174, "Vol Down"},   {175, 175, "Vol Up"},     {176, 176, "Next"},     {177, 177, "Prev"},
    {178, 178, "Stop"},       {179, 179, "Play/Pause"}, {180, 180, "EMail"},    {181, 181, "Multimedia"},
    {182, 182, "Computer"},   {183, 183, "Cal"},        {166, 166, "Backward"}, {167, 167, "Forward"},
    {168, 168, "Refresh"},    {169, 169, "Stop"},       {170, 170, "Search"},   {171, 171, "Favorites"},
    {172, 172, "Home"},
};

// Names of the other keys, as the keyboard's own key names read (US layout).
struct NamedKey {
    int virtualKey;
    const char* name;
};
constexpr NamedKey kNamedKeys[] = {
    {0x08, "Backspace"}, {0x09, "Tab"},       {0x0D, "Enter"},  {0x14, "Caps Lock"},   {0x1B, "Esc"},   {0x20, "Space"},
    {0x21, "Page Up"},   {0x22, "Page Down"}, {0x23, "End"},    {0x24, "Home"},        {0x25, "Left"},  {0x26, "Up"},
    {0x27, "Right"},     {0x28, "Down"},      {0x2D, "Insert"}, {0x2E, "Delete"},      {0x6A, "Num *"}, {0x6B, "Num +"},
    {0x6D, "Num -"},     {0x6E, "Num Del"},   {0x6F, "Num /"},  {0x91, "Scroll Lock"}, {0xBA, ";"},     {0xBB, "="},
    {0xBC, ","},         {0xBD, "-"},         {0xBE, "."},      {0xBF, "/"},           {0xC0, "`"},     {0xDB, "["},
    {0xDC, "\\"},        {0xDD, "]"},         {0xDE, "'"},      {0xE2, "\\"},
};

const FixedKey* FindFixed(int virtualKey)
{
    const auto* it = std::find_if(std::begin(kFixedKeys), std::end(kFixedKeys),
                                  [&](const FixedKey& k) { return k.virtualKey == virtualKey; });
    return it == std::end(kFixedKeys) ? nullptr : it;
}

CapturedEvent ParseMouse(const RawInput& in)
{
    // The first flag that is set decides; the wheel overrides any button.
    struct Button {
        uint16_t flag;
        const char* name;
        int code;
        int action;
    };
    static constexpr Button kButtons[] = {
        {kRawLeftDown, "LB", kCodeLeft, kActionDown},
        {kRawMiddleDown, "MB", kCodeMiddle, kActionDown},
        {kRawRightDown, "RB", kCodeRight, kActionDown},
        {kRawLeftUp, "LB", kCodeLeft, kActionUp},
        {kRawMiddleUp, "MB", kCodeMiddle, kActionUp},
        {kRawRightUp, "RB", kCodeRight, kActionUp},
        {kRawButton4Down, "Backward", kCodeBackward, kActionDown},
        {kRawButton4Up, "Backward", kCodeBackward, kActionUp},
        {kRawButton5Down, "Forward", kCodeForward, kActionDown},
        {kRawButton5Up, "Forward", kCodeForward, kActionUp},
    };
    CapturedEvent e;
    e.kind = kCaptureMouse;
    e.cursor = in.cursor;
    for (const Button& b : kButtons) {
        if (in.buttonFlags & b.flag) {
            e.name = b.name;
            e.code = b.code;
            e.action = b.action;
            break;
        }
    }
    if (in.buttonFlags & kRawWheel) {
        const bool up = in.wheelDelta == kWheelStep;
        e.name = up ? "Scroll Up" : "Scroll Down";
        e.code = up ? kCodeWheelUp : kCodeWheelDown;
        e.action = up ? kActionWheelUp : kActionWheelDown;
    }
    return e;
}

}  // namespace

std::string VirtualKeyName(int virtualKey)
{
    if (const FixedKey* k = FindFixed(virtualKey)) return k->name;
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return std::string(1, static_cast<char>(virtualKey));
    if (virtualKey >= 0x60 && virtualKey <= 0x69) return "Num " + std::to_string(virtualKey - 0x60);
    if (virtualKey >= 0x70 && virtualKey <= 0x87) return "F" + std::to_string(virtualKey - 0x6F);
    const auto* it = std::find_if(std::begin(kNamedKeys), std::end(kNamedKeys),
                                  [&](const NamedKey& k) { return k.virtualKey == virtualKey; });
    return it == std::end(kNamedKeys) ? std::string() : it->name;
}

CapturedEvent RawInputReader::Parse(const RawInput& in)
{
    if (in.device == RawDevice::Mouse) return ParseMouse(in);
    CapturedEvent e;
    e.cursor = in.cursor;
    if (in.device != RawDevice::Keyboard) {
        e.kind = kCaptureOther;
        return e;
    }
    e.kind = kCaptureKeyboard;
    const bool up = in.message == WM_KEYUP || in.message == WM_SYSKEYUP;
    e.action = up ? kActionUp : kActionDown;
    const FixedKey* fixed = FindFixed(in.virtualKey);
    e.code = fixed ? fixed->code : in.virtualKey;
    e.name = VirtualKeyName(in.virtualKey);
    // Auto-repeat: a held key pressed again is no new press. A key let go
    // again without a press in between is no new release either (the X
    // server passes on the second release of a modifier from XTest clients).
    if (up) {
        if (released_.count(e.code)) e.kind = kCaptureIgnore;
        held_.erase(e.code);
        released_.insert(e.code);
    } else {
        if (held_.count(e.code)) e.kind = kCaptureIgnore;
        held_.insert(e.code);
        released_.erase(e.code);
    }
    return e;
}

}  // namespace kestry::platform
