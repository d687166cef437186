/*
 * Builds the main window against fakes: a headless display, fake clocks, a simulated bus, and
 * in-memory settings, shell and file dialog. The device worker runs on this thread. Messages are
 * pumped and the worker is driven for a fixed number of rounds, then the window is written as PNG.
 */
#include "app/startup/headless_run.h"

#include <cstdio>
#include <memory>

#include "app/main_window/device_main_dlg.h"
#include "device/hid_device_manager.h"
#include "platform/core/clock.h"
#include "platform/display/headless_display.h"
#include "platform/filedialog/file_dialog.h"
#include "platform/hid/hotplug.h"
#include "platform/settings/memory_settings_store.h"
#include "platform/shell/shell.h"
#include "sim/sim_bus.h"
#include "ui/window/ui_session.h"

namespace kestry::app {

using namespace platform;

int RunHeadlessScreenshot(const AppOptions& options, const std::string& programFolder)
{
    FakeClock uiClock;
    std::unique_ptr<ui::UiSession> session = ui::UiSession::OpenHeadless(uiClock);
    HeadlessDisplay& display = *session->Headless();
    // A single 1920×1080 monitor at 96 DPI, with a work area 40 pixels shorter.
    display.SetMonitors({Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96}});

    // The devices on a fake clock of their own: the worker's waits cost no time.
    FakeClock deviceClock;
    auto bus = std::make_unique<sim::SimBus>(deviceClock);
    // Without --simulate the bus gets no set-up, so no device appears.
    if (options.simulate) bus->Setup(options.simulateSetup);
    device::HidDeviceManager manager(std::move(bus), deviceClock);
    MemorySettingsStore settings;
    settings.Create();
    MemoryShell shell;
    FakeFileDialog files;

    MainWindowEnv env;
    env.clock = &deviceClock;
    env.manager = &manager;
    env.settings = &settings;
    env.shell = &shell;
    env.fileDialog = &files;
    env.programFolder = programFolder;
    env.dbPath = options.dbPath.empty() ? ":memory:" : options.dbPath;
    env.simulated = true;
    // With no worker thread, device work happens only in the RunTurn loop below.
    env.workerThread = false;
    // Every message box returns 2 at once, so nothing waits for a click.
    env.messageBox = [](Hwnd, const std::string&, const std::string&, int) { return 2; };

    DeviceMainDlg window(std::move(env));
    if (!window.CreateMain("Kestry Mouse")) {
        std::fprintf(stderr, "kestry-mouse: the main window could not be created\n");
        return 1;
    }
    window.ShowWindow(SW_SHOWNORMAL);
    IWindowSystem& ws = session->Ws();
    auto pump = [&] {
        Msg m;
        while (ws.PeekMessage(m, true))
            if (m.message != WM_QUIT) ws.Dispatch(m);
    };
    // The first paint, the devices' start, then every task the worker has until it is quiet.
    for (int round = 0; round < 50; ++round) {
        pump();
        // Fifty rounds advance the UI clock by 500 in all.
        uiClock.Advance(10);
        device::DeviceWorker* worker = window.Worker();
        while (worker && worker->Busy()) worker->RunTurn();
    }
    // Dispatches what the worker's last turns posted, so the PNG shows it.
    pump();
    if (!display.WritePng(window.GetSafeHwnd(), options.screenshot)) {
        std::fprintf(stderr, "kestry-mouse: cannot write %s\n", options.screenshot.c_str());
        return 1;
    }
    return 0;
}

}  // namespace kestry::app
