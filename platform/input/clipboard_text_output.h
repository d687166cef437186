#pragma once

#include <cstdint>
#include <string>

#include "platform/core/clock.h"
#include "platform/input/clipboard.h"
#include "platform/input/key_injector.h"
#include "platform/input/text_output.h"

namespace kestry::platform {

struct TextOutputTiming {
    uint32_t answerMs = 1500;     // the clipboard's thread answers a job (a snapshot may take 1 s)
    uint32_t keyHoldMs = 100;     // Ctrl+V is held down this long
    uint32_t serveWaitMs = 1000;  // the paste is served within this time, or the clipboard goes back anyway
    uint32_t settleMs = 50;       // after a request, further requests of the same paste
    uint32_t pollMs = 10;
};

// The text output: the text on the clipboard, Ctrl+V, then the clipboard's
// earlier content back. Keys are pressed only once the text is on the
// clipboard; the earlier content is given back once the paste was served (or
// after about a second), unless something else was copied meanwhile.
class ClipboardTextOutput : public ITextOutput {
public:
    ClipboardTextOutput(IClipboardService& clipboard, IKeyInjector& keys, IClock& clock, TextOutputTiming timing = {});

    PasteResult PasteText(const std::string& utf8) override;

    // Puts the text on the clipboard; an empty text empties it. False when the
    // clipboard's thread did not do it in time.
    bool SetClipboardText(const std::string& utf8) override;

private:
    IClipboardService& clipboard_;
    IKeyInjector& keys_;
    IClock& clock_;
    TextOutputTiming timing_;
};

}  // namespace kestry::platform
