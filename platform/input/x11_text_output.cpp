#include <mutex>

#include "platform/core/trace.h"
#include "platform/input/clipboard_text_output.h"

namespace kestry::platform {
namespace {

// Owns the clipboard service and the key injector behind a ClipboardTextOutput,
// made on first use so that a user without text buttons pays nothing for them.
class X11TextOutput final : public ITextOutput {
public:
    X11TextOutput(IClock& clock, std::string displayName) : clock_(clock), displayName_(std::move(displayName)) {}

    PasteResult PasteText(const std::string& utf8) override
    {
        if (utf8.empty()) return PasteResult::NothingToType;
        ClipboardTextOutput* output = Output();
        return output ? output->PasteText(utf8) : PasteResult::CannotType;
    }

    bool SetClipboardText(const std::string& utf8) override
    {
        ClipboardTextOutput* output = Output();
        return output && output->SetClipboardText(utf8);
    }

private:
    ClipboardTextOutput* Output()
    {
        std::lock_guard lock(mutex_);
        if (output_) return output_.get();
        std::string why;
        clipboard_ = StartX11ClipboardService(displayName_, &why);
        if (!clipboard_) {
            // Tried again on the next use: the X server may come later (XWayland starts on demand).
            Trace("km: text output: no clipboard: " + why);
            return nullptr;
        }
        keys_ = MakeXTestKeyInjector(displayName_);
        output_ = std::make_unique<ClipboardTextOutput>(*clipboard_, *keys_, clock_);
        return output_.get();
    }

    IClock& clock_;
    std::string displayName_;
    std::mutex mutex_;
    std::unique_ptr<IClipboardService> clipboard_;
    std::unique_ptr<IKeyInjector> keys_;
    std::unique_ptr<ClipboardTextOutput> output_;  // declared last: destroyed first
};

}  // namespace

std::unique_ptr<ITextOutput> MakeX11TextOutput(IClock& clock, const std::string& displayName)
{
    return std::make_unique<X11TextOutput>(clock, displayName);
}

}  // namespace kestry::platform
