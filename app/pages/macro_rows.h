#pragma once

#include <string>

namespace kestry::platform {
struct CapturedEvent;
}

namespace kestry::app {

// The rows of the macro editor's event list: their types, limits and texts.

enum MacroEventType : int {
    kEventDelay = 1,  // a pause of its own; no input, not counted as an event
    kEventKeyDown = 2,
    kEventKeyUp = 3,
    kEventButtonDown = 4,
    kEventButtonUp = 5,
    kEventWheelUp = 6,
    kEventWheelDown = 7,
};

// Events a macro holds at most (delay rows not counted).
inline constexpr int kMaxMacroEvents = 200;
// The longest pause the recorder measures between two events.
inline constexpr int kMaxRecordedDelay = 31000;
// The delay of a new row.
inline constexpr int kNewRowDelay = 10;
// The fixed delay of delay mode 2, and a delay row's pause.
inline constexpr int kMinFixedDelay = 10;
inline constexpr int kMaxFixedDelay = 10000;
inline constexpr int kMinDelayRow = 1;
inline constexpr int kMaxDelayRow = 10000;

// Wheel codes a wheel row stores.
inline constexpr int kWheelUpCode = 1;
inline constexpr int kWheelDownCode = 255;

struct MacroRow {
    std::string text;
    int type = 0;
    int key = 0;
    int delay = kNewRowDelay;
};

// The row type of a recorded event: key press 2 and release 3, button press 4 and
// release 5, wheel up 6 and down 7; 0 for anything else.
int RecordedEventType(const platform::CapturedEvent& e);

// What a row shows: "↓  name" for presses, the name for wheel steps, "↑  name" otherwise.
std::string EventRowText(int type, const std::string& name);

// The recorder's name of a mouse button code (1 "LB", 2 "RB", 4 "MB", 8
// "Backward", 16 "Forward"); empty for any other code.
std::string ButtonName(int code);

// The press and the release of a key or a button.
struct RowPair {
    MacroRow press, release;
};
RowPair KeyRows(int virtualKey, const std::string& name);
RowPair ButtonRows(int code);
// One wheel step.
MacroRow WheelRow(bool up);
// A pause of `ms` milliseconds.
MacroRow DelayRow(int ms);

// The number a field holds: its leading digits, saturating; 0 when it has none.
int FieldNumber(const std::string& text);

}  // namespace kestry::app
