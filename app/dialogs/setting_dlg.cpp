/*
 * Implements the settings dialog. A section list switches between a General page and an About
 * page. The General page holds language, start at login, close-button behaviour, theme, and
 * version with the update check. The About page holds the logo, three web links and the thanks
 * line. Each change is written to the settings store as it is made, and a language change
 * re-titles every control kept in a member pointer and tells the owner window. The update check
 * and download run on the CThreadBasic worker: StartUpdateTask queues one task and starts the
 * thread, ThreadBody runs it and posts back, and OnWindowMessage ends the job on the UI thread and
 * reacts.
 */
#include "app/dialogs/setting_dlg.h"

#include "app/dialogs/install_outcome.h"
#include "app/dialogs/message_box.h"
#include "app/dialogs/web_site.h"
#include "app/main_window/main_window_messages.h"
#include "platform/core/clock.h"
#include "platform/gfx/text_renderer.h"
#include "platform/settings/autorun.h"
#include "platform/shell/shell.h"
#include "resources/language.h"
#include "ui/controls/area.h"
#include "ui/controls/check_button.h"
#include "ui/controls/ctab_ctrl1.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/mcombo_box.h"
#include "ui/controls/mpanel.h"
#include "ui/controls/mpicture.h"
#include "ui/controls/mtext.h"
#include "ui/window/manager.h"

namespace kestry::app {

using namespace platform;

namespace {

constexpr Color kWhite{0xFFFFFFFF};
constexpr int kTextSize = 14;
constexpr int kTitleSize = 16;
constexpr uint32_t kWorkerPeriodMs = 100;

// Language texts of the dialog.
enum : int {
    kTextThanks = 3,
    kTextClose = 5,
    kTextLatestVersion = 580,
    kTextSoftwareUpdate = 581,
    kTextNewVersionFound = 582,
    kTextUpdateNow = 583,
    kTextTitle = 650,
    kTextGeneral = 651,
    kTextAbout = 655,
    kTextLanguage = 656,
    kTextStartup = 657,
    kTextStartAtLogin = 658,
    kTextStartMinimised = 659,
    kTextCloseButton = 660,
    kTextCloseToTray = 661,
    kTextCloseExits = 662,
    kTextTheme = 663,
    kTextThemeDefault = 665,
    kTextVersion = 671,
    kTextCheckForUpdates = 672,
    kTextLinkHome = 685,
    kTextLinkMessage = 686,
    kTextLinkQuestion = 687,
    kTextChecksOff = 967,
    kTextChecking = 1020,
    kTextDownloading = 1021,
};

// The languages offered: the name each has in itself, and its id.
struct LanguageChoice {
    const char* name;
    int id;
};
// Only these two languages appear in the combo box, and each item's data is its language id.
constexpr LanguageChoice kLanguages[] = {{"简体中文", resources::kLanguageChinese},
                                         {"English", resources::kLanguageEnglish}};

// These two parallel arrays are indexed by a link's offset from kSetLinkHome: 0 is home, 1 is
// message and 2 is question.
constexpr int kLinkTexts[3] = {kTextLinkHome, kTextLinkMessage, kTextLinkQuestion};
constexpr WebPage kLinkPages[3] = {WebPage::Home, WebPage::Message, WebPage::Question};

// Returns null when the control is missing or of another type, and every caller checks for that.
template <typename T>
T* As(ui::MControl* c)
{
    return dynamic_cast<T*>(c);
}

// A white single-line text in the dialog's font.
ui::MText* Label(ui::MText* t, int size, uint32_t hAlign)
{
    if (!t) return nullptr;
    t->SetFont(ui::Manager::GetFontName(), size, kFontRegular);
    t->SetTextColor(kWhite);
    t->SetAlignment(hAlign, ui::kAlignVCenter);
    return t;
}

// Styles a check or radio button with the given 8-frame image and white text in the dialog's font.
// A null control is passed through.
template <typename Check>
Check* Choice(Check* c, const char* image)
{
    if (!c) return nullptr;
    c->SetImage(image, 8);
    c->SetFont(ui::Manager::GetFontName(), kTextSize, kFontRegular);
    c->SetTextColor(kWhite);
    return c;
}

}  // namespace

SettingDlg::SettingDlg(SettingDlgEnv env)
    : CThreadBasic(env.clock ? *env.clock : platform::SystemClock()), env_(std::move(env)), settings_(*env_.settings)
{
}

SettingDlg::~SettingDlg()
{
    // The worker uses update_ and posts to the window, so it is stopped before the members go.
    StopUpdate();
}

bool SettingDlg::Open(Hwnd owner)
{
    owner_ = owner;
    if (!Create(owner, kSettingDlgTitle, WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                Rect{0, 0, kWidth, kHeight}))
        return false;
    CenterWindow();
    return true;
}

uint32_t SettingDlg::Run(Hwnd owner)
{
    if (!Open(owner)) return 0;
    // ShowModal returns when the dialog ends. The worker is then stopped, so no task outlives the
    // modal loop.
    const uint32_t result = ShowModal(SW_SHOW);
    StopUpdate();
    return result;
}

std::string SettingDlg::Text(int id)
{
    // Text is callable without an object, because the label helpers and the captureless lambda in
    // OnInstallEnded use it.
    const int language = resources::CurrentLanguage();
    if (resources::LanguageFileExists(language)) return resources::LanguageString(id);
    // A language without a file of its own: the texts of the one stored for the next start.
    return resources::LookupLanguageText(resources::LanguageFilePath(resources::LanguageToStore(language)), id);
}

// ---------------------------------------------------------------- creation

int SettingDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    m_pm.SetBackColor(ColorRef{0x050505}, ColorRef{0x004BFF});
    // At first the version is shown without its label. ApplyLanguageTexts later shows it with the
    // label.
    ShowVersion(false);
    return 1;
}

