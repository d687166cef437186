#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "app/main_window/main_window_env.h"
#include "app/main_window/ui_task_queue.h"
#include "app/pages/page.h"
#include "app/pages/page_host.h"
#include "device/device_window.h"
#include "device/device_worker.h"
#include "device/key_tasks.h"
#include "platform/capture/capture_session.h"
#include "resources/device_description.h"
#include "resources/device_file_reader.h"
#include "resources/user_settings.h"
#include "store/config_store.h"
#include "store/file_transfer.h"
#include "ui/window/mdialog.h"

namespace kestry::ui {
class BatteryCtrl;
class CDeviceList;
class CDeviceState;
class CIconButton;
class CImageButton;
class MButton;
class MPanel;
class MPicture;
class MTabCtrl;
class MText;
}  // namespace kestry::ui

namespace kestry::app {

class DonglePairDlg;
class ProfileDlg;
class UpgradeHost;
class WaitDlg;

// The program's title and the size of its main window.
inline constexpr int kMainWidth = 1280;
inline constexpr int kMainHeight = 780;

// Frame control ids of the main window.
enum MainControlId : uint32_t {
    kIdBackground = 30,
    kIdCaptionBar = 32,
    kIdBottomBar = 33,
    kIdLogo = 34,
    kIdTitle = 36,
    kIdVersionLine = 37,
    kIdBottomLine = 38,
    kIdClose = 39,
    kIdMinimise = 40,
    kIdSettingsButton = 42,
    kIdBattery = 44,
    kIdStatus = 45,
    kIdProfileButton = 46,
    kIdTabBackground = 47,
    kIdTabBar = 48,
    kIdHome = 49,
    kIdKeysPage = 50,
    kIdDpiPage = 51,
    kIdMacrosPage = 52,
    kIdLightingPage = 53,
    kIdTextsPage = 54,
    kIdSettingsPage = 55,
    kIdFramedArea = 56,
    kIdDeviceList = 57,
    kIdNoDevicePicture = 58,
    kIdNoDeviceMessage = 59,
    kIdPairing = 60,
};

// Tab indexes of the tab bar.
enum TabIndex : int { kTabHome = 0, kTabKeys = 1, kTabDpi = 2, kTabMacros = 3, kTabTexts = 4, kTabSettings = 5 };

// The program's one main window: the frame with its caption, tab bar, home
// view and pages; the owner of the device worker, which it serves as the
// worker's window. Worker calls that touch windows are handed to the UI
// thread; control setters run directly (the controls lock their data).
class DeviceMainDlg : public ui::MDialog, public device::IDeviceWindow, public IPageHost {
public:
    explicit DeviceMainDlg(MainWindowEnv env);
    ~DeviceMainDlg() override;

    // Creates the window (hidden), centred in the work area. False when it cannot be made.
    bool CreateMain(const std::string& title);

    // ---- MDialog ----
    int OnInitDialog() override;
    void InitUI(const ui::Rect& client) override;
    void UISize(const ui::Rect& client) override;
    ui::LResult OnMessage(uint32_t id, uint32_t code, ui::WParam wParam, ui::LParam lParam) override;
    ui::LResult OnWindowMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) override;
    void OnTimer(uint32_t) override {}

    // ---- Views (UI thread) ----
    void ShowNoDeviceViewNow();
    void ShowDeviceListViewNow();
    void ShowDevicePages();
    void CloseTransientWindowsNow();
    void ApplyLanguageTexts();

    // The window was started hidden (-autorun): without a tray host it is minimised instead.
    void SetStartedHidden(bool hidden) { startedHidden_ = hidden; }

    // The orderly exit: no new tasks, the queued ones sent (bounded), the
    // worker stopped, the tray icon removed, the store closed, the window gone.
    void ExitProgram();
    bool Exiting() const { return exiting_; }

    // Whether closing hides the window into the notification area.
    bool TrayAvailable() const;

    // The device worker's start (after the first paint): hot-plug, device
    // refresh, the initial read and the worker thread. Runs once.
    void StartDevices();

