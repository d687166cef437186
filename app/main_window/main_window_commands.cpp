// The main window's control notifications and window messages.
#include <malloc.h>

#include <iterator>
#include <utility>

#include "app/dialogs/dongle_pair_dlg.h"
#include "app/dialogs/message_box.h"
#include "app/dialogs/wait_dlg.h"
#include "app/main_window/device_main_dlg.h"
#include "app/main_window/main_window_messages.h"
#include "app/main_window/routing.h"
#include "app/main_window/upgrade_host.h"
#include "app/pages/macros_page.h"
#include "device/task_codes.h"
#include "platform/core/trace.h"
#include "platform/shell/shell.h"
#include "platform/tray/tray.h"
#include "resources/language.h"
#include "ui/controls/device_list.h"
#include "ui/controls/mtab_ctrl.h"
#include "ui/popup/menu_wnd.h"
#include "ui/window/manager.h"

namespace kestry::app {

using namespace platform;

namespace {

// The frame's own click handlers, by control id.
struct FrameClick {
    uint32_t id;
    // Member handler run on this dialog; its result becomes OnMessage's return value.
    LResult (DeviceMainDlg::*handler)();
};

}  // namespace

// Dispatches a control notification in three stages. The tab bar comes first, whatever the code.
// Next is the frame's own table, whose handlers run only for clicks; other codes on those ids
// return 0. Last is the routing table, which hands the message to the owning page when the route
// takes every code or the code is a click. An id found nowhere, or a page that GetPage cannot
// give, returns 0.
LResult DeviceMainDlg::OnMessage(uint32_t id, uint32_t code, WParam wParam, LParam lParam)
{
    if (id == kIdTabBar) {
        EndInputCapture(true);  // a key field's capture ends with its page
        return OnTabSelected(static_cast<int>(wParam));
    }
    // The first match ends the search, and two ids may share a handler: kIdPairing and 248 both
    // reach OnPairingButton.
    static constexpr FrameClick kClicks[] = {
        {kIdDeviceList, &DeviceMainDlg::OnDeviceSelected},
        {kIdClose, &DeviceMainDlg::OnCloseButton},
        {kIdProfileButton, &DeviceMainDlg::OnProfileButton},
        {251, &DeviceMainDlg::OnRestoreDefaults},
        {169, &DeviceMainDlg::OnCharacterMap},
        {234, &DeviceMainDlg::OnMouseSettings},
        {88, &DeviceMainDlg::OnTextsShortcut},
        {kIdMinimise, &DeviceMainDlg::OnMinimiseButton},
        {kIdPairing, &DeviceMainDlg::OnPairingButton},
        {248, &DeviceMainDlg::OnPairingButton},
        {241, &DeviceMainDlg::OnMouseFirmwareButton},
        {245, &DeviceMainDlg::OnReceiverFirmwareButton},
        {kIdSettingsButton, &DeviceMainDlg::OnSettingsButton},
        // The unused 78 to 81: handled, nothing else.
        {78, &DeviceMainDlg::Handled},
        {79, &DeviceMainDlg::Handled},
        {80, &DeviceMainDlg::Handled},
        {81, &DeviceMainDlg::Handled},
    };
    for (const FrameClick& c : kClicks)
        if (c.id == id) return code == ui::kNotifyClick ? (this->*c.handler)() : 0;
    const Route* route = FindRoute(id);
    if (!route || (!route->everyCode && code != ui::kNotifyClick)) return 0;
    Page* page = GetPage(route->page);
    return page ? page->OnMessage(id, code, wParam, lParam) : 0;
}

// Only the item whose id is 1 changes anything: it hides the tab bar, selects kTabHome and hides
// the frame parts. Once tabs_ exists, every other index is only traced, and every case returns 1.
LResult DeviceMainDlg::OnTabSelected(int index)
{
    if (!tabs_) return 0;
    TraceF("km: tab %d", index);
    if (tabs_->GetItemID(index) == 1) {  // home
        tabs_->SetVisible(false);
        tabs_->SetSelectItem(kTabHome);
        ShowFrameParts(false);
    }
    return 1;
}

// A new type is stored in the manager, the user settings and rememberedType_, then its description
// is read and a read of the selected device is queued. Reselecting the current type only shows the
// device pages again.
LResult DeviceMainDlg::OnDeviceSelected()
{
    if (!list_) return 0;
    const int type = list_->GetSelectDevice();
    TraceF("km: dev_type 11: %d", type);
    if (type != currentDeviceType_) {
        TraceF("km: dev_type 22: %d", type);
        currentDeviceType_ = type;
        env_.manager->SetCurrentDeviceType(type);
        userSettings_.WriteDeviceType(type);
        rememberedType_ = type;
        ReadDeviceDescription();  // leaves the primary device type current again
        QueueTask(device::kTaskReadSelectedDevice);
    }
    ShowDevicePages();
    return 1;
}

LResult DeviceMainDlg::OnCloseButton()
{
    // Exit mode 1 leaves the program; any other value hides the window or minimises it.
    if (userSettings_.ReadSettingInt(resources::kSettingExitMode) == 1) {
        ExitProgram();
        return 1;
    }
    // Without a tray host a hidden window could not be found again: minimise instead.
    if (TrayAvailable())
        ShowWindow(SW_HIDE);
    else
        OnMinimize();
    return 1;
}

LResult DeviceMainDlg::OnMinimiseButton()
{
    OnMinimize();
    return 1;
}

LResult DeviceMainDlg::OnProfileButton()
{
    if (!MouseOnline()) {
        ShowMessage(Text(57), Text(576), kMessageInfo);
        return 1;
    }
    OpenProfilePopup();
    return 1;
}

// Needs an online mouse and the user's confirmation. The store restores the defaults of
// currentProfile_ first; only when that succeeds does the device task run under a wait dialog and
// every existing page refresh.
LResult DeviceMainDlg::OnRestoreDefaults()
{
    if (!MouseOnline()) {
        ShowMessage(Text(57), Text(576), kMessageInfo);
        return 1;
    }
    if (ShowMessage(Text(571), Text(570), kMessageQuestion) != kMessageConfirmed) return 1;
    const int profile = currentProfile_;
    if (!store_.RestoreDefaults(profile)) {
        TraceF("km: restoring the defaults of profile %d failed", profile);
        return 1;
    }
    RunWithWaitDialog(device::kTaskRestoreEverything);
    for (auto& page : pages_)
        if (page) page->Refresh();
    return 1;
}

LResult DeviceMainDlg::OnCharacterMap()
{
    return OnSystemTool(true);
}

LResult DeviceMainDlg::OnMouseSettings()
{
    return OnSystemTool(false);
}

// Starts the character map or the mouse settings tool through the shell. Without a shell, or when
// the start fails, a message with text 950 or 951 is shown instead; both paths return 1.
LResult DeviceMainDlg::OnSystemTool(bool characterMap)
{
    const SystemTool tool = characterMap ? SystemTool::CharacterMap : SystemTool::MouseSettings;
    if (env_.shell && env_.shell->StartSystemTool(tool)) return 1;
    ShowMessage(Text(characterMap ? 950 : 951), Text(576), kMessageInfo);
    return 1;
}

LResult DeviceMainDlg::OnMouseFirmwareButton()
{
    // Passes its own control id, while the receiver's handler passes 245. Without an upgrade host
    // the click does nothing.
    if (upgrade_) upgrade_->Service().Flow().OnFirmwareButton(241);
    return 1;
}

LResult DeviceMainDlg::OnReceiverFirmwareButton()
{
    if (upgrade_) upgrade_->Service().Flow().OnFirmwareButton(245);
    return 1;
}

LResult DeviceMainDlg::OnTextsShortcut()
{
    if (tabs_) tabs_->SetSelectItem(kTabTexts);
    return 1;
}

// ---------------------------------------------------------------- window messages

LResult DeviceMainDlg::OnWindowMessage(uint32_t message, WParam wParam, LParam lParam)
{
    // Cases that return 0 are fully handled here. Those that break also reach MDialog's handling,
    // as do other timers, other commands, WM_SHOWWINDOW, language changes and WM_DESTROY.
    switch (message) {
        // Runs the closures queued with uiQueue_.Post here, inside the window's message handling.
        case kMsgRunPosted:
            uiQueue_.RunAll();
            return 0;
        case WM_INPUT:
            return OnRawInput();
        case WM_SHOWWINDOW:
            if (!wParam) EndInputCapture();  // no capture for a hidden window
            break;
        case WM_TIMER:
            // The start timer acts once: it is killed before StartDevices runs, and StartDevices
            // itself ignores a second call.
            if (wParam == kStartTimer) {
                KillTimer(kStartTimer);
                StartDevices();
                return 0;
            }
            break;
        case kMsgActivate:
            RestoreFromTray();
            return 0;
        case MSG_TRAY_OR_PROGRESS:
            // wParam 0: a download's progress, which the window does not show.
            if (wParam == kTrayIconId)
                OnTrayNotify(lParam);
            else
                TraceF("km: download progress %d", static_cast<int>(lParam));
            return 0;
        case kMsgSoftwareHandedOver:
            // Upgrade messages that arrive after ExitProgram has begun are dropped.
            if (upgrade_ && !exiting_) upgrade_->OnSoftwareHandedOver();
            return 0;
        case MSG_UPGRADE_RESULT:
            if (upgrade_ && !exiting_)
                upgrade_->Service().Flow().OnUpgradeResult(static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        case kMsgTrayMenu:
            // The tray menu reports its choice in lParam; only the exit command acts.
            if (static_cast<WParam>(lParam) == kCommandExit) ExitProgram();
            return 0;
        case MSG_EXIT_REQUEST:
            // The program exits only when lParam carries kExitRequestMagic; other values are still
            // reported as handled.
            if (lParam == kExitRequestMagic) ExitProgram();
            return 0;
        case WM_CLOSE:
            // The window manager's close (or the end of the session) leaves the program.
            ExitProgram();
            return 0;
        case WM_COMMAND:
            if (wParam == kCommandExit) {
                ExitProgram();
                return 0;
            }
            if (wParam == kCommandSettings) {
                OnSettingsButton();
                return 0;
            }
            break;
        // The texts are reapplied, and the message still goes on to MDialog.
        case MSG_LANGUAGE_CHANGED:
            ApplyLanguageTexts();
            break;
        case MSG_PROFILE_RESULT:
            OnProfileResult(wParam, lParam);
            return 0;
        case MSG_MACRO_MENU_COMMAND:
            if (auto* macros = dynamic_cast<MacrosPage*>(GetPage(PageId::Macros)))
                macros->OnMenuCommand(static_cast<int>(lParam));
            return 0;
        // Capture stops and the queue closes, so no more posted closures run. The worker stops
        // before MDialog's handling goes on to the controls.
        case WM_DESTROY:
            StopCapture();
            // The worker calls the controls; it ends before they go.
            uiQueue_.Close();
            if (worker_) worker_->Stop();
            break;
        default:
            break;
    }
    return MDialog::OnWindowMessage(message, wParam, lParam);
}

// A left press or double click restores the window and a right-button release opens the menu;
// other tray mouse messages are ignored.
void DeviceMainDlg::OnTrayNotify(LParam mouseMessage)
{
    if (mouseMessage == kTrayLeftDown || mouseMessage == kTrayLeftDoubleClick)
        RestoreFromTray();
    else if (mouseMessage == kTrayRightUp)
        ShowTrayMenu();
}

// Does nothing once the window is gone or exiting has begun, so a late tray click cannot bring
// back a closing window.
void DeviceMainDlg::RestoreFromTray()
{
    if (!IsLive() || exiting_) return;
    ShowWindow(SW_SHOWNORMAL);
    BringToTop();
}

void DeviceMainDlg::ShowTrayMenu()
{
    // If Create fails, the menu is deleted here; otherwise it is left to delete itself.
    auto* menu = new ui::MenuWnd(this);  // deletes itself when closed
    if (!menu->Create(m_hWnd, Point{trayMenuX_, trayMenuY_}, kMsgTrayMenu, 160)) {
        delete menu;
        return;
    }
    menu->AddMenu(Text(12), static_cast<uint32_t>(kCommandExit));
    menu->ShowWindow(SW_SHOW);
}

// ---------------------------------------------------------------- start and exit

void DeviceMainDlg::StartDevices()
{
    // Runs once: devicesStarted_ blocks a second start and exiting_ blocks a start during exit. In
    // order, it starts hotplug watching, refreshes the devices, queues the initial read, and
    // starts the worker thread when env_ asks for one. Then come the tray icon, the minimised
    // fallback, the database notice and the heap trim.
    if (devicesStarted_ || exiting_) return;
    devicesStarted_ = true;
    TraceStartupStep("first paint done, devices starting");
    if (env_.hotplug) {
        // Each hotplug event is converted at once, then handed to uiQueue_, so the worker and the
        // pairing dialog are updated in the window's message handling. For the pairing dialog, any
        // change other than Arrival counts as a removal.
        env_.hotplug->Start([this](const HotplugEvent& e) {
            const device::DeviceChangeEvent change = device::ToDeviceChange(e);
            uiQueue_.Post([this, change] {
                if (worker_ && !exiting_)
                    worker_->UpdateUSBDevice(change.change, change.interfacePath, change.nodePath);
                if (pairDlg_ && change.change == device::DeviceChange::Arrival)
                    pairDlg_->OnDeviceArrival(change.interfacePath);
                else if (pairDlg_)
                    pairDlg_->OnDeviceRemoval(change.interfacePath);
            });
        });
    }
    worker_->RefreshDevices();
    QueueTask(device::kTaskInitialRead);
    if (env_.workerThread) worker_->StartWorker();
    if (env_.tray) {
        TrayItem item;
        item.id = "kestry-mouse";
        item.title = ui::Manager::GetDeviceName();
        item.tooltip = ui::Manager::GetDeviceName();
        item.iconPath = ui::Manager::GetSkinFolder() + "DeviceDriver.ico";
        item.menuText = Text(12);
        TrayHandlers handlers;
        const Hwnd window = m_hWnd;
        // Apart from the position that contextMenu stores, the tray callbacks only post messages
        // for OnWindowMessage. Activation arrives as a left press and the menu choice as the exit
        // command. Storing the position before posting lets ShowTrayMenu open the menu at the
        // click.
        handlers.activate = [window](int, int) {
            if (IWindowSystem* ws = ui::Manager::GetWindowSystem())
                ws->PostMessage(window, MSG_TRAY_OR_PROGRESS, kTrayIconId, kTrayLeftDown);
        };
        handlers.contextMenu = [this, window](int x, int y) {
            trayMenuX_ = x;
            trayMenuY_ = y;
            if (IWindowSystem* ws = ui::Manager::GetWindowSystem())
                ws->PostMessage(window, MSG_TRAY_OR_PROGRESS, kTrayIconId, kTrayRightUp);
        };
        handlers.menuChosen = [window] {
            if (IWindowSystem* ws = ui::Manager::GetWindowSystem())
                ws->PostMessage(window, WM_COMMAND, kCommandExit, 0);
        };
        env_.tray->Add(item, std::move(handlers));
    }
    // A hidden start with nowhere to click it back from shows the window minimised.
    if (startedHidden_ && !TrayAvailable() && !IsWindowVisible()) ShowWindow(SW_MINIMIZE);
    // What became of the database is told after the start, over the window.
    if (!databaseNotice_.empty())
        uiQueue_.Post([this] {
            if (exiting_) return;
            // std::exchange empties databaseNotice_ as it reads it, so the notice is shown at most
            // once. A closure that runs after exit has begun shows nothing.
            const std::string notice = std::exchange(databaseNotice_, {});
            TraceF("km: database notice: %s", notice.c_str());
            ShowMessage(notice, Text(576), kMessageInfo);
        });
    // What start-up decoded and parsed is freed: give the pages back to the system.
    malloc_trim(0);
}

bool DeviceMainDlg::TrayAvailable() const
{
    // True only when a tray exists, its icon is added and a host is present; a null env_.tray
    // gives false.
    return env_.tray && env_.tray->IsAdded() && env_.tray->HostPresent();
}

void DeviceMainDlg::ExitProgram()
{
    // Runs once: exiting_ is set first, so later calls and queued tasks are refused. Transient
    // windows close and the worker gets up to 2000 ms to finish queued settings. Then the worker,
    // hotplug watching, the tray icon and the store end before the window is destroyed.
    if (exiting_) return;
    exiting_ = true;  // QueueTask takes nothing from now on
    CloseTransientWindowsNow();
    if (worker_) {
        // Settings still queued reach the mouse, within a bound.
        const uint64_t until = env_.clock->NowMs() + 2000;
        while (worker_->Busy() && env_.clock->NowMs() < until) {
            // With its own thread, the worker drains its queue while this thread sleeps in 5 ms
            // steps; without one, its turns run here, one per loop.
            if (worker_->IsRunning())
                env_.clock->Sleep(5);
            else
                worker_->RunTurn();
        }
        worker_->Stop();
    }
    if (env_.hotplug) env_.hotplug->Stop();
    if (env_.tray) env_.tray->Remove();
    store_.Close();
    DestroyWindow();
}

}  // namespace kestry::app