void SettingDlg::InitUI(const Rect& client)
{
    const int l = client.left, r = client.right, b = client.bottom;
    if (auto* caption = As<ui::MPicture>(CreateArea("MPicture", kSetCaption, Rect{1, 1, r - 1, 51}))) {
        caption->SetImage("img_caption.png", 1);
        caption->SetShowMode(3, 6);
    }
    close_ = As<ui::CImageButton>(CreateControl("CImageButton", kSetClose, Rect{r - 40, 10, r - 10, 40}));
    if (close_) {
        close_->SetImage("sysbtn_close.png", 4);
        close_->SetTooltip(Text(kTextClose));
    }
    // The title is 200 px wide and centred: it starts 100 px left of the middle of the client
    // width.
    const int x = (r - l) / 2 - 100;
    title_ = Label(As<ui::MText>(CreateArea("MText", kSetTitle, Rect{x, 10, x + 200, 40}, Text(kTextTitle))),
                   kTitleSize, ui::kAlignCenter);

    // One tab panel is made for each id from kSetGeneralPage to kSetAboutPage, all to the right of
    // the section list. The final argument is true only for the General page.
    ui::MPanel* pages[4] = {};
    for (uint32_t id = kSetGeneralPage; id <= kSetAboutPage; ++id)
        pages[id - kSetGeneralPage] =
            As<ui::MPanel>(CreateControl("MTabLayout", id, Rect{202, 50, r - 1, b - 1}, "", id == kSetGeneralPage));
    if (auto* line = As<ui::CRoundArea>(CreateArea("CRoundArea", kSetSeparator, Rect{201, 50, 202, b - 1})))
        line->SetColor(Color{0xFF828282});
    sections_ = As<ui::CTabCtrl1>(CreateControl("CTabCtrl1", kSetSections, Rect{1, 100, 201, b - 1}));
    if (sections_) {
        sections_->SetImage("img_setting_tab.png", 1);
        sections_->SetFont(ui::Manager::GetFontName(), kTitleSize, kFontRegular);
        sections_->SetTextColor(kWhite);
        // The two sections are tied to pages[0] and pages[3].
        sections_->AddItem(Text(kTextGeneral), 1, pages[0]);
        sections_->AddItem(Text(kTextAbout), 4, pages[3]);
        sections_->SetSelectItem(0);
    }
    if (pages[0]) CreatePageGeneral(*pages[0]);
    if (pages[3]) CreatePageAbout(*pages[3]);
    // This runs after the pages are built, so the boxes and radios it sets already exist.
    ReadInitialStates();
}