    // ---- For tests and tools ----
    device::DeviceWorker* Worker() { return worker_.get(); }
    device::HidDeviceManager& Manager() { return *env_.manager; }
    platform::IClock& Clock() { return *env_.clock; }
    UpgradeHost* Upgrade() { return upgrade_.get(); }
    ui::CDeviceList* DeviceList() { return list_; }
    ui::MTabCtrl* TabBar() { return tabs_; }
    Page* GetPage(PageId id) override { return pages_[static_cast<size_t>(id)].get(); }
    int CurrentDeviceTypeOfWindow() const { return currentDeviceType_; }
    const std::string& SoftwareVersion() const { return softwareVersion_; }
    // The buttons and picture of the current device's description file.
    const resources::DeviceLayout& DeviceLayout() const override { return deviceLayout_; }
    // Runs the work the worker handed to the UI thread.
    void RunPosted() { uiQueue_.RunAll(); }
    // The profile pop-up and the pairing dialog while they are open, else null.
    ProfileDlg* ProfilePopup() { return profilePopup_; }
    DonglePairDlg* PairingDialog() { return pairDlg_; }
    // How often a profile file import was asked for, and the profile of the last export asked for (0: none).
    int ProfileImportsAsked() const { return profileImportsAsked_; }
    int LastProfileExportAsked() const { return lastProfileExportAsked_; }

    // ---- IPageHost ----
    ui::MDialog& Dialog() override { return *this; }
    ui::MPanel* Container(uint32_t id) override;
    store::ConfigStore& Store() override { return store_; }
    int CurrentProfile() const override { return currentProfile_; }
    int CurrentDeviceType() const override { return currentDeviceType_; }
    bool MouseOnline() const override;
    int CurrentDevMode() const override { return env_.manager ? env_.manager->GetCurrentDevMode() : -1; }
    void QueueTask(int code, int selector = 0) override;
    std::string Text(int id) const override;
    int ShowMessage(const std::string& message, const std::string& title, int kind) override;
    void RunWithWaitDialog(int task, int selector = 0) override;
    platform::IShell& Shell() override { return *env_.shell; }
    store::FileTransferContext FileTransfer() override;
    platform::Color TextColour() const override { return textColour_; }
    const std::string& FontName1() const override { return fontName1_; }
    const std::string& FontName2() const override { return fontName2_; }
    float VerticalScale() const override { return vscale_; }
    platform::IFileDialog* FileDialog() override { return env_.fileDialog; }
    bool StartInputCapture(int mode) override;
    void StopInputCapture(int mode) override;

    // ---- Global input capture (main_window_input.cpp) ----
    int CaptureMode() const { return captureMode_; }
    int CapturedKey() const { return capturedKey_; }
    const std::string& CapturedKeyName() const { return capturedKeyName_; }

    // ---- IDeviceWindow (worker thread) ----
    void DeviceListClearStates() override;
    void DeviceListSetState(int deviceType, int mode, int state) override;
    void DeviceListSetVersion(int deviceType, int version) override;
    void DeviceListSetBattery(int deviceType, int chargeFlag, int batteryLevel) override;
    int DeviceListSelect(int deviceType) override;
    void BatterySetInfo(int batteryLevel, int chargeFlag) override;
    void DpiSelectLevel(int index) override;
    void SetMouseVersionLabel(const std::string& label) override;
    void SetReceiverVersionLabel(const std::string& label) override;
    void SetStatusText(int textId) override;
    void ShowNoDeviceView() override;
    void ShowDeviceListView() override;
    void CloseTransientWindows() override;
    void RefreshPages(unsigned pageMask) override;
    void CloseWaitDialog() override;
    std::string LanguageText(int id) override { return Text(id); }
    int RememberedDeviceType() override { return rememberedType_; }
    int LoadCurrentProfile(int deviceType) override;
    void RunUpgradeTask(int taskCode) override;
    void DownloadMacroArea() override;
    void SendButtonAssignments() override;
    void RunKeyFunction(int kind, int id) override;

private:
    void CreateFrame(const ui::Rect& client);
    void CreateTabs();
    void CreateHome();
    void BuildPages(const ui::Rect& client);
    // config.xml (device list, allow-list, version), the device file, the store and the worker.
    void ReadDescriptions();
    // The current device's description file; the primary device type becomes current.
    void ReadDeviceDescription();
    void ShowFrameParts(bool show);
    void UpdateProfileButton();

    // Frame notifications.
    ui::LResult OnTabSelected(int index);
    ui::LResult OnDeviceSelected();
    ui::LResult OnCloseButton();
    ui::LResult OnProfileButton();
    ui::LResult OnRestoreDefaults();
    ui::LResult OnSystemTool(bool characterMap);
    ui::LResult OnCharacterMap();
    ui::LResult OnMouseSettings();
    ui::LResult OnTextsShortcut();
    ui::LResult OnMouseFirmwareButton();
    ui::LResult OnReceiverFirmwareButton();
    ui::LResult OnMinimiseButton();
    ui::LResult OnPairingButton();
    ui::LResult OnSettingsButton();
    ui::LResult Handled() { return 1; }

