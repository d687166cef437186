/*
 * Tests the settings dialog: start at login, what the close button does, the language choice, the
 * web links, the update check and install, and how the main window opens it. SettingDlgTest builds
 * an environment whose settings, autostart entry, shell, clock, message box and update source are
 * all fakes, then opens the dialog without a modal loop over the main window, so each test clicks
 * controls and pumps messages itself. The update check runs on a real thread, so PumpUntil polls
 * until the expected state shows. Tests that need the real modal loop post a Step message first;
 * the loop dispatches it, and it acts from inside.
 */
#include "app/dialogs/setting_dlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/dialogs/message_box.h"
#include "app/dialogs/web_site.h"
#include "app/main_window/main_window_messages.h"
#include "platform/gfx/painter.h"
#include "platform/settings/autorun.h"
#include "platform/settings/xdg_autorun.h"
#include "platform/window/keys.h"
#include "resources/language.h"
#include "sim/download_server.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/fake_update_source.h"
#include "tests/support/test_http.h"
#include "ui/controls/check_button.h"
#include "ui/controls/ctab_ctrl1.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/mcombo_box.h"
#include "ui/controls/mtab_ctrl.h"
#include "ui/controls/mtext.h"

namespace kestry::apptest {
namespace {

using namespace platform;
using app::SettingDlg;
using kestry::testing::DebBytes;
using kestry::testing::FakeUpdateSource;
using kestry::testing::ZipBytes;

// Every update URL starts here: the version file is this plus "version", and the package is this
// plus "//mouse-setup-<version>.zip", with the double slash the dialog is expected to request.
constexpr char kBase[] = "https://dl.example/software-upgrade/kestry/release/";
// Root of the web links; the links test expects the home page at this root and two pages below it.
constexpr char kSite[] = "https://www.kestry.example/";

// Reads a text from the 2052 language file directly, whatever the current language is, so
// expectations stay fixed while a test switches languages.
std::string Chinese(int id)
{
    return resources::LookupLanguageText(BinFolder() + "language/2052.lan", id);
}

// Runs a step inside the next modal loop: a window whose message runs it.
class Step : public ui::testing::TestWindow {
public:
    // Unlike ModalStep, the function is kept after it runs and runs again on every WM_USER + 1, so
    // a step can post itself again to poll.
    std::function<void()> fn;
    LResult OnWindowMessage(uint32_t m, WParam w, LParam l) override
    {
        if (m == WM_USER + 1 && fn) fn();
        return TestWindow::OnWindowMessage(m, w, l);
    }
};

// The settings dialog over the main window, with the fixture's settings,
// shell and message box, an autostart entry in memory and a download
// server in memory.
class SettingDlgTest : public MainWindowTest {
protected:
    // The dialog is destroyed first, while the window and fakes it points into still exist; the
    // language is process-wide and some tests change it, so English is put back for the next test.
    ~SettingDlgTest() override
    {
        dialog.reset();
        resources::SetCurrentLanguage(resources::kLanguageEnglish);
    }

    // Builds a fresh environment on each call; tests change single fields, such as an empty base
    // URL or site root, before opening.
    app::SettingDlgEnv DialogEnv()
    {
        app::SettingDlgEnv e;
        e.settings = &settings;
        e.autorun = &autorun;
        e.shell = &shell;
        e.clock = &deviceClock;
        e.programFolder = BinFolder();
        e.softwareVersion = "1.0.9";
        e.softwareBaseUrl = kBase;
        e.tempFolder = temp_.Path() + "temp/";
        e.webSiteRoot = kSite;
        // Each call wraps the test's current source in a new Forward, so the dialog owns the
        // wrapper while the test keeps the fake and can inspect its requests and hold or release
        // it.
        e.makeUpdateSource = [this]() -> std::unique_ptr<upgrade::IUpdateSource> {
            return std::make_unique<Forward>(*source);
        };
        // The fixture's message box records each question in `asked` and answers it from
        // `answers`.
        e.messageBox = env.messageBox;
        return e;
    }
    // The main window, then the dialog over it (not modal: the test drives it).
    void OpenDialog(app::SettingDlgEnv e)
    {
        // The main window opens only once, so reopening the dialog after a reset reuses the same
        // window.
        if (!window) Open();
        dialog = std::make_unique<SettingDlg>(std::move(e));
        ASSERT_TRUE(dialog->Open(window->GetSafeHwnd()));
        // Lets the dialog's first layout and paint run before a test reads or clicks its controls.
        Pump();
    }
    void OpenDialog() { OpenDialog(DialogEnv()); }