void SettingDlg::CreatePageGeneral(ui::MPanel& page)
{
    auto label = [&page](uint32_t id, const Rect& rect, int text) {
        return Label(As<ui::MText>(page.CreateArea("MText", id, rect, Text(text))), kTextSize, ui::kAlignLeft);
    };
    languageLabel_ = label(kSetLanguageLabel, Rect{230, 110, 320, 140}, kTextLanguage);
    language_ = As<ui::MComboBox>(page.CreateControl("MComboBox", kSetLanguage, Rect{330, 110, 590, 140}));
    if (language_) {
        language_->SetImage("img_combobox.png", 4);
        language_->SetFont(ui::Manager::GetFontName(), kTextSize, kFontRegular);
        language_->SetTextColor(kWhite);
        language_->SetTextRect(Rect{340, 110, 550, 140});
        for (const LanguageChoice& c : kLanguages) language_->AddItem(c.name, c.id);
        // Another language (a file the user added) leaves the list without a selection.
        language_->SelectData(resources::CurrentLanguage());
    }

    startupLabel_ = label(kSetStartupLabel, Rect{230, 170, 320, 200}, kTextStartup);
    startAtLogin_ = Choice(As<ui::CCheckButton>(page.CreateControl("CCheckButton", kSetStartAtLogin,
                                                                   Rect{330, 170, 590, 200}, Text(kTextStartAtLogin))),
                           "btn_checkbox.png");
    // ReadInitialStates and OnStartAtLogin enable this box only while start at login is on.
    startMinimised_ =
        Choice(As<ui::CCheckButton>(page.CreateControl("CCheckButton", kSetStartMinimised, Rect{360, 206, 680, 236},
                                                       Text(kTextStartMinimised), true, false)),
               "btn_checkbox.png");
    // The corner line from the first box down to the second.
    for (const auto& [id, rect] :
         {std::pair{kSetCornerDown, Rect{338, 201, 340, 221}}, std::pair{kSetCornerAcross, Rect{340, 221, 355, 223}}})
        if (auto* line = As<ui::CArea>(page.CreateArea("CArea", id, rect)))
            line->SetTransparent(50, 50, ColorRef{0x282828});

    closeLabel_ = label(kSetCloseLabel, Rect{230, 266, 320, 296}, kTextCloseButton);
    auto radio = [&page](uint32_t id, const Rect& rect, int text, const char* group) {
        auto* r =
            Choice(As<ui::CRadioButton>(page.CreateControl("CRadioButton", id, rect, Text(text))), "btn_radiobox.png");
        if (r) r->SetGroupName(group);
        return r;
    };
    // The two close radios share one group name. OnCloseMode reads only closeToTray_.
    closeToTray_ = radio(kSetCloseToTray, Rect{330, 266, 590, 296}, kTextCloseToTray, "IDC_SET_STC_EXITMODE");
    closeExits_ = radio(kSetCloseExits, Rect{330, 296, 590, 326}, kTextCloseExits, "IDC_SET_STC_EXITMODE");

    // One theme, always chosen.
    themeLabel_ = label(kSetThemeLabel, Rect{230, 356, 320, 386}, kTextTheme);
    // The theme radio has a group name different from the close radios, and it is checked here
    // once.
    themeDefault_ = radio(kSetThemeDefault, Rect{330, 356, 430, 386}, kTextThemeDefault, "IDC_STC_EXITMODE");
    if (themeDefault_) themeDefault_->SetCheck(true);

    versionLabel_ = label(kSetVersionLabel, Rect{230, 406, 320, 436}, kTextVersion);
    // Text id 0 is passed here; ShowVersion sets the real title from OnInitDialog on.
    version_ = label(kSetVersion, Rect{330, 406, 520, 436}, 0);
    updateButton_ = As<ui::MButton>(
        page.CreateControl("MButton", kSetUpdate, Rect{530, 406, 680, 436}, Text(kTextCheckForUpdates)));
    if (updateButton_) {
        updateButton_->SetImage("img_button.png", 4);
        updateButton_->SetFont(ui::Manager::GetFontName(), 14, kFontRegular);
        updateButton_->SetTextColor(kWhite);
    }
}

