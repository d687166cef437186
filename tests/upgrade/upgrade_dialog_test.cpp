/*
 * Runs the firmware upgrade dialog against a scripted process launcher and checks its outcome,
 * status text, progress bar and window geometry. Each test gives the launcher a list of output
 * lines for the tool path and then either runs the dialog modally or opens it and pumps messages
 * while its worker reads the output. The last test drives the whole upgrade without the main
 * window: a simulated download server and bus, an UpgradeService whose task and flow hosts are one
 * WindowStandIn, and a hand-run loop that plays the worker by running each queued task and passing
 * each posted result to the flow. It sets a process-wide environment variable for the simulated
 * device and clears it before it ends.
 */
#include "app/dialogs/upgrade_dlg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <deque>
#include <thread>

#include "platform/core/paths.h"
#include "platform/process/fake_process.h"
#include "resources/language.h"
#include "sim/download_server.h"
#include "sim/sim_bus.h"
#include "tests/support/test_http.h"
#include "tests/ui/ui_fixture.h"
#include "ui/controls/mprogress.h"
#include "ui/controls/mtext.h"
#include "upgrade/upgrade_service.h"

namespace kestry::app {
namespace {

using platform::FakeLauncher;
using platform::Rect;
using upgrade::BurnOutcome;
using upgrade::BurnToolContext;

// Reads the text for an id from the language file in the test binary folder, so expected strings
// match that file rather than copies kept here.
std::string English(int id)
{
    return resources::LookupLanguageText(testing::BinFolder() + "language/1033.lan", id);
}

// Builds one progress line as the tool prints it: the full-bar prefix, the percent text, then a
// newline. The dialog takes its progress from this line, so Bar(" 40%") brings Progress() to 40.
std::string Bar(const char* percent)
{
    return std::string(upgrade::kBurnFullBar) + percent + "\n";
}

constexpr char kTool[] = "/km//FwFlash/FwFlash";
// Both the tool path and the -bin argument are quoted; the first test expects the launcher to
// receive three unquoted argv entries, so the dialog splits the line at spaces outside quotes.
constexpr char kCommand[] = "\"/km//FwFlash/FwFlash\" -dfu \"-bin:/t/m.fwimg\"";

class UpgradeDlgTest : public ui::testing::UiTest {
protected:
    // The burn context shares the fixture's launcher and clock, so scripts set on launcher are the
    // ones the dialog's tool runs; "/km/" is the folder that kTool and kCommand begin with.
    BurnToolContext Context() { return {launcher, clock, English, "/km/", {}}; }
    // Dispatches messages until the condition holds (the dialog's worker runs meanwhile).
    bool PumpUntil(const std::function<bool()>& done)
    {
        // At most 500 rounds of 10 ms, about five seconds, before giving up.
        for (int i = 0; i < 500 && !done(); ++i) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // One more pump after the loop handles messages posted by the worker's last step before
        // the condition is read a final time.
        Pump();
        return done();
    }

