#pragma once

// Test doubles of the text output's parts: a clipboard in memory whose thread
// answers when the test says, and a key injector that records what it presses.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/input/clipboard.h"
#include "platform/input/key_injector.h"
#include "platform/input/text_output.h"

namespace kestry::platform {

// The clipboard in memory. `log`, when set, receives one line per change.
class MemoryClipboard : public IClipboard {
public:
    ClipboardContent Snapshot() override { return content; }
    uint64_t Take(const ClipboardContent& c) override
    {
        if (failTake) return 0;
        content = c;
        Log("clipboard: " + (c.Empty() ? std::string("(empty)") : c.Text()));
        return ++generation;
    }
    bool Holds(uint64_t token) override { return token == generation; }
    uint64_t Served() const override { return served.load(); }

    // Another program pastes: one request served, the text it gets.
    std::string Paste()
    {
        ++served;
        Log("paste: " + content.Text());
        return content.Text();
    }
    // Another program copies a text: what the program put there is gone.
    void CopyElsewhere(const std::string& text)
    {
        content = ClipboardContent::FromText(text);
        ++generation;
    }
    void Log(const std::string& line)
    {
        if (log) log->push_back(line);
    }

    ClipboardContent content;
    bool failTake = false;
    uint64_t generation = 0;
    std::atomic<uint64_t> served{0};
    std::vector<std::string>* log = nullptr;
};

// The clipboard's thread: jobs run at once, never, or when the test runs them.
class MemoryClipboardService : public IClipboardService {
public:
    enum class Answer { AtOnce, Never, Later };

    bool Post(std::function<void(IClipboard&)> job) override
    {
        if (!running) return false;
        if (answer == Answer::AtOnce)
            job(clipboard);
        else if (answer == Answer::Later)
            pending.push_back(std::move(job));
        return true;
    }
    uint64_t ServedRequests() const override { return clipboard.served.load(); }
    void RunPending()
    {
        auto jobs = std::move(pending);
        pending.clear();
        for (auto& job : jobs) job(clipboard);
    }

    MemoryClipboard clipboard;
    Answer answer = Answer::AtOnce;
    bool running = true;
    std::vector<std::function<void(IClipboard&)>> pending;
};

// Records every key. `onPaste` runs when V goes down with Control held (the
// window in front pastes then).
class FakeKeyInjector : public IKeyInjector {
public:
    bool CanType(std::string& reason) override
    {
        reason = why;
        return canType;
    }
    bool Key(InjectedKey key, bool down) override
    {
        const char* name = key == InjectedKey::ControlLeft ? "Control_L" : "v";
        if (log) log->push_back(std::string(name) + (down ? " down" : " up"));
        if (key == InjectedKey::ControlLeft) controlDown = down;
        if (key == InjectedKey::V && down && controlDown && onPaste) onPaste();
        return keysWork;
    }
    bool Flush() override { return keysWork; }

    bool canType = true;
    bool keysWork = true;
    std::string why = "no keys here";
    bool controlDown = false;
    std::function<void()> onPaste;
    std::vector<std::string>* log = nullptr;
};

// A text output that keeps what it was asked to type.
class MemoryTextOutput : public ITextOutput {
public:
    PasteResult PasteText(const std::string& utf8) override
    {
        typed.push_back(utf8);
        return result;
    }
    bool SetClipboardText(const std::string& utf8) override
    {
        clipboard = utf8;
        return true;
    }
    std::string clipboard;
    std::vector<std::string> typed;
    PasteResult result = PasteResult::Typed;
};

}  // namespace kestry::platform
