#include "platform/input/clipboard_text_output.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/core/trace.h"

namespace kestry::platform {

namespace {

constexpr const char* kUtf8Targets[] = {"UTF8_STRING", "text/plain;charset=utf-8"};
constexpr const char* kUtf8TextTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "TEXT"};

// A job handed to the clipboard's thread, and its answer. Shared, so a job
// that runs after its waiter gave up still has somewhere to write.
struct Exchange {
    std::mutex mutex;
    std::condition_variable done;
    bool answered = false;
    bool abandoned = false;  // the waiter gave up
    uint64_t token = 0;
    uint64_t servedAtTake = 0;
    ClipboardContent previous;
};

// Waits for the exchange's answer; on time-out marks it abandoned (under the lock, so the job
// either answered before or sees the mark).
bool Await(IClock& clock, Exchange& x, uint32_t ms)
{
    std::unique_lock lock(x.mutex);
    if (clock.WaitFor(x.done, lock, ms, [&] { return x.answered; })) return true;
    x.abandoned = true;
    return false;
}

}  // namespace

std::string ClipboardContent::Text() const
{
    for (const char* target : kUtf8Targets)
        for (const auto& f : formats)
            if (f.target == target && f.format == 8) return std::string(f.data.begin(), f.data.end());
    return {};
}

ClipboardContent ClipboardContent::FromText(const std::string& utf8)
{
    ClipboardContent c;
    for (const char* target : kUtf8TextTargets) {
        ClipboardFormat f;
        f.target = target;
        f.type = "UTF8_STRING";
        f.format = 8;
        f.items = utf8.size();
        f.data.assign(utf8.begin(), utf8.end());
        c.formats.push_back(std::move(f));
    }
    return c;
}

ClipboardTextOutput::ClipboardTextOutput(IClipboardService& clipboard, IKeyInjector& keys, IClock& clock,
                                         TextOutputTiming timing)
    : clipboard_(clipboard), keys_(keys), clock_(clock), timing_(timing)
{
}

bool ClipboardTextOutput::SetClipboardText(const std::string& utf8)
{
    auto x = std::make_shared<Exchange>();
    const ClipboardContent content = utf8.empty() ? ClipboardContent{} : ClipboardContent::FromText(utf8);
    const bool posted = clipboard_.Post([x, content](IClipboard& cb) {
        const uint64_t token = cb.Take(content);
        std::lock_guard lock(x->mutex);
        x->token = token;
        x->answered = true;
        x->done.notify_all();
    });
    return posted && Await(clock_, *x, timing_.answerMs) && x->token != 0;
}

PasteResult ClipboardTextOutput::PasteText(const std::string& utf8)
{
    if (utf8.empty()) return PasteResult::NothingToType;
    std::string why;
    if (!keys_.CanType(why)) {
        Trace("km: text output: nothing typed: " + why);
        return PasteResult::CannotType;
    }

    // 1. The text goes on the clipboard; what it held is kept to give back.
    auto placed = std::make_shared<Exchange>();
    const ClipboardContent text = ClipboardContent::FromText(utf8);
    const bool posted = clipboard_.Post([placed, text](IClipboard& cb) {
        ClipboardContent previous = cb.Snapshot();
        const uint64_t token = cb.Take(text);
        std::lock_guard lock(placed->mutex);
        if (placed->abandoned) {
            // Too late: no key will be pressed, so the user's clipboard goes back at once.
            if (token != 0 && cb.Holds(token)) cb.Take(previous);
            return;
        }
        placed->previous = std::move(previous);
        placed->token = token;
        placed->servedAtTake = cb.Served();
        placed->answered = true;
        placed->done.notify_all();
    });
    if (!posted || !Await(clock_, *placed, timing_.answerMs) || placed->token == 0) {
        // Pressing Ctrl+V now would paste whatever the clipboard holds (a copied password, say).
        Trace("km: text output: the clipboard could not be set; nothing typed");
        return PasteResult::ClipboardFailed;
    }

    // 2. Ctrl+V; the keys are released whatever happened to the presses.
    bool pressed = keys_.Key(InjectedKey::ControlLeft, true);
    pressed = pressed && keys_.Key(InjectedKey::V, true);
    pressed = keys_.Flush() && pressed;
    clock_.Sleep(timing_.keyHoldMs);
    keys_.Key(InjectedKey::V, false);
    keys_.Key(InjectedKey::ControlLeft, false);
    keys_.Flush();

    // 3. The clipboard stays ours until the paste was served, or for about a second.
    if (pressed) {
        const uint64_t start = clock_.NowMs();
        uint64_t seen = placed->servedAtTake;
        uint64_t lastRequest = 0;
        while (clock_.NowMs() - start < timing_.serveWaitMs) {
            const uint64_t served = clipboard_.ServedRequests();
            if (served != seen) {
                seen = served;
                lastRequest = clock_.NowMs();
            }
            if (lastRequest != 0 && clock_.NowMs() - lastRequest >= timing_.settleMs) break;
            clock_.Sleep(timing_.pollMs);
        }
        if (lastRequest == 0) Trace("km: text output: the paste was not asked for within the wait");
    }

    // 4. The earlier content goes back, unless something else was copied meanwhile.
    auto restored = std::make_shared<Exchange>();
    const uint64_t token = placed->token;
    const ClipboardContent previous = placed->previous;
    const bool restorePosted = clipboard_.Post([restored, token, previous](IClipboard& cb) {
        if (cb.Holds(token)) cb.Take(previous);
        std::lock_guard lock(restored->mutex);
        restored->answered = true;
        restored->done.notify_all();
    });
    if (!restorePosted || !Await(clock_, *restored, timing_.answerMs))
        Trace("km: text output: the clipboard's earlier content is given back late");

    if (!pressed) {
        Trace("km: text output: Ctrl+V could not be pressed");
        return PasteResult::CannotType;
    }
    return PasteResult::Typed;
}

}  // namespace kestry::platform