void SettingDlg::CreatePageAbout(ui::MPanel& page)
{
    // Everything centred on the page (right of the section list).
    const Rect& client = GetClientRectCached();
    // This is the middle of the page, which runs from x 202 to client.right - 1. With a right edge
    // of 900, that gives (202 + 899) / 2 = 550.
    const int cx = (202 + client.right - 1) / 2, b = client.bottom;
    if (auto* logo = As<ui::MPicture>(page.CreateArea("MPicture", kSetLogo, Rect{cx - 52, 210, cx + 53, 241})))
        logo->SetImage("logo\\logo.png", 1);
    for (int i = 0; i < 3; ++i) {
        // Three 120 px links whose left edges sit 140 px apart, at cx-200, cx-60 and cx+80.
        // Together they span cx-200 to cx+200.
        const int x = cx - 200 + 140 * i;
        auto* link = As<ui::CTextButton>(page.CreateControl("CTextButton", kSetLinkHome + static_cast<uint32_t>(i),
                                                            Rect{x, b - 120, x + 120, b - 90}, Text(kLinkTexts[i])));
        // The pointer is stored even when it is null, so ApplyLanguageTexts and OnDestroyMessage
        // can go over all three.
        links_[i] = link;
        if (!link) continue;
        link->SetFont(ui::Manager::GetFontName(), kTextSize, kFontRegular);
        link->SetAlignment(ui::kAlignCenter);
        // Without a web site in this build the links lead nowhere.
        link->SetEnabled(!WebPageUrl(env_.webSiteRoot, kLinkPages[i]).empty());
    }
    thanks_ = Label(As<ui::MText>(page.CreateArea("MText", kSetThanks, Rect{cx - 275, b - 60, cx + 275, b - 30},
                                                  Text(kTextThanks))),
                    kTextSize, ui::kAlignCenter);
}

void SettingDlg::ReadInitialStates()
{
    // Start minimised is enabled and read only when autorun is registered. Otherwise both boxes
    // keep the state they were created with.
    if (env_.autorun && env_.autorun->IsEnabled() && startAtLogin_) {
        startAtLogin_->SetCheck(true);
        if (startMinimised_) {
            startMinimised_->SetEnabled(true);
            // The stored value counts as on only when it is exactly 1.
            startMinimised_->SetCheck(settings_.ReadSettingInt(resources::kSettingAutorunMinimize) == 1);
        }
    }
    const bool exits = settings_.ReadSettingInt(resources::kSettingExitMode) == 1;
    // Exit mode 1 checks the exits radio, and any other value checks close to tray.
    if (ui::CRadioButton* chosen = exits ? closeExits_ : closeToTray_) chosen->SetCheck(true);
}

// ---------------------------------------------------------------- texts

void SettingDlg::ShowVersion(bool withLabel)
{
    // The form is remembered so that ShowNewerVersion keeps showing the version the same way.
    versionWithLabel_ = withLabel;
    if (!version_) return;
    std::string v = "v" + env_.softwareVersion;
    // Example: version "1.2.0" with a newer "1.3.0" shows "v1.2.0 → v1.3.0". When withLabel is
    // set, the label text and ": " come first.
    if (!newerVersion_.empty()) v += " → v" + newerVersion_;
    version_->SetTitle(withLabel ? Text(kTextVersion) + ": " + v : v);
}

void SettingDlg::ShowNewerVersion(const std::string& version)
{
    newerVersion_ = version;
    ShowVersion(versionWithLabel_);
}

void SettingDlg::ApplyLanguageTexts()
{
    // Null controls are skipped.
    auto set = [](ui::MControlFont* c, int id) {
        if (c) c->SetTitle(Text(id));
    };
    set(title_, kTextTitle);
    if (close_) close_->SetTooltip(Text(kTextClose));
    if (sections_) {
        sections_->SetItemText(0, Text(kTextGeneral));
        sections_->SetItemText(1, Text(kTextAbout));
    }
    set(languageLabel_, kTextLanguage);
    set(startupLabel_, kTextStartup);
    set(startAtLogin_, kTextStartAtLogin);
    set(startMinimised_, kTextStartMinimised);
    set(closeLabel_, kTextCloseButton);
    set(closeToTray_, kTextCloseToTray);
    set(closeExits_, kTextCloseExits);
    set(themeLabel_, kTextTheme);
    set(themeDefault_, kTextThemeDefault);
    set(versionLabel_, kTextVersion);
    // While a job runs, the button keeps its running text in the new language. That text has no
    // percentage until the next progress message arrives.
    if (job_)
        ShowUpdateRunning(-1);
    else
        set(updateButton_, kTextCheckForUpdates);
    for (int i = 0; i < 3; ++i) set(links_[i], kLinkTexts[i]);
    set(thanks_, kTextThanks);
    // From the first language change on, the version line carries its label.
    ShowVersion(true);
}

