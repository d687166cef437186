// The modal run of a chooser on the window system, the order of choosers, and the test double.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/display/headless_display.h"
#include "platform/filedialog/file_dialog.h"
#include "platform/window/messages.h"
#include "platform/window/window_system.h"

namespace kestry::platform {
namespace {

// A private message number above WM_USER. Only Owner handles it, to detect that a message posted
// during the modal run was dispatched.
constexpr uint32_t kPing = WM_USER + 7;

// A chooser that runs a scripted function on the chooser's thread.
class ScriptedChooser : public IFileChooser {
public:
    // Records the request title, the parent and the call count, then returns whatever the script
    // returns. The fields are written on the chooser's thread and read by the test only after Run
    // has returned.
    ScriptedChooser(std::string name, std::function<FileDialogResult(CancelSignal&)> script)
        : name_(std::move(name)), script_(std::move(script))
    {
    }
    std::string Name() const override { return name_; }
    FileDialogResult Choose(const FileDialogRequest& request, uint64_t parent, CancelSignal& cancel) override
    {
        lastTitle = request.title;
        lastParent = parent;
        ++calls;
        return script_(cancel);
    }
    std::string lastTitle;
    uint64_t lastParent = 0;
    int calls = 0;

private:
    std::string name_;
    std::function<FileDialogResult(CancelSignal&)> script_;
};

// Records what reaches the owner window while the chooser is open.
struct Owner : IWindowHandler {
    // On kPing, records whether the window was enabled at the moment of dispatch and fulfils the
    // promise the chooser script waits on. Every other message goes to DefWindowProc. A promise
    // can be fulfilled only once, so each test posts kPing at most once.
    explicit Owner(IWindowSystem& ws) : ws(ws) {}
    LResult OnMessage(Hwnd h, uint32_t m, WParam w, LParam l) override
    {
        if (m == kPing) {
            enabledAtPing = ws.IsEnabled(h);
            pinged.set_value();
            return 0;
        }
        return ws.DefWindowProc(h, m, w, l);
    }
    IWindowSystem& ws;
    bool enabledAtPing = true;
    std::promise<void> pinged;
};

class ModalFileDialogTest : public ::testing::Test {
protected:
    // Creates a visible 300x200 popup whose messages go to owner.
    Hwnd MakeOwner(Owner& owner)
    {
        WindowDesc desc;
        desc.rect = Rect::FromXywh(0, 0, 300, 200);
        desc.style = WS_POPUP | WS_VISIBLE;
        return ws.Create(desc, &owner);
    }
    FakeClock clock;
    HeadlessSession session{clock};
    // Declared after session, so it binds to a window system that already exists.
    IWindowSystem& ws = *session.ws;
};

// The chooser thread posts kPing and then blocks until Owner has handled it. Run can therefore
// only finish if it dispatches messages on the calling thread while it waits. enabledAtPing shows
// the owner was disabled during that wait.
TEST_F(ModalFileDialogTest, TheOwnerIsDisabledAndItsMessagesStillArriveWhileTheChooserIsOpen)
{
    Owner owner(ws);
    const Hwnd h = MakeOwner(owner);
    ASSERT_NE(h, kNoWindow);
    auto pinged = owner.pinged.get_future();
    std::vector<std::unique_ptr<IFileChooser>> choosers;
    // Raw pointer kept so the chooser can be inspected after ownership moves into dialog; it stays
    // valid while dialog is alive.
    auto* chooser = new ScriptedChooser("scripted", [&](CancelSignal&) {
        // A message posted now must be dispatched by the dialog's own loop.
        ws.PostMessage(h, kPing);
        pinged.wait();
        return FileDialogResult::Chose("/tmp/chosen.xml");
    });
    choosers.emplace_back(chooser);
    // The third argument maps the owner Hwnd to the native parent id handed to Choose; here it
    // always returns the same value, which the test checks in lastParent.
    ModalFileDialog dialog(ws, std::move(choosers), [](Hwnd) { return uint64_t{0x2c00007}; });

    FileDialogRequest request;
    request.title = "Export";
    FileDialogResult result = dialog.Run(h, request);
    EXPECT_TRUE(result.IsChosen());
    EXPECT_EQ(result.path, "/tmp/chosen.xml");
    EXPECT_FALSE(owner.enabledAtPing);
    EXPECT_TRUE(ws.IsEnabled(h));
    EXPECT_EQ(chooser->lastTitle, "Export");
    EXPECT_EQ(chooser->lastParent, 0x2c00007u);

    // An owner that was disabled before stays disabled.
    ws.Enable(h, false);
    std::vector<std::unique_ptr<IFileChooser>> again;
    again.push_back(
        std::make_unique<ScriptedChooser>("scripted", [](CancelSignal&) { return FileDialogResult::Cancel(); }));
    ModalFileDialog second(ws, std::move(again));
    EXPECT_EQ(second.Run(h, request).outcome, FileDialogOutcome::Cancelled);
    EXPECT_FALSE(ws.IsEnabled(h));
}

// The script sets a cancel action and posts a quit. Run must answer the quit by firing that action
// and waiting for the chooser to return. It reports Cancelled even though the chooser returned a
// path, and passes the quit on so the outer loop ends with code 7.
TEST_F(ModalFileDialogTest, AQuitClosesTheChooserAndReachesTheLoopOutside)
{
    Owner owner(ws);
    const Hwnd h = MakeOwner(owner);
    std::atomic<bool> sawCancel{false};
    std::vector<std::unique_ptr<IFileChooser>> choosers;
    choosers.push_back(std::make_unique<ScriptedChooser>("waits", [&](CancelSignal& cancel) {
        std::promise<void> stopped;
        // The action captures stopped by reference, so it is cleared before stopped goes out of
        // scope.
        cancel.SetAction([&] { stopped.set_value(); });
        ws.PostQuit(7);
        stopped.get_future().wait();
        cancel.SetAction({});
        sawCancel = true;
        return FileDialogResult::Chose("/too/late.xml");
    }));
    ModalFileDialog dialog(ws, std::move(choosers));
    EXPECT_EQ(dialog.Run(h, {}).outcome, FileDialogOutcome::Cancelled);
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(ws.IsEnabled(h));
    // The loop outside ends with the same exit code.
    Msg msg;
    while (ws.GetMessage(msg)) ws.Dispatch(msg);
    EXPECT_EQ(msg.wParam, 7u);
}

// Unavailable moves on to the next chooser, but Failed stops the search and is returned as is.
// When no chooser is available, the error joins each "name: reason" with "; ".
TEST_F(ModalFileDialogTest, ChoosersAreTriedInOrderUntilOneIsAvailable)
{
    auto unavailable = [](std::string why) {
        return [why](CancelSignal&) { return FileDialogResult::NotAvailable(why); };
    };
    std::vector<std::unique_ptr<IFileChooser>> choosers;
    choosers.push_back(std::make_unique<ScriptedChooser>("portal", unavailable("switched off")));
    choosers.push_back(std::make_unique<ScriptedChooser>(
        "zenity", [](CancelSignal&) { return FileDialogResult::Fail("zenity failed: no display"); }));
    choosers.push_back(std::make_unique<ScriptedChooser>("kdialog", unavailable("not installed")));
    CancelSignal cancel;
    FileDialogResult failed = ChooseFirstAvailable(choosers, {}, 0, cancel);
    EXPECT_EQ(failed.outcome, FileDialogOutcome::Failed);  // a chooser that breaks down is not skipped
    EXPECT_EQ(failed.error, "zenity failed: no display");

    // Removes zenity, the chooser that failed, leaving only unavailable ones.
    choosers.erase(choosers.begin() + 1);
    FileDialogResult none = ChooseFirstAvailable(choosers, {}, 0, cancel);
    EXPECT_EQ(none.outcome, FileDialogOutcome::Unavailable);
    EXPECT_EQ(none.error, "portal: switched off; kdialog: not installed");

    // Off the UI thread the dialog simply waits for the chooser.
    ModalFileDialog dialog(ws, std::move(choosers));
    FileDialogResult fromWorker;
    // On a worker thread, Run with kNoWindow returns the chooser's result directly; the dialog is
    // still Unavailable here.
    std::thread([&] { fromWorker = dialog.Run(kNoWindow, {}); }).join();
    EXPECT_EQ(fromWorker.outcome, FileDialogOutcome::Unavailable);
}

// Choose and CancelNext queue answers that Run uses up in order. Once the queue is empty, Run
// answers Cancelled, as the third call shows. calls records the owner and request of every Run,
// including those with no queued answer.
TEST(FakeFileDialog, AnswersInTurnAndRecordsEveryRequest)
{
    FakeFileDialog dialog;
    dialog.Choose("/home/u/a.xml").CancelNext();
    FileDialogRequest save;
    save.mode = FileDialogMode::Save;
    save.filters = {{"Macro (*.xml)", {"*.xml"}, {}}};
    EXPECT_EQ(dialog.Run(5, save).path, "/home/u/a.xml");
    EXPECT_EQ(dialog.Run(5, {}).outcome, FileDialogOutcome::Cancelled);
    EXPECT_EQ(dialog.Run(6, {}).outcome, FileDialogOutcome::Cancelled);
    ASSERT_EQ(dialog.calls.size(), 3u);
    EXPECT_EQ(dialog.calls[0].owner, 5u);
    EXPECT_EQ(dialog.calls[0].request.filters[0].label, "Macro (*.xml)");
    EXPECT_EQ(dialog.calls[2].owner, 6u);
}

}  // namespace
}  // namespace kestry::platform
