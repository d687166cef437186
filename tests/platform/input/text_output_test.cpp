/*
 * Tests ClipboardTextOutput, which types text by putting it on the clipboard, pressing Ctrl+V and
 * then putting the user's earlier clipboard back. Rig wires it to an in-memory clipboard service,
 * a fake key injector and a fake clock, with the clipboard and keys writing to one shared log so
 * that tests can check the order of steps. The injector's onPaste hook stands in for the window in
 * front reading the clipboard while V is down. Cases cover late pastes on the fake clock, failures
 * that must stop any key from being pressed, late answers from the clipboard's thread, and text
 * copied during the paste.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "platform/core/clock.h"
#include "platform/core/trace.h"
#include "platform/input/clipboard_text_output.h"
#include "platform/input/fake_input.h"

namespace kestry::platform {
namespace {

using Lines = std::vector<std::string>;

// The text output over an in-memory clipboard and recorded keys. The window in
// front pastes when Ctrl+V goes down, unless `pastes` is cleared.
struct Rig {
    FakeClock clock;
    MemoryClipboardService service;
    FakeKeyInjector keys;
    Lines log;
    bool pastes = true;
    std::vector<std::string> pasted;
    // Declared last because members are built in declaration order and the output takes references
    // to the service, keys and clock above.
    ClipboardTextOutput output{service, keys, clock};

    Rig()
    {
        // The user's earlier clipboard, which every test expects to find again at the end.
        service.clipboard.content = ClipboardContent::FromText("copied password");
        service.clipboard.log = &log;
        keys.log = &log;
        // Runs when the keys reach the paste, as the log shows "paste:" between "v down" and "v
        // up".
        keys.onPaste = [this] {
            if (pastes) pasted.push_back(service.clipboard.Paste());
        };
    }
    std::string Clipboard() const { return service.clipboard.content.Text(); }
};
// Mixes Rig into the gtest fixture so that TEST_F bodies use its members directly.
struct TextOutputFixture : ::testing::Test, Rig {};

TEST_F(TextOutputFixture, TypesThroughTheClipboardAndGivesTheEarlierTextBack)
{
    EXPECT_EQ(output.PasteText("Hello, 世界"), PasteResult::Typed);
    // The text goes on the clipboard before any key, the paste is served while V is down, the keys
    // are released in reverse order, and only then is the old clipboard put back.
    EXPECT_EQ(log, (Lines{"clipboard: Hello, 世界", "Control_L down", "v down", "paste: Hello, 世界", "v up",
                          "Control_L up", "clipboard: copied password"}));
    EXPECT_EQ(Clipboard(), "copied password");
}

// The clipboard is only given back once the paste was served: a slow window still gets the text.
// A window that asks for the text some time after the keys, on the fake clock.
struct LatePaste : FakeClock::Waiter {
    // The clipboard the late window reads from; LatePaste only reads it when the clock calls
    // OnDue.
    MemoryClipboard& clipboard;
    uint64_t due;
    std::string got;
    LatePaste(MemoryClipboard& c, uint64_t d) : clipboard(c), due(d) {}
    // Stays due until it has pasted once, then returns nullopt so the clock stops calling it.
    std::optional<uint64_t> NextDue() const override
    {
        return got.empty() ? std::optional<uint64_t>(due) : std::nullopt;
    }
    void OnDue(uint64_t) override { got = clipboard.Paste(); }
};

// The clipboard goes back only once the paste was served: a slow window still gets the text.
TEST_F(TextOutputFixture, KeepsTheTextUntilThePasteIsServed)
{
    // With onPaste doing nothing, the only reader is LatePaste, 400 ms of fake time after the
    // keys.
    pastes = false;
    const uint64_t start = clock.NowMs();
    LatePaste late(service.clipboard, start + 400);
    clock.AddWaiter(&late);
    EXPECT_EQ(output.PasteText("slow"), PasteResult::Typed);
    const uint64_t restoredAt = clock.NowMs();
    clock.RemoveWaiter(&late);
    EXPECT_EQ(late.got, "slow");
    // The restore comes once the late paste is served, and before the one-second give-up that an
    // unserved paste waits for.
    EXPECT_GE(restoredAt - start, 400u);
    EXPECT_LT(restoredAt - start, 1000u);
    EXPECT_EQ(Clipboard(), "copied password");
}

TEST_F(TextOutputFixture, AnUnservedPasteGivesTheClipboardBackAfterAboutASecond)
{
    pastes = false;
    const uint64_t start = clock.NowMs();
    EXPECT_EQ(output.PasteText("nobody asks"), PasteResult::Typed);
    // With no paste served, the text stays for at least 1000 ms of fake time and less than 2000
    // ms.
    EXPECT_GE(clock.NowMs() - start, 1000u);
    EXPECT_LT(clock.NowMs() - start, 2000u);
    EXPECT_EQ(Clipboard(), "copied password");
}

// Without the text on the clipboard, Ctrl+V would paste the user's own clipboard into the window.
TEST_F(TextOutputFixture, NoKeyIsPressedUnlessTheTextIsOnTheClipboard)
{
    struct Case {
        const char* what;
        std::function<void(Rig&)> arrange;
        PasteResult result;
    } cases[] = {
        {"the clipboard's thread never answers",
         [](Rig& f) { f.service.answer = MemoryClipboardService::Answer::Never; }, PasteResult::ClipboardFailed},
        {"the clipboard's thread has ended", [](Rig& f) { f.service.running = false; }, PasteResult::ClipboardFailed},
        {"the clipboard refuses the text", [](Rig& f) { f.service.clipboard.failTake = true; },
         PasteResult::ClipboardFailed},
        {"keys cannot reach the window", [](Rig& f) { f.keys.canType = false; }, PasteResult::CannotType},
    };
    // Each case gets a fresh Rig, so one arrangement cannot leak into the next.
    for (const auto& c : cases) {
        Rig f;
        c.arrange(f);
        EXPECT_EQ(f.output.PasteText("secret-free text"), c.result) << c.what;
        EXPECT_TRUE(f.pasted.empty()) << c.what;
        // Counting log lines that contain "down" proves that no key was pressed.
        EXPECT_EQ(std::count_if(f.log.begin(), f.log.end(),
                                [](const std::string& l) { return l.find("down") != std::string::npos; }),
                  0)
            << c.what;
        EXPECT_EQ(f.Clipboard(), "copied password") << c.what;
    }
}

TEST_F(TextOutputFixture, AnEmptyTextTouchesNothing)
{
    // An empty text returns before the clipboard or the keys are touched, so the log stays empty.
    EXPECT_EQ(output.PasteText(""), PasteResult::NothingToType);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Clipboard(), "copied password");
}

// The clipboard's thread answers after the text output gave up: the text it put there goes again.
TEST_F(TextOutputFixture, ALateAnswerLeavesTheUsersClipboardAsItWas)
{
    service.answer = MemoryClipboardService::Answer::Later;
    EXPECT_EQ(output.PasteText("too late"), PasteResult::ClipboardFailed);
    // Running the deferred answer after the give-up must not leave "too late" on the clipboard.
    service.RunPending();
    EXPECT_EQ(Clipboard(), "copied password");
    EXPECT_TRUE(pasted.empty());
}

TEST_F(TextOutputFixture, SomethingCopiedDuringThePasteIsKept)
{
    // Copying something new while the paste is served must stop the output from putting the old
    // clipboard back over it.
    keys.onPaste = [this] {
        pasted.push_back(service.clipboard.Paste());
        service.clipboard.CopyElsewhere("copied meanwhile");
    };
    EXPECT_EQ(output.PasteText("typed"), PasteResult::Typed);
    EXPECT_EQ(pasted, (Lines{"typed"}));
    EXPECT_EQ(Clipboard(), "copied meanwhile");
}

TEST_F(TextOutputFixture, AnEmptyClipboardIsEmptyAgainAfterwards)
{
    // An empty clipboard is put back as empty rather than left holding the typed text.
    service.clipboard.content = {};
    EXPECT_EQ(output.PasteText("typed"), PasteResult::Typed);
    EXPECT_EQ(pasted, (Lines{"typed"}));
    EXPECT_TRUE(service.clipboard.content.Empty());
}

TEST_F(TextOutputFixture, KeysThatFailAreStillReleasedAndTheClipboardGoesBack)
{
    // Even when key events fail, Control is still released and restoring the clipboard is the last
    // logged step.
    keys.keysWork = false;
    EXPECT_EQ(output.PasteText("typed"), PasteResult::CannotType);
    EXPECT_EQ(log.back(), "clipboard: copied password");
    EXPECT_NE(std::find(log.begin(), log.end(), "Control_L up"), log.end());
    EXPECT_EQ(Clipboard(), "copied password");
}

TEST_F(TextOutputFixture, SetClipboardTextPutsOrEmpties)
{
    EXPECT_TRUE(output.SetClipboardText("put"));
    EXPECT_EQ(Clipboard(), "put");
    EXPECT_TRUE(output.SetClipboardText(""));
    EXPECT_TRUE(service.clipboard.content.Empty());
    // When the clipboard's thread never answers, SetClipboardText reports failure.
    service.answer = MemoryClipboardService::Answer::Never;
    EXPECT_FALSE(output.SetClipboardText("never"));
}

}  // namespace
}  // namespace kestry::platform
