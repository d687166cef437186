// Running a chooser modally: the chooser's thread, the nested message loop, the fallback order.

#include <atomic>
#include <thread>

#include "platform/filedialog/file_dialog.h"
#include "platform/window/messages.h"
#include "platform/window/window_system.h"

namespace kestry::platform {

void CancelSignal::Cancel()
{
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    cancelled_ = true;
    if (action_) action_();
}

bool CancelSignal::Cancelled() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void CancelSignal::SetAction(std::function<void()> action)
{
    std::lock_guard lock(mutex_);
    action_ = std::move(action);
    if (cancelled_ && action_) action_();
}

FileDialogResult ChooseFirstAvailable(const std::vector<std::unique_ptr<IFileChooser>>& choosers,
                                      const FileDialogRequest& request, uint64_t parentWindow, CancelSignal& cancel)
{
    std::string reasons;
    for (const auto& chooser : choosers) {
        if (cancel.Cancelled()) return FileDialogResult::Cancel();
        FileDialogResult result = chooser->Choose(request, parentWindow, cancel);
        if (result.outcome != FileDialogOutcome::Unavailable) return result;
        reasons += (reasons.empty() ? "" : "; ") + chooser->Name() + ": " + result.error;
    }
    return FileDialogResult::NotAvailable(reasons.empty() ? "no file chooser" : reasons);
}

ModalFileDialog::ModalFileDialog(IWindowSystem& ws, std::vector<std::unique_ptr<IFileChooser>> choosers,
                                 std::function<uint64_t(Hwnd)> nativeWindow)
    : ws_(ws), choosers_(std::move(choosers)), nativeWindow_(std::move(nativeWindow))
{
}

FileDialogResult ModalFileDialog::Run(Hwnd owner, const FileDialogRequest& request)
{
    const bool ownerLive = owner != kNoWindow && ws_.IsWindow(owner);
    const uint64_t parent = ownerLive && nativeWindow_ ? nativeWindow_(owner) : 0;
    CancelSignal cancel;
    // Off the UI thread there is no loop to keep running: the caller simply waits.
    if (!ws_.IsUiThread()) return ChooseFirstAvailable(choosers_, request, parent, cancel);

    const bool ownerWasDisabled = ownerLive && !ws_.IsEnabled(owner);
    if (ownerLive) ws_.Enable(owner, false);

    // The chooser thread hands its result over through `done` and wakes the loop with a thread
    // message; it is joined before this returns, so everything it uses outlives it.
    std::atomic<bool> done{false};
    FileDialogResult result;
    std::thread chooser([&] {
        result = ChooseFirstAvailable(choosers_, request, parent, cancel);
        done.store(true, std::memory_order_release);
        ws_.PostMessage(kNoWindow, WM_NULL);
    });

    bool quit = false;
    int quitCode = 0;
    Msg msg;
    while (!done.load(std::memory_order_acquire)) {
        if (!ws_.GetMessage(msg)) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            cancel.Cancel();
            break;
        }
        ws_.Dispatch(msg);
    }
    chooser.join();

    if (ownerLive && ws_.IsWindow(owner)) {
        if (!ownerWasDisabled) ws_.Enable(owner, true);
        ws_.SetFocus(owner);
    }
    if (quit) {
        ws_.PostQuit(quitCode);
        return FileDialogResult::Cancel();
    }
    return result;
}

}  // namespace kestry::platform