// ---------------------------------------------------------------- notifications

LResult SettingDlg::OnMessage(uint32_t id, uint32_t code, WParam, LParam)
{
    // Space on a focused box or radio button changes it as a click does (code 7).
    const bool choice =
        id == kSetStartAtLogin || id == kSetStartMinimised || id == kSetCloseToTray || id == kSetCloseExits;
    // Anything else returns 0. Every notification let through returns 1, including clicks on ids
    // that have no case below.
    if (code != ui::kNotifyClick && !(choice && code == ui::kNotifyKeyCheck)) return 0;
    switch (id) {
        case kSetClose:
            // The close button ends the dialog with OK.
            DoOK();
            break;
        case kSetLanguage:
            OnLanguage();
            break;
        case kSetStartAtLogin:
            OnStartAtLogin();
            break;
        case kSetStartMinimised:
            OnStartMinimised();
            break;
        case kSetCloseToTray:
        case kSetCloseExits:
            OnCloseMode();
            break;
        case kSetUpdate:
            OnUpdateButton();
            break;
        case kSetLinkHome:
        case kSetLinkMessage:
        case kSetLinkQuestion:
            OnLink(id);
            break;
        default:
            break;
    }
    return 1;
}

void SettingDlg::OnLanguage()
{
    // Without a selected item, nothing changes.
    if (!language_ || language_->GetCurSel() < 0) return;
    const int id = static_cast<int>(language_->GetCurData());
    // The language is switched for this process and stored. The dialog's texts are then redone
    // before the owner is told.
    resources::SetCurrentLanguage(id);
    settings_.WriteLanguageId(id);
    ApplyLanguageTexts();
    if (IWindowSystem* ws = ui::Manager::GetWindowSystem(); ws && owner_)
        ws->PostMessage(owner_, MSG_LANGUAGE_CHANGED, 0, 0);
}

void SettingDlg::OnStartAtLogin()
{
    if (!startAtLogin_) return;
    const bool on = startAtLogin_->GetCheck();
    if (startMinimised_) {
        // Turning start at login off also unchecks start minimised and disables it, while turning
        // it on enables it.
        if (!on) startMinimised_->SetCheck(false);
        startMinimised_->SetEnabled(on);
    }
    // Without an autorun object nothing is registered, so the check below sets the box back to
    // off.
    if (env_.autorun) resources::SetStartAtLogin(on, *env_.autorun, settings_, env_.programFolder);
    // The box shows what is registered, also when writing or removing the entry failed.
    const bool registered = env_.autorun && env_.autorun->IsEnabled();
    if (registered != on) {
        startAtLogin_->SetCheck(registered);
        if (startMinimised_) startMinimised_->SetEnabled(registered);
    }
}

void SettingDlg::OnStartMinimised()
{
    // The value is stored as the text "1" or "0", which ReadInitialStates reads back as an int.
    if (startMinimised_)
        settings_.WriteSettingText(resources::kSettingAutorunMinimize, startMinimised_->GetCheck() ? "1" : "0");
}

void SettingDlg::OnCloseMode()
{
    // A checked close-to-tray radio writes "0", and otherwise "1" is written, which is the value
    // ReadInitialStates treats as exit.
    if (closeToTray_) settings_.WriteSettingText(resources::kSettingExitMode, closeToTray_->GetCheck() ? "0" : "1");
}

void SettingDlg::OnLink(uint32_t id)
{
    // id is one of the three link ids, so the index is 0, 1 or 2.
    const std::string url = WebPageUrl(env_.webSiteRoot, kLinkPages[id - kSetLinkHome]);
    if (!url.empty() && env_.shell) env_.shell->OpenUrl(url);
}

