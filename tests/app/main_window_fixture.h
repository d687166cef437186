#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/main_window/device_main_dlg.h"
#include "device/hid_device_manager.h"
#include "platform/filedialog/file_dialog.h"
#include "platform/hid/hotplug.h"
#include "platform/settings/memory_settings_store.h"
#include "platform/shell/shell.h"
#include "platform/tray/tray.h"
#include "sim/sim_bus.h"
#include "tests/ui/ui_fixture.h"

namespace kestry::apptest {

// The folder the build puts the program's files in (config.xml, language/, skins/), with '/'.
std::string BinFolder();

// A message box answer the test scripted, and what was asked.
struct AskedBox {
    std::string message, title;
    int kind;
};

// The main window on the headless display, over the simulated mouse on a
// fake clock of its own, with an in-memory store, settings, tray and shell.
// The worker runs no thread: RunWorker runs its turns on the test's thread.
class MainWindowTest : public ui::testing::UiTest {
protected:
    MainWindowTest();
    ~MainWindowTest() override;

    // The simulated devices ("" = none) before the window opens.
    void Setup(const std::string& simulateSetup) { bus->Setup(simulateSetup); }
    // Creates and shows the window and runs its start (devices, tray, first read).
    void Open();
    // Runs the worker's queued tasks and the UI work they hand over, until both are quiet.
    void Settle();
    // The language texts of the run's file.
    std::string Text(int id) const;
    // Every report the simulated devices received since the last call, as hex.
    std::vector<std::string> TakeWire();
    // Writes the window (and any pop-up over it) as PNG below build/tests/app-screens/.
    void Screenshot(const std::string& name);

    platform::FakeClock deviceClock;
    sim::SimBus* bus = nullptr;
    std::unique_ptr<device::HidDeviceManager> manager;
    platform::FakeHotplugMonitor hotplug;
    platform::MemorySettingsStore settings;
    platform::MemoryTray tray;
    platform::MemoryShell shell;
    platform::FakeFileDialog fileDialog;
    app::MainWindowEnv env;
    std::vector<AskedBox> asked;
    std::vector<int> answers;  // given in order; 1 when none is left
    std::unique_ptr<app::DeviceMainDlg> window;

private:
    std::mutex wireMutex_;
    std::vector<std::string> wire_;
};

}  // namespace kestry::apptest
