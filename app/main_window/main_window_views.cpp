// The main window's views, transient windows, language texts and the pages' services.
#include "app/dialogs/message_box.h"
#include "app/dialogs/wait_dlg.h"
#include "app/main_window/device_main_dlg.h"
#include "app/main_window/upgrade_host.h"
#include "app/pages/settings_page.h"
#include "platform/core/trace.h"
#include "platform/tray/tray.h"
#include "resources/language.h"
#include "ui/controls/battery_ctrl.h"
#include "ui/controls/device_list.h"
#include "ui/controls/device_state.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/mpanel.h"
#include "ui/controls/mpicture.h"
#include "ui/controls/mtab_ctrl.h"
#include "ui/controls/mtext.h"
#include "ui/window/manager.h"

namespace kestry::app {

using namespace platform;

namespace {

// Pop-up windows of the program that a device change closes: title and the
// WM_CLOSE parameter (an open message box ends with "cancelled").
struct TransientClose {
    const char* title;
    WParam closeParam;
};
constexpr TransientClose kClosed[] = {{kMessageBoxTitle, 2}, {kWaitDlgTitle, 0}, {"Menu Window", 0}};
// Pop-ups that are only hidden.
constexpr const char* kHidden[] = {"ComboWnd"};

// Tab texts by index.
constexpr int kTabTextIds[] = {71, 72, 73, 74, 77, 76};

// Tolerates controls that were never created.
void Show(ui::MControl* c, bool visible)
{
    if (c) c->SetVisible(visible);
}

}  // namespace

// ---------------------------------------------------------------- views

void DeviceMainDlg::ShowFrameParts(bool show)
{
    // These five parts belong to the device pages: the device-list view hides them, and the
    // no-device view hides only the tab background.
    Show(tabBackground_, show);
    Show(battery_, show);
    Show(status_, show);
    Show(profileButton_, show);
    Show(captionBar_, show);
}

void DeviceMainDlg::ShowNoDeviceViewNow()
{
    Trace("km: no-device view");
    if (status_) status_->SetTitle(Text(device::kStatusNoDevice));
    if (tabs_) tabs_->SetSelectItem(kTabHome);
    Show(tabs_, false);
    Show(tabBackground_, false);
    Show(Container(kIdHome), true);
    Show(noDevicePicture_, true);
    Show(noDeviceMessage_, true);
    Show(list_, false);
    // An open settings page is closed by a device change and its button shown again so it can be
    // reopened.
    if (ui::MPanel* settings = Container(kIdSettingsPage); settings && settings->IsVisible()) {
        settings->SetVisible(false);
        Show(settingsButton_, true);
    }
}

void DeviceMainDlg::ShowDeviceListViewNow()
{
    Trace("km: device-list view");
    if (tabs_) tabs_->SetSelectItem(kTabHome);
    Show(tabs_, false);
    Show(Container(kIdHome), true);
    // Unlike the no-device view, the battery, status and profile button are hidden here as well.
    ShowFrameParts(false);
    Show(noDevicePicture_, false);
    Show(noDeviceMessage_, false);
    Show(list_, true);
    if (ui::MPanel* settings = Container(kIdSettingsPage); settings && settings->IsVisible()) {
        settings->SetVisible(false);
        Show(settingsButton_, true);
    }
}

void DeviceMainDlg::ShowDevicePages()
{
    Rect client;
    GetClientRect(client);
    // The performance page is laid out to the current client size before the tabs appear; the Keys
    // tab is then selected.
    if (Page* performance = GetPage(PageId::Performance)) performance->Layout(client);
    Show(tabs_, true);
    if (tabs_) tabs_->SetSelectItem(kTabKeys);
    ShowFrameParts(true);
}

// ---------------------------------------------------------------- transient windows

void DeviceMainDlg::CloseTransientWindowsNow()
{
    IWindowSystem* ws = ui::Manager::GetWindowSystem();
    // With no window system there is nothing to find, so nothing is closed.
    if (!ws) return;
    // The window system holds this process's windows only.
    for (const TransientClose& t : kClosed)
        if (Hwnd h = ws->FindWindow("MWindow", t.title)) ws->PostMessage(h, WM_CLOSE, t.closeParam, 0);
    for (const char* title : kHidden)
        if (Hwnd h = ws->FindWindow("MWindow", title)) ws->Show(h, SW_HIDE);
    // The wait dialog ends its own modal run; whoever runs it deletes it.
    if (waitDlg_ && waitDlg_->IsLive()) waitDlg_->PostMessageW(WM_CLOSE, 0, 0);
    for (auto& page : pages_)
        if (page) page->CloseTransient();
    EndInputCapture();
}

// ---------------------------------------------------------------- language

void DeviceMainDlg::ApplyLanguageTexts()
{
    auto text = [this](ui::MControlFont* c, int id, const std::string& font) {
        if (!c) return;
        c->SetTitle(Text(id));
        c->SetFontName(font);
    };
    // The title keeps the font name it already has; every other text uses fontName1_.
    text(title_, 1, title_ ? title_->GetFontName() : fontName1_);
    text(bottomLine_, 2, fontName1_);
    if (close_) close_->SetTooltip(Text(5));
    if (minimise_) minimise_->SetTooltip(Text(6));
    if (settingsButton_) settingsButton_->SetTooltip(Text(11));
    if (tabs_) {
        // Bounded by both the tab count and the table size: with seven tabs, tab 6 keeps its old
        // text because the table has six ids.
        for (int i = 0; i < tabs_->GetItemCount() && i < static_cast<int>(std::size(kTabTextIds)); ++i)
            tabs_->SetItemText(i, Text(kTabTextIds[i]));
        tabs_->UpdateControl(true);
    }
    text(pairing_, 723, fontName1_);
    if (list_) list_->SetDevModeDesc(Text(58), Text(59));
    if (noDeviceMessage_) noDeviceMessage_->SetTooltip(Text(56));
    // statusText_ holds the id of the status now on show, so a language change re-translates the
    // current status.
    text(status_, statusText_, fontName1_);
    if (versionLine_) {
        versionLine_->SetTitle(Text(17) + ": v" + softwareVersion_);
        versionLine_->SetFontName(fontName1_);
    }
    // The button's fallback name is a language text, so it is refreshed here too.
    UpdateProfileButton();
    if (env_.tray) env_.tray->SetMenuText(Text(12));
    for (auto& page : pages_)
        if (page) page->ApplyLanguageTexts();
    TraceF("km: language texts of %d applied", resources::CurrentLanguage());
}

void DeviceMainDlg::UpdateProfileButton()
{
    if (!profileButton_) return;
    std::string name;
    // Falls back to text 61 when the store is closed or has no name for the current profile.
    if (!store_.IsOpen() || !store_.GetProfileName(currentProfile_, name)) name = Text(61);
    profileButton_->SetTitle(name);
    profileButton_->SetFontName(fontName2_);
}

// ---------------------------------------------------------------- services of the pages

bool DeviceMainDlg::MouseOnline() const
{
    return worker_ && worker_->MouseOnline();
}

void DeviceMainDlg::QueueTask(int code, int selector)
{
    // Tasks are dropped silently while exiting or when there is no worker.
    if (exiting_ || !worker_) return;
    worker_->QueueTask(code, selector);
}

std::string DeviceMainDlg::Text(int id) const
{
    return resources::LanguageString(id);
}

int DeviceMainDlg::ShowMessage(const std::string& message, const std::string& title, int kind)
{
    // An injected message-box function takes precedence over the built-in box.
    const int result =
        env_.messageBox ? env_.messageBox(m_hWnd, message, title, kind) : ShowMessageBox(m_hWnd, message, title, kind);
    // Upgrade results that came while the box was open are handled now.
    if (upgrade_ && !handlingPending_ && !exiting_) {
        handlingPending_ = true;
        upgrade_->Service().Flow().HandlePending();
        handlingPending_ = false;
    }
    return result;
}

void DeviceMainDlg::RunWithWaitDialog(int task, int selector)
{
    WaitDlg dialog;
    // The window exists before the task is queued, so the worker's close always finds it.
    if (exiting_ || !dialog.CreateCentredOn(m_hWnd)) {
        QueueTask(task, selector);
        return;
    }
    // waitDlg_ points at this stack dialog only while its modal run lasts.
    waitDlg_ = &dialog;
    QueueTask(task, selector);
    dialog.ShowModal(SW_SHOW);
    waitDlg_ = nullptr;
}

}  // namespace kestry::app