    FakeLauncher launcher;
};

TEST_F(UpgradeDlgTest, RunsTheToolAndEndsWithItsResult)
{
    // Four output lines: the 7% and 100% bars move the progress, and the last line is the one the
    // dialog counts as success.
    launcher.SetScript(kTool, {{"Found DFU\n", Bar("  7%"), Bar(" 100%"), "All images written successfully\n"}});
    UpgradeDlg dlg(clock, Context());
    EXPECT_EQ(dlg.Run(platform::kNoWindow, kCommand), ui::IDOK);
    EXPECT_EQ(dlg.Report().outcome, BurnOutcome::Succeeded);
    EXPECT_EQ(dlg.StatusText(), "Firmware upgrade process finished.");
    EXPECT_EQ(dlg.Progress(), 100);
    EXPECT_TRUE(dlg.ProgressVisible());
    ASSERT_EQ(launcher.Starts().size(), 1u);
    EXPECT_EQ(launcher.Starts()[0].argv, (std::vector<std::string>{kTool, "-dfu", "-bin:/t/m.fwimg"}));
}

TEST_F(UpgradeDlgTest, ToolThatCannotStartShowsTheErrorAndCloses)
{
    // No script is set for kTool, so the launch fails; the status then shows the error prefix
    // followed by the start error number.
    UpgradeDlg dlg(clock, Context());
    EXPECT_EQ(dlg.Run(platform::kNoWindow, kCommand), ui::IDOK);
    EXPECT_EQ(dlg.Report().outcome, BurnOutcome::NotStarted);
    EXPECT_EQ(dlg.StatusText(), std::string(upgrade::kBurnErrorPrefix) + " 2");
}

TEST_F(UpgradeDlgTest, PartWayTheStatusAndTheBarShow)
{
    FakeLauncher::Script held{{Bar(" 40%")}};
    // holdAtEnd keeps the process running after its output until Release, so the dialog can be
    // inspected with the bar at 40.
    held.holdAtEnd = true;
    launcher.SetScript(kTool, held);
    UpgradeDlg dlg(clock, Context());
    // Open returns once the dialog is shown, unlike Run, so the test pumps messages itself.
    ASSERT_TRUE(dlg.Open(platform::kNoWindow, kCommand));
    const platform::Hwnd hwnd = dlg.GetSafeHwnd();
    EXPECT_EQ(ws.GetText(hwnd), "UpgradeDlg");
    EXPECT_EQ(ws.FindWindow("MWindow", "UpgradeDlg"), hwnd);
    const Rect r = ws.GetWindowRect(hwnd);
    EXPECT_EQ(r.Width(), 600);
    EXPECT_EQ(r.Height(), 100);
    // The expected left edge assumes a 1920-wide work area: (1920 - 600) / 2 = 660.
    EXPECT_EQ(r.left, (1920 - 600) / 2);  // centred in the work area

    ASSERT_TRUE(PumpUntil([&] { return dlg.Progress() == 40; }));
    EXPECT_EQ(dlg.StatusText(), "Upgrading firmware, please wait…");
    auto* text = static_cast<ui::MText*>(dlg.GetControl(UpgradeDlg::kStatusTextId));
    auto* bar = static_cast<ui::MProgress*>(dlg.GetControl(UpgradeDlg::kProgressId));
    ASSERT_TRUE(text && bar);
    EXPECT_EQ(text->GetTitle(), "Upgrading firmware, please wait…");
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetProgress(), 40);
    // The bar spans 540 by 60 inside the 600 by 100 window, inset 30 at the sides and 20 at top
    // and bottom.
    EXPECT_EQ(bar->GetRect(), (Rect{30, 20, 570, 80}));
    // To look at: the dialog part-way, beside the test program.
    EXPECT_TRUE(display.WritePng(hwnd, platform::ProgramFolder() + "upgrade_dialog_partway.png"));

    // The process now ends with no success line, so the dialog closes itself and reports Failed
    // with the text for id 961.
    launcher.Release();
    ASSERT_TRUE(PumpUntil([&] { return !ws.IsWindow(hwnd); }));
    dlg.Stop();
    EXPECT_EQ(dlg.Report().outcome, BurnOutcome::Failed);  // the output ended without a success line
    EXPECT_EQ(dlg.StatusText(), English(961));
}

// The whole firmware upgrade without the main window: the simulated download
// server offers newer mouse firmware; the tasks run as the worker would; the
// result handling asks, downloads, gives notice and burns with the stand-in
// tool in the upgrade dialog.
class WindowStandIn : public upgrade::IUpgradeTaskHost, public upgrade::IUpgradeFlowHost {
public:
    // One object serves as both hosts, so tasks and flow share the queue and the recorded boxes.
    explicit WindowStandIn(platform::IClock& clock) : clock_(clock) {}

    // Tasks (the worker's side).
    std::string SoftwareVersion() override { return "1.0.0"; }
    std::string MouseVersionText() override { return "1.2.7"; }
    std::string ReceiverVersionText() override { return ""; }
    // Results collect here; the test loop takes them with std::exchange and hands each to the flow
    // once.
    void PostUpgradeResult(int kind, int result) override { posted.emplace_back(kind, result); }
    void PostDownloadProgress(int value) override { progress.push_back(value); }
    void QueueTask(int code) override
    {
        // queue is drained by the test loop, while queued keeps every code so the last queued task
        // can still be checked afterwards.
        queue.push_back(code);
        queued.push_back(code);
    }