    // The profile pop-up and what it asks for (MSG_PROFILE_RESULT).
    void OpenProfilePopup();
    void OnProfileResult(ui::WParam kind, ui::LParam profile);
    void SwitchProfile(int profile);
    // Profile files: import a file into the current profile; export a profile to a file.
    void ImportProfileFile();
    void ExportProfileFile(int profile);

    // Receiver pairing: the main worker steps aside while the dialog runs.
    void RunPairingDialog();

    // Window messages.
    ui::LResult OnRawInput();
    void StopCapture();
    // Ends the capture from the window's side (tab change, hidden window,
    // closed pop-ups, exit) and closes the field it fed; `keyFieldsOnly`
    // leaves a macro recording running.
    void EndInputCapture(bool keyFieldsOnly = false);
    void OnTrayNotify(ui::LParam mouseMessage);
    void ShowTrayMenu();
    void OnWindowReady();
    void RestoreFromTray();

    MainWindowEnv env_;
    resources::UserSettings userSettings_;
    store::ConfigStore store_;
    resources::DeviceConfig config_;
    resources::DeviceLayout deviceLayout_;
    std::unique_ptr<device::DeviceWorker> worker_;
    std::unique_ptr<UpgradeHost> upgrade_;
    // Questions and failures of file transfers go to the window's message box.
    class MessagePrompt : public store::IUserPrompt {
    public:
        explicit MessagePrompt(DeviceMainDlg& w) : w_(w) {}
        bool AskYesNo(platform::Hwnd, const std::string& title, const std::string& text) override;
        void Tell(platform::Hwnd, const std::string& title, const std::string& text) override;

    private:
        DeviceMainDlg& w_;
    };
    MessagePrompt prompt_{*this};
    device::MacroFitNotice macroFitNotice_;
    bool handlingPending_ = false;
    UiTaskQueue uiQueue_;
    std::array<std::unique_ptr<Page>, 6> pages_;

    // Shared state.
    std::atomic<int> currentProfile_{1};
    std::atomic<int> currentDeviceType_{0};
    std::atomic<int> rememberedType_{0};
    std::atomic<int> statusText_{device::kStatusNoDevice};
    std::string softwareVersion_;
    platform::Color textColour_{0xFFFFFFFF};
    std::string fontName1_ = "Segoe UI";
    std::string fontName2_ = "Segoe UI";
    float vscale_ = 1.0f;
    bool devicesStarted_ = false;
    std::string databaseNotice_;  // told once the window shows; empty: nothing to tell
    bool startedHidden_ = false;
    bool exiting_ = false;
    WaitDlg* waitDlg_ = nullptr;          // owned by the code that runs it modally
    ProfileDlg* profilePopup_ = nullptr;  // likewise
    DonglePairDlg* pairDlg_ = nullptr;    // likewise
    int profileImportsAsked_ = 0;
    int lastProfileExportAsked_ = 0;
    std::string mouseVersionLabel_, receiverVersionLabel_;
    int trayMenuX_ = 0, trayMenuY_ = 0;

    // Global input capture: the running session, what it feeds, and the last key taken.
    std::unique_ptr<platform::CaptureSession> capture_;
    int captureMode_ = kCaptureModeNone;
    int capturedKey_ = 0;
    std::string capturedKeyName_;

    // Frame controls (owned by the dialog).
    ui::MPicture* captionBar_ = nullptr;
    ui::MPicture* bottomBar_ = nullptr;
    ui::MPicture* tabBackground_ = nullptr;
    ui::MPicture* logo_ = nullptr;
    ui::MPicture* background_ = nullptr;
    ui::MText* title_ = nullptr;
    ui::MText* versionLine_ = nullptr;
    ui::MText* bottomLine_ = nullptr;
    ui::CImageButton* close_ = nullptr;
    ui::CImageButton* minimise_ = nullptr;
    ui::CImageButton* settingsButton_ = nullptr;
    ui::BatteryCtrl* battery_ = nullptr;
    ui::CDeviceState* status_ = nullptr;
    ui::CIconButton* profileButton_ = nullptr;
    ui::MTabCtrl* tabs_ = nullptr;
    std::array<ui::MPanel*, 8> containers_{};  // ids 49 to 56
    ui::CDeviceList* list_ = nullptr;
    ui::MPicture* noDevicePicture_ = nullptr;
    ui::MText* noDeviceMessage_ = nullptr;
    ui::MButton* pairing_ = nullptr;
};

}  // namespace kestry::app
