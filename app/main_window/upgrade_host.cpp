/*
 * Joins the upgrade service to the main window. The constructor builds a curl-backed update
 * source, the self-update on top of it, and the service with this object as both task host and
 * flow host, then registers DownloadSoftware as the software download task. Worker-side calls
 * reach the window only by posted messages, while flow-side calls go through the window's message
 * box, device manager and worker. The software outcome crosses threads under outcomeMutex_:
 * DownloadSoftware stores it and then posts kMsgSoftwareHandedOver, and OnSoftwareHandedOver reads
 * it.
 */
#include "app/main_window/upgrade_host.h"

#include "app/dialogs/install_outcome.h"
#include "app/dialogs/message_box.h"
#include "app/dialogs/upgrade_dlg.h"
#include "app/main_window/device_main_dlg.h"
#include "app/main_window/main_window_messages.h"
#include "resources/language.h"
#include "ui/window/manager.h"

namespace kestry::app {

using namespace platform;

namespace {

upgrade::SelfUpdateConfig SoftwareConfig(const upgrade::UpgradeOptions& options)
{
    const upgrade::ServerLayout server{options.serverAddress, false};
    // The base URL is empty when the layout is not enabled; downloads go to a temp folder under
    // the user data folder.
    return {server.Enabled() ? server.SoftwareBaseUrl() : std::string(), options.userDataFolder + "temp/"};
}

}  // namespace

UpgradeHost::UpgradeHost(DeviceMainDlg& window, upgrade::UpgradeOptions options) : window_(window)
{
    platform::NetOptions net;
    net.caFile = options.caFile;
    softwareSource_ = std::make_unique<upgrade::NetUpdateSource>(platform::MakeCurlNet(net));
    // Built in member order because each object takes a reference to the one before; destruction
    // runs in reverse, so the service goes first and the source last.
    selfUpdate_ = std::make_unique<upgrade::SelfUpdate>(*softwareSource_, window_.Shell(), SoftwareConfig(options));
    service_ = std::make_unique<upgrade::UpgradeService>(*this, *this, std::move(options));
    service_->Tasks().SetSoftwareDownload([this] { DownloadSoftware(); });
}

UpgradeHost::~UpgradeHost()
{
    // Stops a running download before the members it uses are destroyed.
    selfUpdate_->Cancel();
}

void UpgradeHost::DownloadSoftware()
{
    // Progress arrives on the worker thread and is forwarded only as posted messages.
    const upgrade::InstallOutcome outcome = selfUpdate_->DownloadAndInstall(
        service_->State().Latest(upgrade::kKindSoftware), [this](int percent) { PostDownloadProgress(percent); });
    {
        std::lock_guard lock(outcomeMutex_);
        softwareOutcome_ = outcome;
    }
    // Posted after the outcome is stored, so the UI-side handler reads this run's outcome.
    window_.PostMessageW(kMsgSoftwareHandedOver);
}

void UpgradeHost::OnSoftwareHandedOver()
{
    upgrade::InstallOutcome outcome;
    {
        std::lock_guard lock(outcomeMutex_);
        outcome = softwareOutcome_;
    }
    const bool leave = TellInstallOutcome(
        outcome,
        [this](const std::string& message, const std::string& title, int kind) {
            // Going through the window's ShowMessage means pending upgrade results are handled
            // once the box closes.
            return window_.ShowMessage(message, title, kind);
        },
        [](int id) { return resources::LanguageString(id); });
    // The installer replaces this program: the orderly exit.
    if (leave) window_.PostMessageW(MSG_EXIT_REQUEST, 0, kExitRequestMagic);
}

std::string UpgradeHost::SoftwareVersion()
{
    return window_.SoftwareVersion();
}

std::string UpgradeHost::MouseVersionText()
{
    // Empty when there is no worker.
    return window_.Worker() ? window_.Worker()->Kept().mouseVersion : std::string();
}

std::string UpgradeHost::ReceiverVersionText()
{
    return window_.Worker() ? window_.Worker()->Kept().receiverVersion : std::string();
}

void UpgradeHost::PostUpgradeResult(int kind, int result)
{
    window_.PostMessageW(MSG_UPGRADE_RESULT, static_cast<WParam>(kind), static_cast<LParam>(result));
}

void UpgradeHost::PostDownloadProgress(int value)
{
    // wParam 0 tells it apart from the tray icon's callback (wParam = the icon's id).
    window_.PostMessageW(MSG_TRAY_OR_PROGRESS, 0, static_cast<LParam>(value));
}

void UpgradeHost::QueueTask(int taskCode)
{
    window_.QueueTask(taskCode);
}

int UpgradeHost::ShowMessageBox(const std::string& message, const std::string& title, int kind)
{
    return window_.ShowMessage(message, title, kind);
}

bool UpgradeHost::IsMessageBoxOpen()
{
    IWindowSystem* ws = ui::Manager::GetWindowSystem();
    // An open box is detected by looking for a window with the message box's title.
    return ws && ws->FindWindow("MWindow", kMessageBoxTitle) != kNoWindow;
}

upgrade::BurnReport UpgradeHost::RunUpgradeDialog(const std::string& commandLine)
{
    UpgradeDlg dialog(window_.Clock(),
                      service_->BurnContext(window_.Clock(), [](int id) { return resources::LanguageString(id); }));
    // Runs modally; the report is read after the dialog has ended.
    dialog.Run(window_.GetSafeHwnd(), commandLine);
    return dialog.Report();
}

std::string UpgradeHost::LanguageText(int id)
{
    return resources::LanguageString(id);
}

int UpgradeHost::CurrentDeviceMode()
{
    return window_.Manager().GetCurrentDevMode();
}

int UpgradeHost::CurrentDeviceType()
{
    return window_.Manager().GetCurrentDeviceType();
}

bool UpgradeHost::IsDevicePresent(int productId)
{
    // True when any device record has the product id.
    for (const device::DeviceSnapshot& d : window_.Manager().Records())
        if (d.productId == productId) return true;
    return false;
}

bool UpgradeHost::TaskListEmpty()
{
    // With no worker the task list counts as empty.
    return !window_.Worker() || window_.Worker()->PendingTasks() == 0;
}

void UpgradeHost::SetUpgrading(bool upgrading)
{
    if (window_.Worker()) window_.Worker()->SetUpgrading(upgrading);
}

}  // namespace kestry::app