int SettingDlg::Box(const std::string& message, const std::string& title, int kind)
{
    // When the environment provides a message box, it takes the place of the program's own.
    if (env_.messageBox) return env_.messageBox(m_hWnd, message, title, kind);
    return ShowMessageBox(m_hWnd, message, title, kind);
}

// ---------------------------------------------------------------- the update

void SettingDlg::OnUpdateButton()
{
    if (job_) return;  // one check or download at a time
    // The update object is made on first use, and only when a base URL, a shell and a source
    // factory are all present. If the factory returns null, nothing is made and the next click
    // tries again.
    if (!update_ && !env_.softwareBaseUrl.empty() && env_.shell && env_.makeUpdateSource) {
        source_ = env_.makeUpdateSource();
        if (source_)
            update_ = std::make_unique<upgrade::SelfUpdate>(
                *source_, *env_.shell, upgrade::SelfUpdateConfig{env_.softwareBaseUrl, env_.tempFolder});
    }
    if (!update_) {
        // Without an update object, the user is told that checks are off.
        Box(Text(kTextChecksOff), Text(kTextSoftwareUpdate), kMessageInfo);
        return;
    }
    StartUpdateTask(kSetTaskCheck);
}

bool SettingDlg::StartUpdateTask(int task)
{
    // No task starts while one is running, without an update object, or while IsLive is false.
    if (job_ || !update_ || !IsLive()) return false;
    Stop();  // joins the worker of the job before, which has ended
    {
        std::lock_guard lock(tasksMutex_);
        // The queue is replaced, so afterwards it holds only this task.
        tasks_.assign(1, task);
    }
    if (!Start(kWorkerPeriodMs, false)) return false;
    // job_ is set only once the thread has started. If starting fails, the button stays as it was.
    job_ = task;
    ShowUpdateRunning(-1);
    return true;
}

void SettingDlg::ShowUpdateRunning(int percent)
{
    if (!updateButton_) return;
    // Example: a download at 42 percent shows the downloading text followed by " 42%". A check
    // never shows a number.
    std::string text = Text(job_ == kSetTaskInstall ? kTextDownloading : kTextChecking);
    if (job_ == kSetTaskInstall && percent >= 0) text += " " + std::to_string(percent) + "%";
    updateButton_->SetTitle(text);
    updateButton_->SetEnabled(false);
}

void SettingDlg::EndUpdateJob()
{
    // job_ is cleared first, so later messages from this job no longer match it.
    job_ = 0;
    Stop();
    if (updateButton_) {
        updateButton_->SetTitle(Text(kTextCheckForUpdates));
        updateButton_->SetEnabled(true);
    }
}

void SettingDlg::StopUpdate()
{
    // Cancel comes before Stop, so a running check or download is asked to end before the worker
    // is stopped.
    if (update_) update_->Cancel();
    Stop();
    job_ = 0;
}

void SettingDlg::ThreadBody()
{
    int task = 0;
    {
        std::lock_guard lock(tasksMutex_);
        // Each turn takes at most one task. Later turns find the queue empty and return at once.
        if (tasks_.empty()) return;
        task = tasks_.front();
        tasks_.pop_front();
    }
    IWindowSystem* ws = ui::Manager::GetWindowSystem();
    // The handle is copied, so the posts address this window by its handle alone.
    const Hwnd self = m_hWnd;
    auto post = [ws, self](uint32_t message, WParam w, LParam l) {
        if (ws) ws->PostMessage(self, message, w, l);
    };
    if (task == kSetTaskCheck) {
        const upgrade::CheckResult result = update_->Check(env_.softwareVersion);
        if (result == upgrade::CheckResult::NotReceived)
            post(kMsgUpdateEnded, static_cast<WParam>(task), 0);  // nothing to say: the server said nothing
        else
            post(kMsgUpdateCheckResult, 1, result == upgrade::CheckResult::Newer ? 1 : 0);
        return;
    }
    if (task == kSetTaskInstall) {
        // Progress percentages are posted as they arrive. The outcome is kept under its mutex so
        // that LastInstall can read it on the UI thread.
        const upgrade::InstallOutcome outcome = update_->DownloadAndInstall(
            update_->Latest(), [&post](int percent) { post(kMsgUpdateProgress, 0, percent); });
        {
            std::lock_guard lock(outcomeMutex_);
            lastInstall_ = outcome;
        }
    }
    // An install ends here. A task id that matches neither case ends without doing any work.
    post(kMsgUpdateEnded, static_cast<WParam>(task), 0);
}