    // Result handling (the UI side).
    int ShowMessageBox(const std::string& message, const std::string& title, int kind) override
    {
        // Every box is confirmed, so the update question is accepted and the flow goes on to
        // download and burn; the marker tells questions from notices in the expected list.
        boxes.push_back(title + ": " + message + (kind == upgrade::kBoxQuestion ? " [question]" : ""));
        return upgrade::kBoxConfirmed;
    }
    bool IsMessageBoxOpen() override { return false; }
    upgrade::BurnReport RunUpgradeDialog(const std::string& commandLine) override
    {
        // Runs a real dialog modally with the service's burn context and keeps its final text and
        // progress for the test.
        UpgradeDlg dlg(clock_, service->BurnContext(clock_, English));
        dlg.Run(platform::kNoWindow, commandLine);
        dialogText = dlg.StatusText();
        dialogProgress = dlg.Progress();
        return dlg.Report();
    }
    std::string LanguageText(int id) override { return English(id); }
    int CurrentDeviceMode() override { return 0; }
    int CurrentDeviceType() override { return 102; }
    // Only the mouse's product id is present, which together with device type 102 lets the flow's
    // device checks pass for a mouse burn.
    bool IsDevicePresent(int productId) override { return productId == upgrade::kMouseProductId; }
    bool TaskListEmpty() override { return queue.empty(); }
    void SetUpgrading(bool) override {}

    std::deque<int> queue;
    std::vector<int> queued;
    std::vector<std::pair<int, int>> posted;
    std::vector<int> progress;
    std::vector<std::string> boxes;
    std::string dialogText;
    int dialogProgress = 0;
    // Set only after the service is built, because the service takes this window in its
    // constructor; RunUpgradeDialog must not be reached before then.
    upgrade::UpgradeService* service = nullptr;

private:
    platform::IClock& clock_;
};

TEST_F(UpgradeDlgTest, WholeUpgradeAgainstTheSimulatedServer)
{
    auto server = sim::SimDownloadServer::Start();
    ASSERT_NE(server, nullptr);
    testing::TempFolder data;
    // The simulated device in update mode keeps what it is given in this file.
    setenv("KM_FWFLASH_SIM_DEVICE", (data.Path() + "device.bin").c_str(), 1);
    // The simulated mouse on its cable, which restarts with what the tool leaves in this folder.
    platform::FakeClock busClock;
    sim::SimBus bus(busClock);
    bus.Setup("cable");
    bus.SetFlashFolder(data.Path() + "flash");
    // The flash folder must exist before the burn so the tool has somewhere to leave the image the
    // bus reads at the next enumeration.
    ASSERT_EQ(mkdir((data.Path() + "flash").c_str(), 0700), 0);
    WindowStandIn window(clock);
    upgrade::UpgradeService service(
        window, window,
        {server->Address(), "", testing::BinFolder(), data.Path(), /*simulate=*/true, bus.FlashFolder()});
    window.service = &service;
    upgrade::UpgradeTasks& tasks = service.Tasks();
    upgrade::UpgradeFlow& flow = service.Flow();

    // After a device query: task 27; each result goes to the handling, each task to the worker.
    window.queue = {27};
    // Trace: 27 finds no receiver version and queues 26; 26 finds 1.2.7 older than 1.2.8 and posts
    // a mouse result; the confirmed question queues the download, whose finished result makes the
    // flow give notice, run the dialog and queue a refresh.
    while (!window.queue.empty()) {
        int task = window.queue.front();
        window.queue.pop_front();
        tasks.Run(task);
        for (auto [kind, result] : std::exchange(window.posted, {})) flow.OnUpgradeResult(kind, result);
    }
    // Three boxes in order: the update question, the notice before the burn, the finished message
    // after it.
    EXPECT_EQ(window.boxes,
              (std::vector<std::string>{"Mouse firmware: New version found:v1.2.8, update now? [question]",
                                        "Firmware upgrade: " + English(596), "Firmware upgrade: " + English(612)}));
    ASSERT_FALSE(window.progress.empty());
    EXPECT_EQ(window.progress.back(), 100);
    EXPECT_EQ(window.dialogText, "Firmware upgrade process finished.");
    EXPECT_EQ(window.dialogProgress, 100);
    // The device file holds the server's 1.2.8 image of 96 * 1024 bytes, so the tool wrote the
    // downloaded package.
    EXPECT_EQ(testing::ReadFile(data.Path() + "device.bin"), sim::SimDownloadServer::ImageBytes("1.2.8", 96 * 1024));
    // Cleared so no later test inherits the simulated device path.
    unsetenv("KM_FWFLASH_SIM_DEVICE");

    // The mouse is looked at again after the burn, and runs the new firmware then.
    EXPECT_EQ(window.queued.back(), upgrade::kTaskRefreshAndRead);
    // Enumeration restarts the mouse from the flash folder; 0x12 and 8 match version 1.2.8.
    bus.Enumerate();
    bus.WithDevice(0, [](sim::SimDevice& d) {
        EXPECT_EQ(d.mouse->versionFirstTwo, 0x12);
        EXPECT_EQ(d.mouse->versionLast, 8);
    });
}

}  // namespace
}  // namespace kestry::app
