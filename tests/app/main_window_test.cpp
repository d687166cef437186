/*
 * Checks the frame and settings-page layout functions at full size and at scale 0.8, then drives
 * the real main window through the `MainWindowTest` fixture. The window tests cover device views
 * for cable and receiver, tabs, close and tray behaviour, the exit paths, language change,
 * restoring defaults, system tools, a damaged database, a second device type, button actions and
 * profile files. They act by calling `OnMessage` with control ids and notify codes, or by posting
 * messages, then `Pump` or `Settle`. Results are read from control visibility and titles, recorded
 * message boxes, shell calls and the hex reports from `TakeWire`.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/main_window/frame_layout.h"
#include "app/main_window/main_window_messages.h"
#include "app/pages/settings_page.h"
#include "device/task_codes.h"
#include "platform/input/fake_input.h"
#include "resources/language.h"
#include "store/config_store.h"
#include "tests/app/main_window_fixture.h"
#include "ui/controls/device_list.h"
#include "ui/controls/mtab_ctrl.h"
#include "ui/controls/mtext.h"

namespace kestry::apptest {
namespace {

using namespace platform;
using app::DeviceMainDlg;

// An unknown id counts as not visible rather than failing.
bool Visible(DeviceMainDlg& w, uint32_t id)
{
    ui::MControl* c = w.GetControl(id);
    return c && c->IsVisible();
}

std::string Title(DeviceMainDlg& w, uint32_t id)
{
    // Gives "(none)" when the id is missing or the control carries no title, so a comparison fails
    // instead of crashing.
    auto* c = dynamic_cast<ui::MControlFont*>(w.GetControl(id));
    return c ? c->GetTitle() : "(none)";
}

TEST(FrameLayoutTest, FullSizeWindowMatchesTheFixedRectangles)
{
    // A 1280×780 client is the size at which `scale` is exactly 1.
    const Rect client{0, 0, 1280, 780};
    const app::FrameLayout f = app::LayoutFrame(client, Size{120, 40});
    EXPECT_FLOAT_EQ(f.scale, 1.0f);
    EXPECT_EQ(f.noDevice, (Rect{390, 200, 890, 280}));
    EXPECT_EQ(f.close, (Rect{1230, 10, 1260, 40}));
    EXPECT_EQ(f.title, (Rect{510, 10, 770, 40}));
    EXPECT_EQ(f.logo, (Rect{30, 30, 150, 70}));

    const app::SettingsLayout s = app::LayoutSettingsPage(client);
    // The settings rows are 90 apart, starting at 125.
    const int tops[] = {125, 215, 305, 395, 485};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(s.rows[i].picture.top, tops[i]) << "row " << i;
    EXPECT_EQ(s.rows[0].picture, (Rect{255, 125, 655, 205}));
    // The label sits 15 right of and 22 below the row picture, 36 high.
    EXPECT_EQ(s.rows[0].label, (Rect{270, 147, 450, 183}));
    EXPECT_EQ(s.rows[0].control, (Rect{500, 147, 630, 183}));
    EXPECT_EQ(s.fontSize, 14);
}

TEST(FrameLayoutTest, SmallerWindowScalesTheNoDeviceMessageAndSettingsRows)
{
    const Rect client{0, 0, 1024, 624};  // scale 0.8
    const app::FrameLayout f = app::LayoutFrame(client, Size{1, 1});
    // Each edge is the full-size value times 0.8: 390→312, 200→160, 890→712, 280→224.
    EXPECT_EQ(f.noDevice, (Rect{312, 160, 712, 224}));
    const app::SettingsLayout s = app::LayoutSettingsPage(client);
    // The row pitch of 90 at scale 1 becomes 72 here.
    EXPECT_EQ(s.rows[1].picture.top, 75 + 40 + 72);
    // 14 × 0.8 = 11.2, expected as 11.
    EXPECT_EQ(s.fontSize, 11);
    EXPECT_EQ(app::MousePictureRect(client, Size{1, 300}), Rect{});
}

TEST_F(MainWindowTest, NoDeviceViewShowsTheMessageAtItsPlace)
{
    Open();
    EXPECT_TRUE(Visible(*window, app::kIdNoDeviceMessage));
    EXPECT_FALSE(Visible(*window, app::kIdDeviceList));
    EXPECT_FALSE(Visible(*window, app::kIdTabBar));
    // Matches what `LayoutFrame` gives for a 1280×780 client.
    EXPECT_EQ(window->GetControl(app::kIdNoDeviceMessage)->GetRect(), (Rect{390, 200, 890, 280}));
    EXPECT_EQ(Title(*window, app::kIdNoDeviceMessage), Text(56));
    Screenshot("no-device");
}

TEST_F(MainWindowTest, SettingsRowsSitAtTheirPlaces)
{
    Open();
    EXPECT_EQ(window->GetControl(app::kIdMouseFirmwareRow)->GetRect(), (Rect{255, 125, 655, 205}));
    EXPECT_EQ(window->GetControl(app::kIdMouseVersionLabel)->GetRect(), (Rect{270, 147, 450, 183}));
    EXPECT_EQ(window->GetControl(app::kIdMouseUpgrade)->GetRect(), (Rect{500, 147, 630, 183}));
    EXPECT_EQ(window->GetControl(app::kIdSleepRow)->GetRect().top, 395);
    EXPECT_EQ(window->GetControl(app::kIdRestoreRow)->GetRect().top, 485);
}

TEST_F(MainWindowTest, ViewsFollowTheCableAndTheReceiver)
{
    Setup("cable");
    Open();
    EXPECT_TRUE(Visible(*window, app::kIdDeviceList));
    EXPECT_FALSE(Visible(*window, app::kIdNoDeviceMessage));
    // `Settle` after each `Unplug` or `Replug` lets the worker handle the change before the views
    // are checked.
    EXPECT_TRUE(window->MouseOnline());
    Screenshot("device-list");

    bus->Unplug(0);  // announced through hot-plug: refresh after removal
    Settle();
    EXPECT_FALSE(Visible(*window, app::kIdDeviceList));
    EXPECT_TRUE(Visible(*window, app::kIdNoDeviceMessage));
    EXPECT_FALSE(window->MouseOnline());

    bus->Replug(0);
    Settle();
    EXPECT_TRUE(Visible(*window, app::kIdDeviceList));
    EXPECT_TRUE(window->MouseOnline());
}

TEST_F(MainWindowTest, ReceiverWithTheMouseSwitchedOffShowsTheNoDeviceView)
{
    Setup("receiver-off");
    Open();
    EXPECT_FALSE(Visible(*window, app::kIdDeviceList));
    EXPECT_TRUE(Visible(*window, app::kIdNoDeviceMessage));
    EXPECT_FALSE(window->MouseOnline());
}

TEST_F(MainWindowTest, PickingTheCurrentDeviceShowsTheKeysTabWithoutATask)
{
    Setup("cable");
    Open();
    // 102 is the type the window starts with for the cable mouse.
    ASSERT_EQ(window->CurrentDeviceTypeOfWindow(), 102);
    window->DeviceList()->SetSelectDevice(102);
    // Clicking the type that is already current queues no task and goes straight to the keys tab.
    window->OnMessage(app::kIdDeviceList, ui::kNotifyClick, 0, 0);
    EXPECT_EQ(window->Worker()->PendingTasks(), 0u);
    EXPECT_EQ(window->TabBar()->GetSelectItem(), app::kTabKeys);
    EXPECT_TRUE(Visible(*window, app::kIdTabBar));
    EXPECT_TRUE(Visible(*window, app::kIdBattery));
    EXPECT_TRUE(Visible(*window, app::kIdProfileButton));
    Pump();
    Screenshot("tab-keys");
    const char* names[] = {"tab-dpi", "tab-macros", "tab-texts", "tab-settings"};
    // Names are indexed by `i - kTabDpi`, so the four tab ids from `kTabDpi` to `kTabSettings`
    // must be consecutive.
    for (int i = app::kTabDpi; i <= app::kTabSettings; ++i) {
        window->TabBar()->SetSelectItem(i);
        Screenshot(names[i - app::kTabDpi]);
    }

    // The home tab hides the tab bar and the frame's device parts; the list is back.
    window->TabBar()->SetSelectItem(app::kTabHome);
    EXPECT_FALSE(Visible(*window, app::kIdTabBar));
    EXPECT_FALSE(Visible(*window, app::kIdBattery));
    EXPECT_FALSE(Visible(*window, app::kIdCaptionBar));
    EXPECT_TRUE(Visible(*window, app::kIdHome));
}

TEST_F(MainWindowTest, CloseHidesToTheTrayUnlessExitModeIsOne)
{
    Setup("cable");
    Open();
    // `Open` adds the tray icon when a host is present.
    ASSERT_TRUE(tray.added);
    // With no `exit_mode` written, closing only hides the window.
    window->OnMessage(app::kIdClose, ui::kNotifyClick, 0, 0);
    EXPECT_TRUE(window->IsLive());
    EXPECT_FALSE(window->IsWindowVisible());

    // A left click on the icon brings it back.
    tray.handlers.activate(10, 10);
    Pump();
    EXPECT_TRUE(window->IsWindowVisible());

    // With `exit_mode` "1", closing ends the window and removes the tray icon once.
    settings.Write("exit_mode", "1");
    window->OnMessage(app::kIdClose, ui::kNotifyClick, 0, 0);
    EXPECT_FALSE(window->IsLive());
    EXPECT_EQ(tray.removes, 1);
}

TEST_F(MainWindowTest, CloseWithoutATrayHostMinimises)
{
    // Without a tray host, closing minimises instead of hiding.
    tray.hostPresent = false;
    Open();
    window->OnMessage(app::kIdClose, ui::kNotifyClick, 0, 0);
    EXPECT_TRUE(window->IsLive());
    EXPECT_TRUE(window->IsIconic());
}

TEST_F(MainWindowTest, TrayMenuCommandLeavesThroughTheOrderlyExit)
{
    Setup("cable");
    Open();
    // A setting still queued when the user leaves reaches the mouse.
    window->Store().SetConfigValue(window->CurrentProfile(), "report_rate", "3");
    // Task 11 is left queued so the exit must drain it; the expected first report ends in 03, the
    // value just written.
    window->QueueTask(11);
    // Drains earlier reports so only those sent during the exit are checked.
    TakeWire();
    tray.handlers.menuChosen();
    Pump();
    EXPECT_FALSE(window->IsLive());
    const auto wire = TakeWire();
    ASSERT_FALSE(wire.empty());
    EXPECT_EQ(wire.front().rfind("06 13 02 00 00 02 03", 0), 0u) << wire.front();
    EXPECT_EQ(tray.removes, 1);
    EXPECT_FALSE(window->Store().IsOpen());
    window->QueueTask(11);  // nothing after the exit
    EXPECT_EQ(window->Worker()->PendingTasks(), 0u);
}

TEST_F(MainWindowTest, ExitRequestNeedsItsParameter)
{
    Open();
    // An lParam other than `kExitRequestMagic` is ignored and the window stays.
    window->PostMessageW(MSG_EXIT_REQUEST, 0, 1);
    Pump();
    EXPECT_TRUE(window->IsLive());
    window->PostMessageW(MSG_EXIT_REQUEST, 0, app::kExitRequestMagic);
    Pump();
    EXPECT_FALSE(window->IsLive());
}

TEST_F(MainWindowTest, LanguageChangeSetsTheFrameTextsAgain)
{
    Setup("cable");
    Open();
    // The Chinese file is read directly, so each expected text is independent of the window.
    const std::string chinese = BinFolder() + "language/2052.lan";
    resources::SetCurrentLanguage(resources::kLanguageChinese);
    window->PostMessageW(MSG_LANGUAGE_CHANGED, 0, 0);
    Pump();
    EXPECT_EQ(Title(*window, app::kIdTitle), resources::LookupLanguageText(chinese, 1));
    EXPECT_EQ(Title(*window, app::kIdBottomLine), resources::LookupLanguageText(chinese, 2));
    EXPECT_EQ(window->TabBar()->GetItemInfo(app::kTabDpi)->text, resources::LookupLanguageText(chinese, 73));
    EXPECT_EQ(window->TabBar()->GetItemInfo(app::kTabTexts)->text, resources::LookupLanguageText(chinese, 77));
    EXPECT_EQ(Title(*window, app::kIdVersionLine),
              resources::LookupLanguageText(chinese, 17) + ": v" + window->SoftwareVersion());
    EXPECT_EQ(window->GetControl(app::kIdNoDeviceMessage)->GetTooltip(), resources::LookupLanguageText(chinese, 56));
    EXPECT_EQ(tray.item.menuText, resources::LookupLanguageText(chinese, 12));
    const std::string& label = Title(*window, app::kIdMouseVersionLabel);
    // `rfind` at position 0 returning 0 is a prefix test.
    EXPECT_EQ(label.rfind(resources::LookupLanguageText(chinese, 551) + ": ", 0), 0u) << label;
    EXPECT_NE(label, resources::LookupLanguageText(chinese, 551) + ": ");  // the version read from the mouse
}

TEST_F(MainWindowTest, RestoreAllDefaultsNeedsTheMouseAndAConfirmation)
{
    Open();  // no device: offline
    const int profile = window->CurrentProfile();
    window->Store().SetConfigValue(profile, "report_rate", "0");
    window->OnMessage(app::kIdRestoreButton, ui::kNotifyClick, 0, 0);
    // Offline, the one box shown is text 57 with kind 0, and the store value stays unchanged.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, Text(57));
    EXPECT_EQ(asked[0].title, Text(576));
    EXPECT_EQ(asked[0].kind, 0);
    EXPECT_EQ(window->Store().GetConfigInt(profile, "report_rate"), 0);
}

// The worker's turns run from a window timer, so that they also run inside a modal loop.
class WorkerTurns : public ui::testing::TestWindow {
public:
    // Stays null until the test sets it, so earlier ticks run nothing.
    device::DeviceWorker* worker = nullptr;
    LResult OnWindowMessage(uint32_t m, WParam w, LParam l) override
    {
        // Every tick drains all queued turns before the default handling.
        if (m == WM_TIMER && worker)
            while (worker->Busy()) worker->RunTurn();
        return TestWindow::OnWindowMessage(m, w, l);
    }
};

TEST_F(MainWindowTest, RestoreAllDefaultsResetsTheStoreSendsTheResetAndClosesTheWaitDialog)
{
    Setup("cable");
    Open();
    const int profile = window->CurrentProfile();
    window->Store().SetConfigValue(profile, "report_rate", "0");
    WorkerTurns turns;
    // The timer keeps firing while `OnMessage` sits in the wait dialog's modal loop, which is how
    // the reset task gets run.
    CreateWindow(turns, Rect{0, 0, 10, 10});
    turns.worker = window->Worker();
    turns.SetTimer(1, 10);
    TakeWire();
    // 1 confirms the box.
    answers = {1};                                                     // confirmed
    window->OnMessage(app::kIdRestoreButton, ui::kNotifyClick, 0, 0);  // returns once the wait dialog closed
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, Text(571));
    EXPECT_EQ(asked[0].kind, 4);
    // Reset, then read back from the mouse, which restored its own defaults.
    EXPECT_NE(window->Store().GetConfigInt(profile, "report_rate"), 0);
    const auto wire = TakeWire();
    ASSERT_FALSE(wire.empty());
    // The first report sent after confirming begins "06 0F 01 00 00 FF".
    EXPECT_EQ(wire.front().rfind("06 0F 01 00 00 FF", 0), 0u) << wire.front();
    // No wait dialog window is left once `OnMessage` has returned.
    EXPECT_EQ(ws.FindWindow("MWindow", "WaitDlg"), kNoWindow);
}

TEST_F(MainWindowTest, RestoreCancelledChangesNothing)
{
    Setup("cable");
    Open();
    const int profile = window->CurrentProfile();
    window->Store().SetConfigValue(profile, "report_rate", "0");
    // 2 cancels: no store change and no task queued.
    answers = {2};
    window->OnMessage(app::kIdRestoreButton, ui::kNotifyClick, 0, 0);
    EXPECT_EQ(window->Store().GetConfigInt(profile, "report_rate"), 0);
    EXPECT_EQ(window->Worker()->PendingTasks(), 0u);
}

TEST_F(MainWindowTest, SystemToolsStartThroughTheShellOrSayWhyNot)
{
    Open();
    // Ids 169 and 234 launch "charmap" and "mouse" through the shell.
    window->OnMessage(169, ui::kNotifyClick, 0, 0);
    window->OnMessage(234, ui::kNotifyClick, 0, 0);
    ASSERT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(shell.calls[0].target, "charmap");
    EXPECT_EQ(shell.calls[1].target, "mouse");
    EXPECT_TRUE(asked.empty());
    // When the shell reports failure, text 950 is shown.
    shell.result = false;
    window->OnMessage(169, ui::kNotifyClick, 0, 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, Text(950));
}

TEST_F(MainWindowTest, ProfileButtonOfflineSaysSo)
{
    Open();
    window->OnMessage(app::kIdProfileButton, ui::kNotifyClick, 0, 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, Text(57));
}

TEST_F(MainWindowTest, ADamagedDatabaseIsKeptAsideAndTheUserIsToldOnceTheWindowShows)
{
    // The folder is cleared first so files from an earlier run cannot affect the result.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "km-main-window-db";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "km01_datav3.db").string();
    // 2048 bytes of 0x7F are not a usable database; the window renames the file to path +
    // ".damaged" (size still 2048) and opens a new one.
    std::ofstream(path, std::ios::binary) << std::string(2048, '\x7F');
    env.dbPath = path;
    Setup("cable");
    Open();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].message.find(path + ".damaged"), std::string::npos) << asked[0].message;
    EXPECT_EQ(asked[0].title, Text(576));
    EXPECT_EQ(std::filesystem::file_size(path + ".damaged"), 2048u);
    // The new database keeps what the user changes.
    EXPECT_TRUE(window->Store().IsOpen());
    EXPECT_TRUE(window->Store().SetConfigValue(1, "report_rate", "1"));
    // The window is dropped before the path is reopened on its own.
    window.reset();
    store::ConfigStore reopened;
    ASSERT_TRUE(reopened.OpenPath(path));
    EXPECT_EQ(reopened.GetConfigInt(1, "report_rate"), 1);

    // A database that cannot be opened at all is said so, and nothing is moved.
    reopened.Close();
    std::filesystem::remove_all(folder);
    // A directory in place of the file cannot be opened, and nothing is renamed in that case.
    std::filesystem::create_directories(path);
    asked.clear();
    Open();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message.rfind("The settings database " + path + " cannot be used: ", 0), 0u) << asked[0].message;
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
    std::filesystem::remove_all(folder);
}

TEST_F(MainWindowTest, UnknownIdsAndNonClicksChangeNothing)
{
    Open();
    // An unknown id, or a press instead of a click on a known one, returns 0 and shows no box.
    EXPECT_EQ(window->OnMessage(9999, ui::kNotifyClick, 0, 0), 0);
    EXPECT_EQ(window->OnMessage(app::kIdRestoreButton, ui::kNotifyPress, 0, 0), 0);
    EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace kestry::apptest

namespace kestry::apptest {
namespace {

// A second mouse of another type in config.xml: each pick of it reads that device (task 4),
// and since reading the description makes the primary type current again, so does the next pick.
TEST_F(MainWindowTest, PickingAnotherDeviceTypeQueuesItsReadOnEveryPick)
{
    // The config defines the cable mouse as 102 (pid 0101) and a receiver mouse as 101 (pid 0201).
    const std::string folder = ::testing::TempDir() + "km-two-mice/";
    std::filesystem::create_directories(folder);
    {
        std::ofstream config(folder + "config.xml");
        config << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><device>\n"
                  "<mouse name=\"Kestry Mouse\" device_type=\"102\" device_attr=\"km01\" image=\"km01.png\">"
                  "<mode value=\"0\" desc=\"cable\" vid=\"4B4D\" pid=\"0101\" hid_interface=\"PID_0101\"/></mouse>\n"
                  "<mouse name=\"Kestry Air\" device_type=\"101\" device_attr=\"km02\" image=\"km01.png\">"
                  "<mode value=\"1\" desc=\"receiver\" vid=\"4B4D\" pid=\"0201\" hid_interface=\"PID_0201\"/></mouse>\n"
                  "</device><software version=\"1.0.0\"/></config>\n";
    }
    env.programFolder = folder;
    Setup("cable");
    const size_t second = bus->AddDevice(sim::DeviceKind::Receiver, std::make_shared<sim::MouseFirmware>());
    // The product id 0x0201 matches the receiver mode of type 101.
    bus->WithDevice(second, [](sim::SimDevice& d) { d.productId = 0x0201; });
    Open();
    for (int pick = 0; pick < 2; ++pick) {
        window->DeviceList()->SetSelectDevice(101);
        ASSERT_EQ(window->DeviceList()->GetSelectDevice(), 101);
        window->OnMessage(app::kIdDeviceList, ui::kNotifyClick, 0, 0);
        // Each pick queues exactly one task and stores "101" under `DeviceType`, while the
        // window's current type stays 102.
        EXPECT_EQ(window->Worker()->PendingTasks(), 1u) << "pick " << pick;
        EXPECT_EQ(settings.Read("DeviceType").value_or(""), "101");
        EXPECT_EQ(window->CurrentDeviceTypeOfWindow(), 102);
        EXPECT_EQ(window->TabBar()->GetSelectItem(), app::kTabKeys);
        // Running the read leaves the worker idle before the next pick.
        Settle();
    }
}

}  // namespace
}  // namespace kestry::apptest

namespace kestry::apptest {
namespace {

// The button actions on the computer: a web page and a text button pressed on the simulated
// mouse reach the shell and the text output through the window's worker hooks.
TEST_F(MainWindowTest, ButtonPressesOnTheMouseRunTheirActionsOnTheComputer)
{
    // Captures typed text in memory instead of sending it to the system.
    platform::MemoryTextOutput typed;
    env.textOutput = &typed;
    Setup("cable");
    Open();
    store::ConfigStore& store = window->Store();
    const int page = store.AddKeyExtra("www.example.org", "", 10);
    store::TextRecord text;
    text.name = "Greeting";
    text.content = "Hello there";
    const int textId = store.AddText(text);
    // The values 3 and 4 in these records match the buttons pressed below, and they point at
    // `page` and `textId`.
    store::KeyAssignmentRecord web{0, window->CurrentProfile(), 0, 3, 3, "", 10, page, 0, 0, "www.example.org"};
    store::KeyAssignmentRecord type{0, window->CurrentProfile(), 0, 4, 4, "", 11, textId, 0, 0, "Greeting"};
    ASSERT_GT(store.SetKeyAssignment(web), 0);
    ASSERT_GT(store.SetKeyAssignment(type), 0);
    window->QueueTask(7);  // the mouse learns the buttons
    Settle();
    ASSERT_TRUE(bus->PressButton(0, 3));
    ASSERT_TRUE(bus->PressButton(0, 4));
    // `RunTurn` is called even when the worker is idle, since `Settle` only runs turns while it is
    // busy.
    for (int i = 0; i < 5; ++i) {
        window->Worker()->RunTurn();
        Settle();
    }
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].what, "url");
    EXPECT_EQ(shell.calls[0].target, "http://www.example.org");
    EXPECT_EQ(typed.typed, std::vector<std::string>{"Hello there"});
}

}  // namespace
}  // namespace kestry::apptest

namespace kestry::apptest {
namespace {

// The profile pop-up's export and import: the file dialog chooses, the file holds the profile,
// and an import puts it back into the current profile and sends it to the mouse.
TEST_F(MainWindowTest, ProfileFileExportAndImportThroughTheFileDialog)
{
    Setup("cable");
    Open();
    const int profile = window->CurrentProfile();
    store::ConfigStore& store = window->Store();
    ASSERT_TRUE(store.SetConfigValue(profile, "report_rate", "1"));
    const std::string path = ::testing::TempDir() + "km-profile-export.xml";
    // Removed first, so its existence afterwards shows that the export wrote it.
    std::filesystem::remove(path);
    fileDialog.Choose(path);
    // wParam 2 with lParam set to the profile exports; wParam 1 (below) imports into the current
    // profile.
    window->PostMessageW(MSG_PROFILE_RESULT, 2, profile);
    Pump();
    ASSERT_TRUE(std::filesystem::exists(path));

    // Changing the rate to 3 makes the import of 1 observable.
    ASSERT_TRUE(store.SetConfigValue(profile, "report_rate", "3"));
    fileDialog.Choose(path);
    window->PostMessageW(MSG_PROFILE_RESULT, 1, 0);
    Pump();
    EXPECT_EQ(store.GetConfigInt(profile, "report_rate"), 1);
    EXPECT_EQ(window->Worker()->PendingTasks(), 1u);  // task 5: the profile to the mouse
    TakeWire();
    Settle();
    bool sentRate = false;
    // The report ending in 01 carries the imported rate of 1.
    for (const std::string& report : TakeWire()) sentRate |= report.rfind("06 13 02 00 00 02 01", 0) == 0;
    EXPECT_TRUE(sentRate);

    // A file that is not a profile: the user is told, nothing changes.
    {
        std::ofstream other(path);
        // Not a profile: the rate stays at 1 and a box of kind 0 is shown.
        other << "<?xml version=\"1.0\"?><notaprofile/>";
    }
    fileDialog.Choose(path);
    window->PostMessageW(MSG_PROFILE_RESULT, 1, 0);
    Pump();
    EXPECT_EQ(store.GetConfigInt(profile, "report_rate"), 1);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().kind, 0);
}

}  // namespace
}  // namespace kestry::apptest