upgrade::InstallOutcome SettingDlg::LastInstall() const
{
    std::lock_guard lock(outcomeMutex_);
    return lastInstall_;
}

LResult SettingDlg::OnWindowMessage(uint32_t message, WParam wParam, LParam lParam)
{
    switch (message) {
        case kMsgUpdateCheckResult:
            // ThreadBody always posts 1 in wParam, and any other value is dropped.
            if (wParam != 1) return 1;
            // The check job ends before the reaction, so the button is back and a confirmed
            // install can start a new job.
            if (job_ == kSetTaskCheck) EndUpdateJob();
            OnCheckResult(wParam, lParam);
            return 1;
        case kMsgUpdateEnded:
            // A message for a job that is no longer current, because it was stopped or replaced,
            // is ignored.
            if (job_ != static_cast<int>(wParam)) return 1;
            EndUpdateJob();
            if (wParam == kSetTaskCheck) ShowNewerVersion("");  // the check received nothing
            if (wParam == kSetTaskInstall) OnInstallEnded();
            return 1;
        case kMsgUpdateProgress:
            // Progress that arrives after the job has ended is dropped.
            if (job_ == kSetTaskInstall) ShowUpdateRunning(static_cast<int>(lParam));
            return 1;
        case WM_DESTROY:
            // The worker posts to this window and uses the update: it ends first.
            StopUpdate();
            break;
        default:
            break;
    }
    return MDialog::OnWindowMessage(message, wParam, lParam);
}

void SettingDlg::OnCheckResult(WParam, LParam lParam)
{
    const std::string latest = LatestVersion();
    // Example: lParam 0, or lParam 1 with an empty latest version, clears the newer version and
    // shows the up-to-date message.
    if (lParam != 1 || latest.empty()) {
        ShowNewerVersion("");
        Box(Text(kTextLatestVersion), Text(kTextSoftwareUpdate), kMessageInfo);
        return;
    }
    ShowNewerVersion(latest);
    // "%s:v%s, %s"
    const std::string question = Text(kTextNewVersionFound) + ":v" + latest + ", " + Text(kTextUpdateNow);
    // The install starts only on confirm, and only if IsLive still holds once the modal box has
    // returned.
    if (Box(question, Text(kTextSoftwareUpdate), kMessageQuestion) == kMessageConfirmed && IsLive())
        StartUpdateTask(kSetTaskInstall);
}

void SettingDlg::OnInstallEnded()
{
    // The box is owned by this dialog through Box, and Text supplies the strings.
    const bool leave = TellInstallOutcome(
        LastInstall(),
        [this](const std::string& message, const std::string& title, int kind) { return Box(message, title, kind); },
        [](int id) { return Text(id); });
    if (!leave) return;
    // The installer replaces this program: leave through the main window's orderly exit.
    DoOK();
    if (IWindowSystem* ws = ui::Manager::GetWindowSystem(); ws && owner_)
        ws->PostMessage(owner_, MSG_EXIT_REQUEST, 0, kExitRequestMagic);
}

void SettingDlg::OnDestroyMessage(Hwnd hwnd)
{
    // Every control pointer is cleared when the window goes. Later calls such as
    // ApplyLanguageTexts or ShowUpdateRunning then find null and skip that control.
    close_ = nullptr;
    title_ = nullptr;
    sections_ = nullptr;
    languageLabel_ = startupLabel_ = closeLabel_ = themeLabel_ = versionLabel_ = version_ = thanks_ = nullptr;
    language_ = nullptr;
    startAtLogin_ = startMinimised_ = nullptr;
    closeToTray_ = closeExits_ = themeDefault_ = nullptr;
    updateButton_ = nullptr;
    for (auto*& link : links_) link = nullptr;
    MDialog::OnDestroyMessage(hwnd);
}

}  // namespace kestry::app
