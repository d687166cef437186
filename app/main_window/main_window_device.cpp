// The main window as the device worker's window. These run on the worker
// thread: control setters are direct (the controls lock their data), the
// rest is handed to the UI thread.
#include "app/dialogs/message_box.h"
#include "app/dialogs/wait_dlg.h"
#include "app/main_window/device_main_dlg.h"
#include "app/main_window/upgrade_host.h"
#include "app/pages/dpi_page.h"
#include "app/pages/settings_page.h"
#include "device/key_function.h"
#include "platform/core/trace.h"
#include "platform/input/text_output.h"
#include "resources/language.h"
#include "store/profiles.h"
#include "ui/controls/battery_ctrl.h"
#include "ui/controls/device_list.h"
#include "ui/controls/device_state.h"

namespace kestry::app {

namespace {

// Where no X server takes typed keys: a text button types nothing.
class NoTextOutput : public platform::ITextOutput {
public:
    // Both calls fail: pasting reports CannotType, and the clipboard is never set.
    platform::PasteResult PasteText(const std::string&) override { return platform::PasteResult::CannotType; }
    bool SetClipboardText(const std::string&) override { return false; }
};

// "<label>: <version>" → "<version>"; empty when the label carries none.
std::string VersionOf(const std::string& label)
{
    // rfind takes the last ": ", so "Mouse: 1.2" gives "1.2", and a label without one gives "".
    const size_t colon = label.rfind(": ");
    return colon == std::string::npos ? std::string() : label.substr(colon + 2);
}

}  // namespace

void DeviceMainDlg::DeviceListClearStates()
{
    if (list_) list_->SetAllDeviceState(0);
}

void DeviceMainDlg::DeviceListSetState(int deviceType, int mode, int state)
{
    if (list_) list_->SetDeviceState(deviceType, mode, state);
}

void DeviceMainDlg::DeviceListSetVersion(int deviceType, int version)
{
    if (list_) list_->SetDeviceVersion(deviceType, version);
}

void DeviceMainDlg::DeviceListSetBattery(int deviceType, int chargeFlag, int batteryLevel)
{
    if (list_) list_->SetDeviceBattery(deviceType, chargeFlag, batteryLevel);
}

// Returns the type the list actually selected after the request, and stores it in
// currentDeviceType_. Without a list, the requested type comes back and nothing is stored.
int DeviceMainDlg::DeviceListSelect(int deviceType)
{
    if (!list_) return deviceType;
    list_->SetSelectDevice(deviceType);
    const int selected = list_->GetSelectDevice();
    currentDeviceType_ = selected;
    return selected;
}

void DeviceMainDlg::BatterySetInfo(int batteryLevel, int chargeFlag)
{
    if (battery_) battery_->SetBatteryInfo(batteryLevel, chargeFlag);
}

void DeviceMainDlg::DpiSelectLevel(int index)
{
    // The page is looked up when the closure runs; if it is not a DpiPage then, the level is
    // skipped.
    uiQueue_.Post([this, index] {
        if (auto* dpi = dynamic_cast<DpiPage*>(GetPage(PageId::Dpi))) dpi->SelectLevelFromDevice(index);
    });
}

void DeviceMainDlg::SetMouseVersionLabel(const std::string& label)
{
    // The version is cut from the label on the calling thread, so only the short string travels to
    // the UI thread.
    uiQueue_.Post([this, version = VersionOf(label)] {
        if (auto* settings = dynamic_cast<SettingsPage*>(GetPage(PageId::Settings))) settings->SetMouseVersion(version);
    });
}

void DeviceMainDlg::SetReceiverVersionLabel(const std::string& label)
{
    uiQueue_.Post([this, version = VersionOf(label)] {
        if (auto* settings = dynamic_cast<SettingsPage*>(GetPage(PageId::Settings)))
            settings->SetReceiverVersion(version);
    });
}

void DeviceMainDlg::SetStatusText(int textId)
{
    // statusText_ changes at once on this thread; the shown title changes only when the posted
    // closure runs.
    statusText_ = textId;
    uiQueue_.Post([this, textId] {
        if (status_) status_->SetTitle(Text(textId));
    });
}

void DeviceMainDlg::ShowNoDeviceView()
{
    uiQueue_.Post([this] { ShowNoDeviceViewNow(); });
}

void DeviceMainDlg::ShowDeviceListView()
{
    uiQueue_.Post([this] { ShowDeviceListViewNow(); });
}

void DeviceMainDlg::CloseTransientWindows()
{
    uiQueue_.Post([this] { CloseTransientWindowsNow(); });
}

void DeviceMainDlg::RefreshPages(unsigned pageMask)
{
    platform::TraceF("km: refresh pages 0x%x of profile %d", pageMask, currentProfile_.load());
    // Each bit of pageMask refreshes its pages, and the performance bit refreshes both the DPI and
    // performance pages. The profile button is updated whatever the mask, including 0.
    uiQueue_.Post([this, pageMask] {
        if (pageMask & device::kPageKeys) GetPage(PageId::Keys)->Refresh();
        if (pageMask & device::kPageMacros) GetPage(PageId::Macros)->Refresh();
        if (pageMask & device::kPagePerformance) {
            GetPage(PageId::Dpi)->Refresh();
            GetPage(PageId::Performance)->Refresh();
        }
        UpdateProfileButton();
    });
}

void DeviceMainDlg::CloseWaitDialog()
{
    uiQueue_.Post([this] {
        if (waitDlg_ && waitDlg_->IsLive()) waitDlg_->DoOK();
    });
}

void DeviceMainDlg::DownloadMacroArea()
{
    // The download runs here, on the calling thread. Only the notice about macros that did not fit
    // goes to the UI thread, and macroFitNotice_ decides from result.leftOut whether it is shown.
    const device::MacroDownloadResult result = device::DownloadMacroArea(*env_.manager, store_, *env_.clock);
    if (macroFitNotice_.ShouldTell(result.leftOut))
        uiQueue_.Post([this] { ShowMessage(Text(device::kTextMacrosDoNotFit), Text(576), kMessageInfo); });
}

void DeviceMainDlg::SendButtonAssignments()
{
    device::SendButtonAssignments(*env_.manager, store_, worker_->CurrentProfile());
}

void DeviceMainDlg::RunKeyFunction(int kind, int id)
{
    // One shared NoTextOutput serves every call when env_ has no text output.
    static NoTextOutput none;
    device::RunKeyFunction(kind, id, store_, *env_.shell, env_.textOutput ? *env_.textOutput : none);
}

void DeviceMainDlg::RunUpgradeTask(int taskCode)
{
    if (upgrade_) upgrade_->Service().Tasks().Run(taskCode);
}

int DeviceMainDlg::LoadCurrentProfile(int)
{
    // Only a positive profile number replaces currentProfile_. Whatever the result, it is
    // returned, and the profile button is refreshed on the UI thread.
    const int profile = store::CheckProfiles(store_, [](int id) { return resources::LanguageString(id); });
    if (profile > 0) currentProfile_ = profile;
    uiQueue_.Post([this] { UpdateProfileButton(); });
    return profile;
}

}  // namespace kestry::app
