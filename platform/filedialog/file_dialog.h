#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/window_types.h"

namespace kestry::platform {

class IWindowSystem;

// One entry of a file chooser's type list, e.g. "MouseKey (*.xml)" with the pattern "*.xml".
struct FileFilter {
    std::string label;
    std::vector<std::string> patterns;   // glob patterns ("*.xml")
    std::vector<std::string> mimeTypes;  // where the chooser supports them ("application/x-executable")
};

enum class FileDialogMode { Open, Save };

struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::Open;
    std::string title;                // empty: the chooser's own title
    std::vector<FileFilter> filters;  // the first one is selected
    std::string folder;               // where the chooser starts; empty: its own choice
    std::string fileName;             // Save: the suggested name
};

enum class FileDialogOutcome {
    Chosen,       // `path` holds the file the user chose, as given (no extension is added)
    Cancelled,    // the user closed the chooser without a choice
    Unavailable,  // no file chooser could be shown here; `error` says why
    Failed,       // the chooser broke down; `error` says why
};

struct FileDialogResult {
    FileDialogOutcome outcome = FileDialogOutcome::Cancelled;
    std::string path;
    std::string error;

    bool IsChosen() const { return outcome == FileDialogOutcome::Chosen; }
    static FileDialogResult Chose(std::string path) { return {FileDialogOutcome::Chosen, std::move(path), {}}; }
    static FileDialogResult Cancel() { return {FileDialogOutcome::Cancelled, {}, {}}; }
    static FileDialogResult NotAvailable(std::string why)
    {
        return {FileDialogOutcome::Unavailable, {}, std::move(why)};
    }
    static FileDialogResult Fail(std::string why) { return {FileDialogOutcome::Failed, {}, std::move(why)}; }
};

// The file chooser as the program uses it: a call that returns when the user is done.
class IFileDialog {
public:
    virtual ~IFileDialog() = default;
    // Asks the user for a file, modal on `owner` (kNoWindow for none). Called on the UI thread it
    // disables the owner and keeps dispatching the thread's messages until the chooser closes, so
    // the program's windows still paint and its timers run; a WM_QUIT meanwhile closes the chooser
    // (Cancelled) and is posted again for the loop outside.
    virtual FileDialogResult Run(Hwnd owner, const FileDialogRequest& request) = 0;
};

// Stops a chooser that is waiting for the user. Any thread.
class CancelSignal {
public:
    void Cancel();
    bool Cancelled() const;
    // What cancelling does (end a child process, wake a loop); run at once when already cancelled.
    // The action runs under the signal's lock: clearing it (an empty function) waits for a running one,
    // so a chooser clears it before it frees what the action uses.
    void SetAction(std::function<void()> action);

private:
    mutable std::mutex mutex_;
    bool cancelled_ = false;
    std::function<void()> action_;
};

// One way of showing a file chooser (the desktop portal, zenity, kdialog). Choose blocks its
// thread, which is never the UI thread, until the user is done or `cancel` fires. Unavailable means
// this way cannot be used here and the next one is tried.
class IFileChooser {
public:
    virtual ~IFileChooser() = default;
    virtual std::string Name() const = 0;
    // `parentWindow`: the owner's X11 window id, 0 when unknown.
    virtual FileDialogResult Choose(const FileDialogRequest& request, uint64_t parentWindow, CancelSignal& cancel) = 0;
};

// The choosers in order of preference; the first that is available answers. Unavailable (with
// every reason) when none is.
FileDialogResult ChooseFirstAvailable(const std::vector<std::unique_ptr<IFileChooser>>& choosers,
                                      const FileDialogRequest& request, uint64_t parentWindow, CancelSignal& cancel);

// Runs choosers modally on the window system: the chooser works on a thread of its own while the
// calling UI thread disables the owner and runs a nested message loop until the chooser's result
// is posted back. `nativeWindow` gives the owner's X11 window id for the chooser's parent (may be
// empty: the chooser then has no parent).
class ModalFileDialog : public IFileDialog {
public:
    ModalFileDialog(IWindowSystem& ws, std::vector<std::unique_ptr<IFileChooser>> choosers,
                    std::function<uint64_t(Hwnd)> nativeWindow = {});
    FileDialogResult Run(Hwnd owner, const FileDialogRequest& request) override;

private:
    IWindowSystem& ws_;
    std::vector<std::unique_ptr<IFileChooser>> choosers_;
    std::function<uint64_t(Hwnd)> nativeWindow_;
};

// The choosers of the Linux desktop.
// The desktop portal's FileChooser over D-Bus; unavailable when $KM_NO_PORTAL is set (not "0"),
// without a session bus, or when no portal with a file chooser answers.
std::unique_ptr<IFileChooser> MakePortalChooser();
// zenity and kdialog as child processes found on $PATH.
std::unique_ptr<IFileChooser> MakeZenityChooser();
std::unique_ptr<IFileChooser> MakeKdialogChooser();

// The program's file dialog: the portal first, then zenity, then kdialog, modal on the owner.
std::unique_ptr<IFileDialog> MakeDesktopFileDialog(IWindowSystem& ws, std::function<uint64_t(Hwnd)> nativeWindow = {});

// Test double: answers with scripted results (Cancelled once they run out) and records every call.
class FakeFileDialog : public IFileDialog {
public:
    struct Call {
        Hwnd owner = kNoWindow;
        FileDialogRequest request;
    };
    FileDialogResult Run(Hwnd owner, const FileDialogRequest& request) override
    {
        calls.push_back({owner, request});
        if (answers.empty()) return FileDialogResult::Cancel();
        FileDialogResult next = std::move(answers.front());
        answers.pop_front();
        return next;
    }
    FakeFileDialog& Choose(std::string path)
    {
        answers.push_back(FileDialogResult::Chose(std::move(path)));
        return *this;
    }
    FakeFileDialog& CancelNext()
    {
        answers.push_back(FileDialogResult::Cancel());
        return *this;
    }

    std::deque<FileDialogResult> answers;
    std::vector<Call> calls;
};

}  // namespace kestry::platform
