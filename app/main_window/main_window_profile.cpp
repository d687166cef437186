// The main window's profile pop-up and what it asks for: switching the
// current profile, and importing and exporting profile files.
#include "app/dialogs/message_box.h"
#include "app/dialogs/profile_dlg.h"
#include "app/main_window/device_main_dlg.h"
#include "device/task_codes.h"
#include "platform/core/trace.h"
#include "platform/filedialog/file_dialog.h"
#include "resources/language.h"
#include "ui/controls/mbutton.h"

namespace kestry::app {

using namespace platform;

// Returns at once when there is no profile button, when a pop-up is already open, or while the
// window is exiting, so ShowModal's nested run never opens a second pop-up.
void DeviceMainDlg::OpenProfilePopup()
{
    if (!profileButton_ || profilePopup_ || exiting_) return;
    Rect button = profileButton_->GetRect();
    // The pop-up is a top-level WS_POPUP window, so the button's client rectangle is turned into
    // screen coordinates before RectAbove places the pop-up over it.
    ClientToScreen(button);
    ProfileDlg popup(store_, currentProfile_);
    if (!popup.Create(m_hWnd, kProfileDlgTitle, WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                      ProfileDlg::RectAbove(button)))
        return;
    // profilePopup_ points at this stack object only while ShowModal runs, and is cleared before
    // the object goes out of scope.
    profilePopup_ = &popup;
    popup.ShowModal(SW_SHOW);
    profilePopup_ = nullptr;
}

// Switch and export use the profile parameter as the profile number; import ignores it and works
// on currentProfile_. Unknown kinds are ignored.
void DeviceMainDlg::OnProfileResult(WParam kind, LParam profile)
{
    switch (static_cast<int>(kind)) {
        case kProfileSwitch:
            SwitchProfile(static_cast<int>(profile));
            break;
        case kProfileImport:
            ImportProfileFile();
            break;
        case kProfileExport:
            ExportProfileFile(static_cast<int>(profile));
            break;
        default:
            break;
    }
}

void DeviceMainDlg::SwitchProfile(int profile)
{
    // Only a profile the store has becomes current.
    if (exiting_ || !store_.SetActiveProfile(profile)) {
        TraceF("km: profile %d cannot be made active", profile);
        return;
    }
    TraceF("km: profile %d is current", profile);
    // The window's own profile changes only after the store has accepted it, and the worker is
    // told at once so its later tasks use the same profile.
    currentProfile_ = profile;
    if (worker_) worker_->SetCurrentProfile(profile);
    UpdateProfileButton();
    // The worker sends the new profile's settings and reloads the pages from it.
    QueueTask(device::kTaskWriteEverything);
}

// Bundles the owner window, the file chooser, the yes/no prompt and a language-text lookup for the
// store's import and export helpers.
store::FileTransferContext DeviceMainDlg::FileTransfer()
{
    static platform::FakeFileDialog none;  // no chooser given: every request is cancelled
    return {m_hWnd, env_.fileDialog ? *env_.fileDialog : none, prompt_,
            [](int id) { return resources::LanguageString(id); }};
}

// True only when the message box returns kMessageConfirmed; the handle is ignored and the box is
// always owned by the main window.
bool DeviceMainDlg::MessagePrompt::AskYesNo(platform::Hwnd, const std::string& title, const std::string& text)
{
    return w_.ShowMessage(text, title, kMessageQuestion) == kMessageConfirmed;
}

void DeviceMainDlg::MessagePrompt::Tell(platform::Hwnd, const std::string& title, const std::string& text)
{
    w_.ShowMessage(text, title, kMessageInfo);
}

namespace {

const char* OutcomeName(store::TransferOutcome outcome)
{
    switch (outcome) {
        case store::TransferOutcome::Done:
            return "done";
        case store::TransferOutcome::Cancelled:
            return "cancelled";
        case store::TransferOutcome::Failed:
            return "failed";
    }
    // Reached only for a value outside the three named outcomes.
    return "?";
}

}  // namespace

void DeviceMainDlg::ImportProfileFile()
{
    // Counted for every request, including ones that end cancelled or failed.
    ++profileImportsAsked_;
    const store::TransferOutcome outcome = store::ImportProfileFromFile(FileTransfer(), store_, currentProfile_, false);
    TraceF("km: profile import into %d %s", currentProfile_.load(), OutcomeName(outcome));
    // After a cancelled or failed import nothing is queued, and the pages and button keep what
    // they showed.
    if (outcome != store::TransferOutcome::Done) return;
    // The imported settings go to the mouse; the pages show them.
    QueueTask(currentDeviceType_ > 200 ? 22 : device::kTaskWriteEverything);
    for (auto& page : pages_)
        if (page) page->Refresh();
    UpdateProfileButton();
}

void DeviceMainDlg::ExportProfileFile(int profile)
{
    // Recorded before the export runs, whatever its outcome.
    lastProfileExportAsked_ = profile;
    const store::TransferOutcome outcome = store::ExportProfileToFile(FileTransfer(), store_, profile, false);
    TraceF("km: profile export of %d %s", profile, OutcomeName(outcome));
}

}  // namespace kestry::app
