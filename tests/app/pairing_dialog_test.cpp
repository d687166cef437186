#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/dialogs/dongle_pair_dlg.h"
#include "app/pages/settings_page.h"
#include "device/task_codes.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/modal_step.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/mtext.h"

namespace kestry::apptest {
namespace {

using namespace platform;

constexpr char kStartPairing[] = "06 13 01 00 00 09";

int Count(const std::vector<std::string>& wire, const char* prefix)
{
    int n = 0;
    for (const std::string& r : wire) n += r.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// The main window over the simulated receiver; the pairing dialog's worker
// runs turn by turn on the test's thread, the fake device clock moving by the
// worker's period between turns.
class PairingTest : public MainWindowTest {
protected:
    void OpenWith(const std::string& setup, const std::function<void(sim::SimDevice&)>& prepare = {})
    {
        Setup(setup);
        if (prepare) bus->WithDevice(0, prepare);
        Open();
        CreateWindow(step, Rect{0, 0, 10, 10});
        TakeWire();
    }

    // Clicks `button` (60 or 248) with the confirmation answered 1 and runs
    // `inside` in the dialog's modal loop; returns when the dialog closed.
    void WithDialog(uint32_t button, const std::function<void(app::DonglePairDlg&)>& inside)
    {
        answers = {1};
        step.Next([&] {
            app::DonglePairDlg* dialog = window->PairingDialog();
            ASSERT_NE(dialog, nullptr);
            Pump();
            inside(*dialog);
        });
        window->OnMessage(button, ui::kNotifyClick, 0, 0);
        ASSERT_TRUE(step.Ran());
        EXPECT_EQ(window->PairingDialog(), nullptr);
    }

    // Runs pairing turns until the success button shows, at most `turns`; true when it did.
    bool TurnsUntilSuccess(app::DonglePairDlg& dialog, int turns)
    {
        for (int i = 0; i < turns; ++i) {
            dialog.Worker().RunTurn();
            Pump();
            if (dialog.SuccessShown()) return true;
            deviceClock.Advance(device::PairingWorker::kPeriodMs);
        }
        return false;
    }

    // Clicks a control of the dialog as the user does.
    void ClickIn(app::DonglePairDlg& dialog, uint32_t id)
    {
        const Rect r = dialog.GetControl(id)->GetRect();
        Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        dialog.ClientToScreen(p);
        display.InjectMouseMove(p);
        display.InjectClick(p, MouseButton::Left);
        Pump();
    }

    // Moves the UI clock to `ms` after `since` (paints move it on as well).
    void AdvanceTo(uint64_t since, uint64_t ms)
    {
        if (clock.NowMs() < since + ms) clock.Advance(since + ms - clock.NowMs());
        Pump();
    }

    // Closing takes a second: the dialog is still there just before it.
    void CloseWith(app::DonglePairDlg& dialog, uint32_t id)
    {
        const uint64_t clicked = clock.NowMs();
        ClickIn(dialog, id);
        EXPECT_TRUE(dialog.Closing());
        EXPECT_FALSE(dialog.Worker().IsRunning());
        AdvanceTo(clicked, app::DonglePairDlg::kClosingMs - 1);
        EXPECT_TRUE(dialog.IsLive());
        AdvanceTo(clicked, app::DonglePairDlg::kClosingMs + 100);
        EXPECT_FALSE(dialog.IsLive());
    }

    ModalStep step;
};

TEST_F(PairingTest, AnswerOtherThanConfirmOpensNothing)
{
    OpenWith("receiver-off");
    answers = {2};
    window->OnMessage(app::kIdPairing, ui::kNotifyClick, 0, 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, Text(700));
    EXPECT_EQ(asked[0].message, Text(723));
    EXPECT_EQ(asked[0].kind, 4);
    EXPECT_FALSE(window->Worker()->Paused());
    EXPECT_EQ(window->Worker()->PendingTasks(), 0u);
    EXPECT_TRUE(TakeWire().empty());
}

// The receiver without its mouse, from the settings page's row: the start
// command goes out once, the main worker runs nothing meanwhile, the success
// button comes with the connection event, and closing is followed by the
// refresh that finds the mouse connected through the receiver.
TEST_F(PairingTest, SettingsRowPairsTheMouseEndToEnd)
{
    OpenWith("receiver-off");
    ASSERT_FALSE(window->MouseOnline());
    WithDialog(app::kIdPairingButton, [&](app::DonglePairDlg& dialog) {
        std::string title;
        dialog.GetWindowTextW(title);
        EXPECT_EQ(title, "DonglePairDlg");
        EXPECT_EQ(dynamic_cast<ui::MText*>(dialog.GetControl(app::kIdPairTitle))->GetTitle(), Text(702));
        EXPECT_FALSE(dialog.SuccessShown());
        EXPECT_TRUE(window->Worker()->Paused());
        window->QueueTask(11);  // lost while the dialog is open
        EXPECT_EQ(window->Worker()->PendingTasks(), 0u);
        window->Worker()->RunTurn();
        EXPECT_TRUE(TakeWire().empty());
        Screenshot("pairing-dialog");

        EXPECT_TRUE(TurnsUntilSuccess(dialog, 10));
        EXPECT_EQ(Count(TakeWire(), kStartPairing), 1);
        EXPECT_EQ(dynamic_cast<ui::MButton*>(dialog.GetControl(app::kIdPairSuccess))->GetTitle(), Text(982));
        Screenshot("pairing-dialog-success");
        CloseWith(dialog, app::kIdPairSuccess);
    });
    EXPECT_FALSE(window->Worker()->Paused());
    EXPECT_EQ(window->Worker()->PendingTasks(), 1u);  // the refresh after a second
    Settle();
    EXPECT_TRUE(window->MouseOnline());
    EXPECT_TRUE(window->GetControl(app::kIdDeviceList)->IsVisible());
}

// A receiver already linked to its mouse: the link alone shows nothing; a
// receiver arriving (plugged in again) is checked and shows success.
TEST_F(PairingTest, LinkedReceiverShowsSuccessOnItsArrival)
{
    OpenWith("receiver");
    ASSERT_TRUE(window->MouseOnline());
    WithDialog(app::kIdPairing, [&](app::DonglePairDlg& dialog) {
        EXPECT_FALSE(TurnsUntilSuccess(dialog, 4));
        EXPECT_EQ(Count(TakeWire(), kStartPairing), 1);
        bus->Unplug(0);
        bus->Replug(0);
        Pump();  // the window hands the removal and the arrival to the dialog
        EXPECT_EQ(dialog.Worker().PendingTasks(), 2u);
        EXPECT_TRUE(TurnsUntilSuccess(dialog, 2));
        EXPECT_FALSE(dialog.HintShown());  // the receiver was back before anyone looked
        CloseWith(dialog, app::kIdPairClose);
    });
    EXPECT_EQ(window->Worker()->PendingTasks(), 1u);
}

// The receiver unplugged while the dialog is open: the dialog says so, and
// pairing starts again and succeeds once the receiver is plugged in again.
TEST_F(PairingTest, AnUnpluggedReceiverIsToldAndPairsWhenItIsBack)
{
    OpenWith("receiver-off", [](sim::SimDevice& d) { d.unplugOn = {0x06, 0x13, 0x01, 0x00, 0x00, 0x09}; });
    WithDialog(app::kIdPairing, [&](app::DonglePairDlg& dialog) {
        auto* hint = dynamic_cast<ui::MText*>(dialog.GetControl(app::kIdPairHint));
        dialog.Worker().RunTurn();  // the start command pulls the receiver
        Pump();                     // the window hands the removal to the dialog
        ASSERT_EQ(dialog.Worker().PendingTasks(), 1u);
        EXPECT_FALSE(TurnsUntilSuccess(dialog, 2));
        EXPECT_EQ(hint->GetTitle(), Text(app::kPairReceiverGoneText));
        Screenshot("pairing-dialog-receiver-gone");

        bus->Replug(0);
        Pump();
        EXPECT_TRUE(TurnsUntilSuccess(dialog, 10));
        EXPECT_EQ(hint->GetTitle(), "");
        EXPECT_EQ(Count(TakeWire(), kStartPairing), 2);
        CloseWith(dialog, app::kIdPairSuccess);
    });
    Settle();
    EXPECT_TRUE(window->MouseOnline());
}

// No time-out: a mouse that never pairs leaves the dialog open with a hint
// after a minute; the close button ends it and the main window looks again.
TEST_F(PairingTest, WithoutSuccessAHintFollowsAfterAMinuteAndCloseEndsIt)
{
    OpenWith("receiver-off", [](sim::SimDevice& d) { d.mouseReadyToPair = false; });
    const uint64_t opened = clock.NowMs();
    WithDialog(app::kIdPairing, [&](app::DonglePairDlg& dialog) {
        EXPECT_FALSE(TurnsUntilSuccess(dialog, 5));
        AdvanceTo(opened, app::DonglePairDlg::kHintAfterMs - 1);
        EXPECT_FALSE(dialog.HintShown());
        AdvanceTo(opened, app::DonglePairDlg::kHintAfterMs + 500);
        EXPECT_TRUE(dialog.HintShown());
        EXPECT_EQ(dynamic_cast<ui::MText*>(dialog.GetControl(app::kIdPairHint))->GetTitle(), Text(980));
        EXPECT_TRUE(dialog.IsLive());
        Screenshot("pairing-dialog-hint");
        CloseWith(dialog, app::kIdPairClose);
    });
    EXPECT_FALSE(window->Worker()->Paused());
    EXPECT_EQ(window->Worker()->PendingTasks(), 1u);
    Settle();
    EXPECT_FALSE(window->MouseOnline());
}

// With its own thread the worker is stopped and joined by the close click,
// before the dialog goes and before the main worker gets the device back.
TEST_F(PairingTest, ClosingJoinsTheThreadedWorkerFirst)
{
    OpenWith("receiver-off");
    device::DeviceWorker* main = window->Worker();
    app::DonglePairDlg dialog(
        *manager, SystemClock(), [&] { return main->WaitUntilPaused(); }, true);
    main->SetPaused(true);
    ASSERT_TRUE(dialog.CreateCentredOn(window->GetSafeHwnd()));
    dialog.ShowWindow(SW_SHOW);
    Pump();
    for (int i = 0; i < 500 && dialog.Worker().StartsSent() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(dialog.Worker().StartsSent(), 1);
    EXPECT_TRUE(dialog.Worker().IsRunning());
    ClickIn(dialog, app::kIdPairClose);
    EXPECT_TRUE(dialog.Closing());
    EXPECT_FALSE(dialog.Worker().IsRunning());
    main->SetPaused(false);
}

}  // namespace
}  // namespace kestry::apptest
