#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "device/thread_basic.h"
#include "resources/user_settings.h"
#include "ui/window/mdialog.h"
#include "upgrade/self_update.h"

namespace kestry::platform {
class IAutorun;
class IClock;
class IShell;
class ISettingsStore;
}  // namespace kestry::platform
namespace kestry::ui {
class CCheckButton;
class CImageButton;
class CRadioButton;
class CTabCtrl1;
class CTextButton;
class MButton;
class MComboBox;
class MPanel;
class MText;
}  // namespace kestry::ui

namespace kestry::app {

// Control ids of the settings dialog.
enum SettingControlId : uint32_t {
    kSetCaption = 30,
    kSetClose = 31,
    kSetTitle = 32,
    kSetSections = 33,
    kSetSeparator = 34,
    kSetGeneralPage = 35,
    kSetUnusedPage1 = 36,
    kSetUnusedPage2 = 37,
    kSetAboutPage = 38,
    kSetLanguageLabel = 39,
    kSetLanguage = 40,
    kSetStartupLabel = 41,
    kSetStartAtLogin = 42,
    kSetStartMinimised = 43,
    kSetCornerDown = 44,
    kSetCornerAcross = 45,
    kSetCloseLabel = 46,
    kSetCloseToTray = 47,
    kSetCloseExits = 48,
    kSetThemeLabel = 49,
    kSetThemeDefault = 50,
    kSetVersionLabel = 51,
    kSetVersion = 52,
    kSetUpdate = 53,
    kSetLogo = 54,
    kSetLinkHome = 55,
    kSetLinkMessage = 56,
    kSetLinkQuestion = 57,
    kSetThanks = 58,
};

// Tasks of the dialog's worker.
enum SettingTask : int { kSetTaskCheck = 10, kSetTaskInstall = 11 };

// The window title of the settings dialog (with its leading blank).
inline constexpr char kSettingDlgTitle[] = " Setting Window";

// Everything the settings dialog works with; the main window fills it.
struct SettingDlgEnv {
    platform::ISettingsStore* settings = nullptr;
    platform::IAutorun* autorun = nullptr;  // null: the start-up boxes are off
    platform::IShell* shell = nullptr;
    platform::IClock* clock = nullptr;  // the worker's
    std::string programFolder;          // the start-up entry runs the program there (ends in '/')
    std::string softwareVersion;
    std::string softwareBaseUrl;  // the download server's software folder; empty: no update checks
    std::string tempFolder;       // where an update is unpacked
    std::string webSiteRoot;      // "https://host/"; empty: the links are off
    // A fresh transfer source for the dialog's update (null or returning null: no update checks).
    std::function<std::unique_ptr<upgrade::IUpdateSource>()> makeUpdateSource;
    // The message box; ShowMessageBox when empty.
    std::function<int(platform::Hwnd owner, const std::string& message, const std::string& title, int kind)> messageBox;
};

// The program's settings window (800 x 500): the General section with the
// language, start at login (and minimised), the close button's mode, the
// version and the update check; the About section with the web links.
// Every choice is stored at once. The update runs on the dialog's own
// worker, one check or download at a time; closing the dialog stops it.
class SettingDlg : public ui::MDialog, public device::CThreadBasic {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 500;
    // What the worker hands back to the UI thread (posted to the dialog).
    static constexpr uint32_t kMsgUpdateCheckResult = 0x721;                   // wParam 1, lParam 1 newer / 0 not
    static constexpr uint32_t kMsgUpdateEnded = platform::WM_USER + 0x340;     // a job ended without a result message
    static constexpr uint32_t kMsgUpdateProgress = platform::WM_USER + 0x341;  // lParam = percent

    explicit SettingDlg(SettingDlgEnv env);
    ~SettingDlg() override;

    // Creates the window owned by `owner`, centred on it, and runs it modally.
    uint32_t Run(platform::Hwnd owner);
    // Only creates and centres it; Run() is this and the modal loop.
    bool Open(platform::Hwnd owner);

    // ---- MDialog ----
    int OnInitDialog() override;
    void InitUI(const platform::Rect& client) override;
    platform::LResult OnMessage(uint32_t id, uint32_t code, platform::WParam wParam, platform::LParam lParam) override;
    platform::LResult OnWindowMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam) override;
    void OnDestroyMessage(platform::Hwnd hwnd) override;

    // ---- For tests ----
    // Whether a check or download runs now (UI thread).
    bool UpdateRunning() const { return job_ != 0; }
    std::string LatestVersion() const { return update_ ? update_->Latest() : std::string(); }
    // How the last download ended.
    upgrade::InstallOutcome LastInstall() const;
    // A language text of the dialog: the run's language, else the language stored for the next start.
    static std::string Text(int id);

protected:
    void ThreadBody() override;

private:
    void CreatePageGeneral(ui::MPanel& page);
    void CreatePageAbout(ui::MPanel& page);
    void ReadInitialStates();
    void ApplyLanguageTexts();
    // The version field: "v<own>", after a language change "<Version>: v<own>"; with
    // " → v<newer>" while a check has found a newer one.
    void ShowVersion(bool withLabel);
    void ShowNewerVersion(const std::string& version);

    void OnLanguage();
    void OnStartAtLogin();
    void OnStartMinimised();
    void OnCloseMode();
    void OnUpdateButton();
    void OnLink(uint32_t id);

    // Starts the worker on a task; false while another runs or without a source.
    bool StartUpdateTask(int task);
    // The running job has reported: the worker is joined and the button is back.
    void EndUpdateJob();
    void ShowUpdateRunning(int percent);
    void OnCheckResult(platform::WParam wParam, platform::LParam lParam);
    void OnInstallEnded();
    void StopUpdate();
    int Box(const std::string& message, const std::string& title, int kind);

    SettingDlgEnv env_;
    resources::UserSettings settings_;
    std::unique_ptr<upgrade::IUpdateSource> source_;
    std::unique_ptr<upgrade::SelfUpdate> update_;
    std::mutex tasksMutex_;
    std::deque<int> tasks_;
    int job_ = 0;  // the task that runs now; 0 when idle (UI thread)
    mutable std::mutex outcomeMutex_;
    upgrade::InstallOutcome lastInstall_;
    platform::Hwnd owner_ = platform::kNoWindow;
    bool versionWithLabel_ = false;
    std::string newerVersion_;  // found by the last check; empty when none

    ui::CImageButton* close_ = nullptr;
    ui::MText* title_ = nullptr;
    ui::CTabCtrl1* sections_ = nullptr;
    ui::MText* languageLabel_ = nullptr;
    ui::MComboBox* language_ = nullptr;
    ui::MText* startupLabel_ = nullptr;
    ui::CCheckButton* startAtLogin_ = nullptr;
    ui::CCheckButton* startMinimised_ = nullptr;
    ui::MText* closeLabel_ = nullptr;
    ui::CRadioButton* closeToTray_ = nullptr;
    ui::CRadioButton* closeExits_ = nullptr;
    ui::MText* themeLabel_ = nullptr;
    ui::CRadioButton* themeDefault_ = nullptr;
    ui::MText* versionLabel_ = nullptr;
    ui::MText* version_ = nullptr;
    ui::MButton* updateButton_ = nullptr;
    ui::CTextButton* links_[3] = {};
    ui::MText* thanks_ = nullptr;
};

}  // namespace kestry::app