    template <typename T>
    T* Control(uint32_t id)
    {
        // Null when no control has this id or it is of another type; Title then reports "(none)".
        return dynamic_cast<T*>(dialog->GetControl(id));
    }
    std::string Title(uint32_t id)
    {
        auto* c = Control<ui::MControlFont>(id);
        return c ? c->GetTitle() : "(none)";
    }
    // Both expect the id to name a control of that type.
    bool Checked(uint32_t id) { return Control<ui::CCheckButton>(id)->GetCheck(); }
    bool Enabled(uint32_t id) { return Control<ui::MControl>(id)->IsEnabled(); }

    // The point is an offset from the dialog's outer top-left corner, turned into screen
    // coordinates from its window rect.
    void ClickAt(Point client)
    {
        const Rect w = ws.GetWindowRect(dialog->GetSafeHwnd());
        const Point p{w.left + client.x, w.top + client.y};
        // Without this, two clicks within 600 ms at one spot would count as a double click.
        clock.Advance(600);  // never a double click
        display.InjectMouseMove(p);
        display.InjectMouseDown(p);
        display.InjectMouseUp(p);
        Pump();
    }
    // Clicks the centre of the control's rect: a rect from (10, 20) to (110, 60) gives the point
    // (60, 40).
    void Click(uint32_t id)
    {
        ui::MControl* c = dialog->GetControl(id);
        ASSERT_NE(c, nullptr) << id;
        const Rect r = c->GetRect();
        ClickAt({r.left + r.Width() / 2, r.top + r.Height() / 2});
    }
    // Selects the entry that carries the language id, then sends the click notification the combo
    // would send, rather than clicking inside its pop-up list.
    void ChooseLanguage(int languageId)
    {
        auto* combo = Control<ui::MComboBox>(app::kSetLanguage);
        combo->SetCurSel(combo->FindData(languageId));
        dialog->OnMessage(app::kSetLanguage, ui::kNotifyClick, 0, 0);
    }
    // Pumps until `done` holds (the dialog's worker is a real thread).
    bool PumpUntil(const std::function<bool()>& done)
    {
        // At most 5000 rounds with a 1 ms sleep each, so at least about five seconds before giving
        // up.
        for (int i = 0; i < 5000; ++i) {
            Pump();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // The fake serves this text as the server's version file.
    void ServerVersion(const std::string& v) { source->files[std::string(kBase) + "version"] = v; }
    void ServerPackage(const std::string& v)
    {
        // A zip that holds one .deb named after the same version.
        source->files[std::string(kBase) + "//mouse-setup-" + v + ".zip"] =
            ZipBytes({{"mouse-setup-" + v + ".deb", DebBytes()}});
    }
    // The dialog alone as PNG, beside the other screens of the program's tests.
    void DialogScreenshot(const std::string& name)
    {
        Pump();
        const std::string dir = BinFolder() + "../tests/app-screens/";
        // Creates the screens folder if it does not exist yet.
        std::filesystem::create_directories(dir);
        const Surface& shown = display.Presented(dialog->GetSafeHwnd());
        ASSERT_FALSE(shown.Empty());
        Surface canvas(shown.Width(), shown.Height());
        {
            Painter p(canvas);
            // Fills the canvas with one opaque colour first, so transparent parts of the dialog
            // blend over a fixed background in every PNG.
            p.FillSolid(Rect{0, 0, shown.Width(), shown.Height()}, Color{0xFF202024});
            p.Blit(shown, Rect{0, 0, shown.Width(), shown.Height()}, {0, 0}, BlendMode::SourceOver);
        }
        canvas.WritePng(dir + name + ".png");
    }

    // The dialog owns its source: this one hands everything to the test's.
    struct Forward : upgrade::IUpdateSource {
        // Keeps only a reference; the fake it forwards to is a member that outlives the dialog,
        // which the destructor resets first.
        explicit Forward(IUpdateSource& to) : to(to) {}
        bool DownloadText(const std::string& url, std::string& text) override { return to.DownloadText(url, text); }
        bool DownloadToFile(const std::string& url, const std::string& path,
                            const std::function<void(int)>& progress) override
        {
            return to.DownloadToFile(url, path, progress);
        }
        bool ExtractZip(const std::string& zip, const std::string& folder) override
        {
            return to.ExtractZip(zip, folder);
        }
        void Cancel() override { to.Cancel(); }
        IUpdateSource& to;
    };

    MemoryAutorun autorun;
    FakeUpdateSource fakeSource;
    // Points at the member fake by default.
    FakeUpdateSource* source = &fakeSource;
    std::unique_ptr<SettingDlg> dialog;

private:
    // Holds the dialog's temp folder, which DialogEnv places below this path.
    kestry::testing::TempFolder temp_;
};

// ---------------------------------------------------------------- start at login

TEST_F(SettingDlgTest, StartAtLoginWritesTheEntryAndClearingItForgetsStartMinimised)
{
    OpenDialog();
    // With no entry, the minimise box starts disabled because it only applies to starting at
    // login.
    EXPECT_FALSE(Checked(app::kSetStartAtLogin));
    EXPECT_FALSE(Enabled(app::kSetStartMinimised));

    Click(app::kSetStartAtLogin);
    EXPECT_TRUE(autorun.enabled);
    // The entry starts the program from the program folder with the -autorun argument.
    EXPECT_EQ(autorun.command, (std::vector<std::string>{BinFolder() + "kestry-mouse", "-autorun"}));
    EXPECT_TRUE(Enabled(app::kSetStartMinimised));
    Click(app::kSetStartMinimised);
    EXPECT_EQ(settings.values["autorun_minimize"], "1");

    // Clearing the entry also unchecks and disables the minimise box and stores "0".
    Click(app::kSetStartAtLogin);
    EXPECT_FALSE(autorun.enabled);
    EXPECT_FALSE(Checked(app::kSetStartMinimised));
    EXPECT_FALSE(Enabled(app::kSetStartMinimised));
    EXPECT_EQ(settings.values["autorun_minimize"], "0");
    Click(app::kSetStartAtLogin);
    EXPECT_TRUE(Enabled(app::kSetStartMinimised));
    EXPECT_FALSE(Checked(app::kSetStartMinimised));

    // Space on the focused box stores its change as a click does.
    dialog->SetFocusControl(dialog->GetControl(app::kSetStartMinimised));
    display.InjectKey(VK_SPACE);
    Pump();
    EXPECT_TRUE(Checked(app::kSetStartMinimised));
    EXPECT_EQ(settings.values["autorun_minimize"], "1");

    // The next dialog reads the entry and the box back.
    dialog.reset();
    // The new dialog reads both boxes back from the autostart entry and the stored setting.
    OpenDialog();
    EXPECT_TRUE(Checked(app::kSetStartAtLogin));
    EXPECT_TRUE(Checked(app::kSetStartMinimised));
}

TEST_F(SettingDlgTest, AnEntryThatCannotBeWrittenLeavesTheBoxAsTheDesktopHasIt)
{
    // A failed write leaves the box as it was, so the minimise box stays disabled.
    autorun.failWrite = true;
    OpenDialog();
    Click(app::kSetStartAtLogin);
    EXPECT_FALSE(Checked(app::kSetStartAtLogin));
    EXPECT_FALSE(Enabled(app::kSetStartMinimised));

    autorun.failWrite = false;
    autorun.enabled = true;
    dialog.reset();
    OpenDialog();
    // Failing only after the dialog has opened lets it read the existing entry first.
    autorun.failWrite = true;
    Click(app::kSetStartAtLogin);  // cannot be removed: still starts at login
    EXPECT_TRUE(Checked(app::kSetStartAtLogin));
    EXPECT_TRUE(Enabled(app::kSetStartMinimised));
}

TEST_F(SettingDlgTest, TheAutostartEntryOnDiskStartsTheProgramHidden)
{
    kestry::testing::TempFolder config;
    // An autostart file on disk under a temporary folder, in place of the memory entry.
    XdgAutorun xdg(config.Path() + "autostart/kestry-mouse.desktop");
    app::SettingDlgEnv e = DialogEnv();
    e.autorun = &xdg;
    OpenDialog(e);
    Click(app::kSetStartAtLogin);
    const std::string entry = kestry::testing::ReadFile(xdg.Path());
    // The Exec line must match the quoting DesktopExecCommand produces for the same arguments.
    EXPECT_NE(entry.find("Exec=" + DesktopExecCommand({BinFolder() + "kestry-mouse", "-autorun"})), std::string::npos)
        << entry;
    Click(app::kSetStartAtLogin);
    // Unchecking removes the file.
    EXPECT_FALSE(std::filesystem::exists(xdg.Path()));
}

// ---------------------------------------------------------------- close button

TEST_F(SettingDlgTest, ExitModeIsStoredAndTheNextCloseEndsTheProgram)
{
    OpenDialog();
    // The close mode and the theme are separate radio groups, so choosing one leaves the other
    // checked.
    EXPECT_TRUE(Checked(app::kSetCloseToTray));  // nothing stored: hide to the tray
    EXPECT_TRUE(Checked(app::kSetThemeDefault));
    Click(app::kSetCloseExits);
    EXPECT_EQ(settings.values["exit_mode"], "1");
    EXPECT_FALSE(Checked(app::kSetCloseToTray));
    EXPECT_TRUE(Checked(app::kSetThemeDefault));  // a group of its own
    Click(app::kSetThemeDefault);
    EXPECT_EQ(settings.values["exit_mode"], "1");

    dialog.reset();
    OpenDialog();
    EXPECT_TRUE(Checked(app::kSetCloseExits));
    dialog.reset();
    // With "1" stored, the close button destroys the window, and the tray icon is removed exactly
    // once.
    window->OnMessage(app::kIdClose, ui::kNotifyClick, 0, 0);
    EXPECT_FALSE(window->IsLive());
    EXPECT_EQ(tray.removes, 1);
}

TEST_F(SettingDlgTest, HideToTheTrayIsStoredAsZero)
{
    // Starts from "ends the program" so that choosing the tray stores a change.
    settings.Write("exit_mode", "1");
    OpenDialog();
    Click(app::kSetCloseToTray);
    EXPECT_EQ(settings.values["exit_mode"], "0");
    dialog.reset();
    window->OnMessage(app::kIdClose, ui::kNotifyClick, 0, 0);
    EXPECT_TRUE(window->IsLive());
    // The window is hidden, not destroyed.
    EXPECT_FALSE(window->IsWindowVisible());
}

// ---------------------------------------------------------------- language

TEST_F(SettingDlgTest, EnglishChangesTheDialogAtOnceAndTheMainWindowOnItsMessage)
{
    resources::SetCurrentLanguage(resources::kLanguageChinese);
    OpenDialog();
    EXPECT_EQ(Title(app::kSetTitle), Chinese(650));
    EXPECT_EQ(Title(app::kSetVersion), "v1.0.9");
    // The combo's current data is the language id of the current language.
    EXPECT_EQ(Control<ui::MComboBox>(app::kSetLanguage)->GetCurData(), 2052);
    const std::string mainTitle = Chinese(1);
    ASSERT_EQ(dynamic_cast<ui::MControlFont*>(window->GetControl(app::kIdTitle))->GetTitle(), mainTitle);

    Click(app::kSetLanguage);
    EXPECT_TRUE(Control<ui::MComboBox>(app::kSetLanguage)->IsPopupOpen());
    // The dialog's texts change at once, and the choice is stored under LCID.
    ChooseLanguage(resources::kLanguageEnglish);
    EXPECT_EQ(resources::CurrentLanguage(), 1033);
    EXPECT_EQ(settings.values["LCID"], "1033");
    EXPECT_EQ(Title(app::kSetTitle), Text(650));
    EXPECT_EQ(Control<ui::CTabCtrl1>(app::kSetSections)->GetItemText(1), Text(655));
    EXPECT_EQ(Title(app::kSetStartAtLogin), Text(658));
    EXPECT_EQ(Title(app::kSetUpdate), Text(672));
    EXPECT_EQ(Title(app::kSetLinkQuestion), Text(687));
    EXPECT_EQ(Title(app::kSetThanks), Text(3));
    // English shows the version with its label text in front; Chinese shows the bare version.
    EXPECT_EQ(Title(app::kSetVersion), Text(671) + ": v1.0.9");
    // The main window still shows Chinese until it handles the message.
    EXPECT_EQ(dynamic_cast<ui::MControlFont*>(window->GetControl(app::kIdTitle))->GetTitle(), mainTitle);
    // The dialog posts the change to the main window, so its texts update only when this pump
    // delivers it.
    Pump();
    EXPECT_EQ(dynamic_cast<ui::MControlFont*>(window->GetControl(app::kIdTitle))->GetTitle(), Text(1));
    EXPECT_EQ(window->TabBar()->GetItemInfo(app::kTabDpi)->text, Text(73));
}

TEST_F(SettingDlgTest, ALanguageWithoutAFileShowsNoChoiceAndTheTextsOfTheFallback)
{
    // 1041 has no language file: the combo has no selection, and texts come from the 1033 file.
    resources::SetCurrentLanguage(1041);
    OpenDialog();
    EXPECT_EQ(Control<ui::MComboBox>(app::kSetLanguage)->GetCurSel(), -1);
    EXPECT_EQ(Title(app::kSetTitle), resources::LookupLanguageText(BinFolder() + "language/1033.lan", 650));
    EXPECT_FALSE(Title(app::kSetCloseExits).empty());
}

// ---------------------------------------------------------------- web links

TEST_F(SettingDlgTest, LinksOpenTheSitesPagesThroughTheShell)
{
    OpenDialog();
    Control<ui::CTabCtrl1>(app::kSetSections)->SetSelectItem(1);
    Pump();
    // Each link opens one page through the shell as a "url" call, in this order.
    for (uint32_t id : {app::kSetLinkHome, app::kSetLinkMessage, app::kSetLinkQuestion}) Click(id);
    ASSERT_EQ(shell.calls.size(), 3u);
    EXPECT_EQ(shell.calls[0].target, "https://www.kestry.example/");
    EXPECT_EQ(shell.calls[1].target, "https://www.kestry.example/message");
    EXPECT_EQ(shell.calls[2].target, "https://www.kestry.example/question");
    for (const auto& call : shell.calls) EXPECT_EQ(call.what, "url");

    // A build without a site: the links are off.
    dialog.reset();
    shell.calls.clear();
    app::SettingDlgEnv e = DialogEnv();
    // An empty root disables the links, and a click on them reaches the shell never.
    e.webSiteRoot = "";
    OpenDialog(e);
    Control<ui::CTabCtrl1>(app::kSetSections)->SetSelectItem(1);
    Pump();
    EXPECT_FALSE(Enabled(app::kSetLinkHome));
    Click(app::kSetLinkHome);
    EXPECT_TRUE(shell.calls.empty());
}

// WebSiteRoot accepts a bare host name with an optional port of digits and gives https, the host
// and a trailing slash; a scheme, a path, a space, a leading hyphen, an empty or non-numeric port,
// or a trailing newline all give an empty root.
TEST(WebSiteTest, OnlyAHostNameMakesTheSitesRoot)
{
    struct Case {
        const char* host;
        const char* root;
    } cases[] = {
        {"www.kestry.example", "https://www.kestry.example/"},
        {"kestry.example:8443", "https://kestry.example:8443/"},
        {"", ""},
        {"https://kestry.example", ""},
        {"kestry.example/path", ""},
        {"a b.example", ""},
        {"-kestry.example", ""},
        {"kestry.example:", ""},
        {"kestry.example:80a", ""},
        {"kestry.example\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(app::WebSiteRoot(c.host), c.root) << c.host;
}

// ---------------------------------------------------------------- update

TEST_F(SettingDlgTest, TheSameVersionOnTheServerSaysSo)
{
    ServerVersion("1.0.9");
    OpenDialog();
    Click(app::kSetUpdate);
    // The answer comes from the worker thread, so the test pumps until the message box has been
    // asked.
    ASSERT_TRUE(PumpUntil([&] { return !asked.empty(); }));
    EXPECT_EQ(asked[0].message, Text(580));
    EXPECT_EQ(asked[0].title, Text(581));
    EXPECT_EQ(asked[0].kind, app::kMessageInfo);
    EXPECT_EQ(Title(app::kSetVersionLabel), Text(671));
    EXPECT_EQ(Title(app::kSetVersion), "v1.0.9");
    EXPECT_FALSE(dialog->UpdateRunning());
}

TEST_F(SettingDlgTest, ANewerVersionIsShownAndOfferedAndWithoutItsPackageNothingHappens)
{
    ServerVersion("1.0.10");
    answers = {app::kMessageConfirmed};
    OpenDialog();
    Click(app::kSetUpdate);
    ASSERT_TRUE(PumpUntil([&] { return !asked.empty(); }));
    // The own version and the newer one side by side (a label of 90 pixels cannot hold both).
    EXPECT_EQ(Title(app::kSetVersion), "v1.0.9 → v1.0.10");
    EXPECT_EQ(Title(app::kSetVersionLabel), Text(671));
    EXPECT_EQ(asked[0].message, Text(582) + ":v1.0.10, " + Text(583));
    EXPECT_EQ(asked[0].title, Text(581));
    EXPECT_EQ(asked[0].kind, app::kMessageQuestion);

    // Confirmed, but the server has no package: nothing to see, the dialog stays.
    ASSERT_TRUE(PumpUntil([&] { return !dialog->UpdateRunning(); }));
    // After the confirmation, the last request is for the package of the newer version.
    EXPECT_EQ(source->Requests().back(), std::string(kBase) + "//mouse-setup-1.0.10.zip");
    // A failed download leaves the dialog and the window open and the update button usable again,
    // with no second message.
    EXPECT_EQ(dialog->LastInstall().result, upgrade::InstallResult::DownloadFailed);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(dialog->IsLive());
    EXPECT_TRUE(window->IsLive());
    EXPECT_EQ(Title(app::kSetUpdate), Text(672));
    EXPECT_TRUE(Enabled(app::kSetUpdate));
    ChooseLanguage(resources::kLanguageEnglish);
    EXPECT_EQ(Title(app::kSetVersion), Text(671) + ": v1.0.9 → v1.0.10");
    DialogScreenshot("settings-dialog-newer-version");
}

TEST_F(SettingDlgTest, WhileACheckRunsTheButtonShowsItAndASecondClickStartsNothing)
{
    ServerVersion("1.0.9");
    // With hold set, the fake blocks each request until Release; `waiting` counts the blocked
    // requests.
    source->hold = true;
    OpenDialog();
    Click(app::kSetUpdate);
    ASSERT_TRUE(PumpUntil([&] { return source->waiting == 1; }));
    EXPECT_TRUE(dialog->UpdateRunning());
    EXPECT_EQ(Title(app::kSetUpdate), Text(1020));
    EXPECT_FALSE(Enabled(app::kSetUpdate));
    Click(app::kSetUpdate);
    // A click notification sent directly, past the disabled button, must not start a second check
    // either.
    dialog->OnMessage(app::kSetUpdate, ui::kNotifyClick, 0, 0);  // also when the click reaches it anyway
    Pump();
    EXPECT_EQ(source->Requests().size(), 1u);

    source->Release();
    ASSERT_TRUE(PumpUntil([&] { return !dialog->UpdateRunning(); }));
    EXPECT_EQ(asked.size(), 1u);  // one check, one answer
    EXPECT_EQ(Title(app::kSetUpdate), Text(672));
}

TEST_F(SettingDlgTest, ClosingDuringACheckStopsTheTransferBeforeTheDialogGoes)
{
    ServerVersion("1.0.10");
    source->hold = true;
    OpenDialog();
    Click(app::kSetUpdate);
    ASSERT_TRUE(PumpUntil([&] { return source->waiting == 1; }));
    // Closing cancels the blocked transfer and joins the worker before the dialog goes, so no
    // answer is ever asked.
    Click(app::kSetClose);
    Pump();
    EXPECT_FALSE(dialog->IsLive());
    EXPECT_TRUE(source->cancelled);
    EXPECT_FALSE(dialog->IsRunning());  // joined
    EXPECT_EQ(source->waiting, 0);
    EXPECT_TRUE(asked.empty());
    // Pumping after the reset shows that nothing the worker posted is left to reach the destroyed
    // dialog.
    dialog.reset();  // nothing left to run into
    Pump();
    EXPECT_TRUE(window->IsLive());
}

TEST_F(SettingDlgTest, AStartedInstallerEndsTheProgramThroughItsOrderlyExit)
{
    ServerVersion("1.0.10");
    ServerPackage("1.0.10");
    answers = {app::kMessageConfirmed};
    OpenDialog();
    Click(app::kSetUpdate);
    // Once the installer starts, the program leaves through its orderly exit: the tray icon goes
    // once and the store is closed.
    ASSERT_TRUE(PumpUntil([&] { return !window->IsLive(); }));
    EXPECT_EQ(dialog->LastInstall().result, upgrade::InstallResult::Started);
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].what, "default-app");
    EXPECT_EQ(shell.calls[0].target, dialog->LastInstall().installerPath);
    EXPECT_FALSE(dialog->IsLive());
    EXPECT_EQ(tray.removes, 1);  // the orderly exit removed the icon
    EXPECT_FALSE(window->Store().IsOpen());
}

TEST_F(SettingDlgTest, WithoutAnInstallerTheUserLearnsWhereThePackageIsAndTheProgramStays)
{
    struct Case {
        OpenResult shellAnswer;
        int reason;
    } cases[] = {{OpenResult::NoApplication, 1022}, {OpenResult::Failed, 1023}};
    for (const Case& c : cases) {
        // Each case builds its own source and moves it into the dialog; the factory can hand it
        // over only once.
        auto owned = std::make_unique<FakeUpdateSource>();
        FakeUpdateSource* fake = owned.get();
        fake->files[std::string(kBase) + "version"] = "1.0.10";
        fake->files[std::string(kBase) + "//mouse-setup-1.0.10.zip"] =
            ZipBytes({{"mouse-setup-1.0.10.deb", DebBytes()}});
        app::SettingDlgEnv e = DialogEnv();
        e.makeUpdateSource = [&owned]() -> std::unique_ptr<upgrade::IUpdateSource> { return std::move(owned); };
        shell.defaultAppResult = c.shellAnswer;
        asked.clear();
        answers = {app::kMessageConfirmed};
        dialog.reset();
        OpenDialog(e);
        Click(app::kSetUpdate);
        ASSERT_TRUE(PumpUntil([&] { return asked.size() == 2; }));
        const std::string path = dialog->LastInstall().installerPath;
        // The folder named in the message is the installer's path up to its last slash.
        const std::string folder = path.substr(0, path.rfind('/'));
        // The message gives the shell's reason, the folder holding the package and the command
        // that installs it; the package file stays on disk.
        EXPECT_EQ(asked[1].message, Text(c.reason) + "\nThe update is in " + folder +
                                        ". To install it, run there:\nsudo apt install ./mouse-setup-1.0.10.deb");
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_TRUE(dialog->IsLive());
        EXPECT_TRUE(window->IsLive());
    }
}

TEST_F(SettingDlgTest, WithoutADownloadServerTheButtonSaysChecksAreOff)
{
    // With no base URL, the button only reports that checks are off and makes no request.
    app::SettingDlgEnv e = DialogEnv();
    e.softwareBaseUrl = "";
    OpenDialog(e);
    Click(app::kSetUpdate);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, Text(967));
    EXPECT_TRUE(source->Requests().empty());
}

// ---------------------------------------------------------------- the main window opens it

TEST_F(SettingDlgTest, TheSettingsButtonAndCommandOpenTheDialogModally)
{
    Open();
    // The step is posted before the click, so the dialog's modal loop dispatches it once the
    // dialog exists.
    Step step;
    CreateWindow(step, Rect{0, 0, 10, 10});
    for (bool command : {false, true}) {
        bool seen = false;
        step.fn = [&] {
            const Hwnd found = ws.FindWindow("MWindow", app::kSettingDlgTitle);
            ASSERT_NE(found, kNoWindow);
            seen = true;
            EXPECT_FALSE(window->IsWindowEnabled());  // modal over the main window
            const Rect d = ws.GetWindowRect(found), m = ws.GetWindowRect(window->GetSafeHwnd());
            EXPECT_EQ(d.Width(), 800);
            EXPECT_EQ(d.Height(), 500);
            // Centred horizontally: a main window 1200 wide puts the dialog 200 from its left
            // edge.
            EXPECT_EQ(d.left - m.left, (m.Width() - 800) / 2);  // centred on it
            // Closing the dialog ends its modal loop, so the call below returns and the main
            // window is enabled again.
            ws.PostMessage(found, WM_CLOSE, 1, 0);
        };
        step.PostMessageW(WM_USER + 1);
        if (command)
            window->SendMessageW(WM_COMMAND, app::kCommandSettings, 0);
        else
            window->OnMessage(app::kIdSettingsButton, ui::kNotifyClick, 0, 0);
        EXPECT_TRUE(seen) << command;
        EXPECT_TRUE(window->IsWindowEnabled());
    }
}

TEST_F(SettingDlgTest, AnExitRequestWhileTheDialogIsOpenEndsBoth)
{
    ServerVersion("1.0.10");
    source->hold = true;  // a check in flight as well
    // The main window builds its own dialog from this environment, so it gets the same held
    // source.
    env.downloadServer = "https://dl.example/";
    env.makeUpdateSource = DialogEnv().makeUpdateSource;
    Open();
    Step step;
    CreateWindow(step, Rect{0, 0, 10, 10});
    // Inside the dialog's modal loop: once it is open, a click on its update
    // button; once the check waits on the server, the exit request.
    int rounds = 0;
    bool clicked = false;
    // Polls from inside the dialog's loop: the first round that finds the dialog clicks its update
    // button, and a later round, once the check is blocked on the server, posts the exit request;
    // any other round posts the step again, at most 5000 times.
    step.fn = [&] {
        const Hwnd found = ws.FindWindow("MWindow", app::kSettingDlgTitle);
        if (found && !clicked) {
            const Rect d = ws.GetWindowRect(found);
            // A point inside the update button, at this offset from the dialog's top-left.
            const Point update{d.left + 605, d.top + 421};
            display.InjectMouseMove(update);
            display.InjectMouseDown(update);
            display.InjectMouseUp(update);
            clicked = true;
        } else if (clicked && source->waiting == 1) {
            // The exit request carries the magic value in lParam.
            ws.PostMessage(window->GetSafeHwnd(), MSG_EXIT_REQUEST, 0, app::kExitRequestMagic);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (++rounds < 5000) step.PostMessageW(WM_USER + 1);
    };
    step.PostMessageW(WM_USER + 1);
    // Through the paint manager, as a click on the caption's gear.
    const Rect m = ws.GetWindowRect(window->GetSafeHwnd());
    // A point on the caption's settings gear, at this offset from the window's top-left.
    const Point gear{m.left + 1183, m.top + 25};
    display.InjectMouseMove(gear);
    display.InjectMouseDown(gear);
    display.InjectMouseUp(gear);
    Pump();
    EXPECT_FALSE(window->IsLive());
    EXPECT_EQ(ws.FindWindow("MWindow", app::kSettingDlgTitle), kNoWindow);
    EXPECT_EQ(tray.removes, 1);
    // Only the version file was requested: the exit came before any answer.
    EXPECT_EQ(source->Requests(), std::vector<std::string>{std::string(kBase) + "version"});
    EXPECT_TRUE(source->cancelled);  // the check was stopped, its worker joined
    EXPECT_EQ(source->waiting, 0);
    EXPECT_TRUE(asked.empty());
}

// ---------------------------------------------------------------- the main window's own download task

TEST_F(SettingDlgTest, TheMainWindowsSoftwareTasksAskDownloadAndHandTheInstallerOn)
{
    // Once for a shell that finds no application, once for an installer that starts.
    for (OpenResult answer : {OpenResult::NoApplication, OpenResult::Started}) {
        sim::DownloadOffer offer;
        offer.softwareVersion = "1.0.10";
        std::unique_ptr<sim::SimDownloadServer> server = sim::SimDownloadServer::Start(offer);
        ASSERT_TRUE(server);
        server->SetFile("software-upgrade/kestry/release/mouse-setup-1.0.10.zip",
                        ZipBytes({{"mouse-setup-1.0.10.deb", DebBytes()}}));
        kestry::testing::TempFolder data;
        // A local simulated server, so the main window downloads over real HTTP.
        env.downloadServer = server->Address();
        env.userDataFolder = data.Path();
        shell.calls.clear();
        shell.defaultAppResult = answer;
        asked.clear();
        answers = {app::kMessageConfirmed};
        // Reopens the window so it picks up the new server address and data folder.
        window.reset();
        Open();
        const int removes = tray.removes;
        // Queues the window's own check; Settle runs its tasks while the test pumps.
        window->QueueTask(23);  // the window's own check: the program never queues it by itself
        ASSERT_TRUE(PumpUntil([&] {
            Settle();
            return answer == OpenResult::Started ? !window->IsLive() : asked.size() == 2;
        })) << static_cast<int>(answer);
        EXPECT_EQ(asked[0].message, Text(582) + ":v1.0.10, " + Text(583));
        ASSERT_EQ(shell.calls.size(), 1u);
        EXPECT_EQ(shell.calls[0].what, "default-app");
        // The window extracts the package into its data folder's temp subfolder and hands that
        // .deb to the shell.
        EXPECT_EQ(shell.calls[0].target, data.Path() + "temp/mouse-setup-1.0.10.deb");
        if (answer == OpenResult::Started) {
            EXPECT_EQ(asked.size(), 1u);
            EXPECT_EQ(tray.removes, removes + 1);  // the orderly exit
        } else {
            EXPECT_EQ(asked[1].message.rfind(Text(1022) + "\n", 0), 0u) << asked[1].message;
            EXPECT_TRUE(window->IsLive());
        }
    }
}

// ---------------------------------------------------------------- the look

TEST_F(SettingDlgTest, ScreenshotsOfBothSectionsInBothLanguages)
{
    // Both boxes checked, so the screenshots show the enabled state.
    autorun.enabled = true;
    settings.Write("autorun_minimize", "1");
    for (int language : {resources::kLanguageEnglish, resources::kLanguageChinese}) {
        resources::SetCurrentLanguage(language);
        dialog.reset();
        OpenDialog();
        const std::string suffix = language == resources::kLanguageEnglish ? "english" : "chinese";
        DialogScreenshot("settings-dialog-general-" + suffix);
        // A point on the second section's tab.
        ClickAt({101, 100 + 60 + 30});  // the second section
        EXPECT_EQ(Control<ui::CTabCtrl1>(app::kSetSections)->GetSelectItem(), 1);
        EXPECT_TRUE(dialog->GetControl(app::kSetAboutPage)->IsVisible());
        EXPECT_FALSE(dialog->GetControl(app::kSetGeneralPage)->IsVisible());
        DialogScreenshot("settings-dialog-about-" + suffix);
    }
}

TEST_F(SettingDlgTest, ScreenshotsOfARunningCheckAndOfTheMessageWithoutAnInstaller)
{
    ServerVersion("1.0.9");
    source->hold = true;
    OpenDialog();
    // English, so the version field shows its label in the screenshot.
    ChooseLanguage(resources::kLanguageEnglish);  // the version field with its label
    Click(app::kSetUpdate);
    ASSERT_TRUE(PumpUntil([&] { return source->waiting == 1; }));
    DialogScreenshot("settings-dialog-checking");
    source->Release();
    // Waits for the check to finish before the message box below, which needs no running check.
    ASSERT_TRUE(PumpUntil([&] { return !dialog->UpdateRunning(); }));

    // The real message box, as the user gets it without a software installer.
    Step step;
    CreateWindow(step, Rect{0, 0, 10, 10});
    // Runs inside the message box's own loop: takes the screenshot, then closes the box so the
    // call below returns.
    step.fn = [&] {
        Screenshot("settings-dialog-no-installer");
        if (Hwnd box = ws.FindWindow("MWindow", app::kMessageBoxTitle)) ws.PostMessage(box, WM_CLOSE, 1, 0);
    };
    step.PostMessageW(WM_USER + 1);
    const std::string message = Text(1022) + "\n" +
                                "The update is in ~/.local/share/Kestry Mouse Files/temp. To install it, run there:\n"
                                "sudo apt install ./mouse-setup-1.0.10.deb";
    // Ties the hard-coded English message to the language file: the text after the reason's line
    // break must begin with the same 17 characters as text 1024.
    ASSERT_EQ(message.substr(Text(1022).size() + 1, 17), Text(1024).substr(0, 17));
    // Blocks in the message box's modal loop until the step posted above closes it.
    app::ShowMessageBox(dialog->GetSafeHwnd(), message, Text(581), app::kMessageInfo);
}

}  // namespace
}  // namespace kestry::apptest
