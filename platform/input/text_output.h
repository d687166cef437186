#pragma once

#include <memory>
#include <string>

#include "platform/core/clock.h"

namespace kestry::platform {

// What became of a text the program was asked to type.
enum class PasteResult {
    Typed,            // the text was on the clipboard while Ctrl+V was pressed
    NothingToType,    // the text was empty: nothing was touched
    CannotType,       // keys cannot reach the window in front (no X server, no XTest, a Wayland window)
    ClipboardFailed,  // the clipboard could not be set in time: no key was pressed
};

// Types a text into the window that has the keyboard focus, by pasting it.
class ITextOutput {
public:
    virtual ~ITextOutput() = default;
    // Puts the text on the clipboard, presses Ctrl+V, and afterwards gives the
    // clipboard back what it held before. Waits (bounded) while the paste is
    // served. Call from a worker thread, never from the thread serving the clipboard.
    virtual PasteResult PasteText(const std::string& utf8) = 0;
    // Puts the text on the clipboard (an empty text empties it); false when that
    // did not happen in time. Any thread but the one serving the clipboard.
    virtual bool SetClipboardText(const std::string& utf8) = 0;
};

// The text output of an X server (X11, or XWayland for X11 windows): the
// clipboard owner and its thread start on first use; keys go through XTest.
// Without an X server every call traces why and does nothing.
// `displayName` empty: $DISPLAY.
std::unique_ptr<ITextOutput> MakeX11TextOutput(IClock& clock, const std::string& displayName = {});

}  // namespace kestry::platform
