#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/window/window_types.h"

namespace kestry::platform {
class IAutorun;
class IClock;
class IFileDialog;
class IHotplugMonitor;
class IInputCapture;
class ISettingsStore;
class IShell;
class ITextOutput;
class ITray;
}  // namespace kestry::platform
namespace kestry::device {
class HidDeviceManager;
}
namespace kestry::sim {
class SimBus;
}
namespace kestry::upgrade {
class IUpdateSource;
}

namespace kestry::app {

// Everything the main window works with that comes from outside: the device
// transport, the user's settings, the desktop's facilities and the files.
// The program fills it from its options; tests fill it with fakes.
struct MainWindowEnv {
    platform::IClock* clock = nullptr;
    device::HidDeviceManager* manager = nullptr;
    // Device arrivals and removals; the simulated bus announces its own.
    platform::IHotplugMonitor* hotplug = nullptr;
    sim::SimBus* simBus = nullptr;
    platform::ISettingsStore* settings = nullptr;
    platform::ITray* tray = nullptr;  // null: no notification-area icon
    platform::IShell* shell = nullptr;
    platform::ITextOutput* textOutput = nullptr;  // types a button's text; null: nothing is typed
    platform::IFileDialog* fileDialog = nullptr;  // opening and saving profile, macro and program files
    platform::IInputCapture* capture = nullptr;   // null: keys are not captured
    platform::IAutorun* autorun = nullptr;        // start at login; null: the settings dialog cannot change it

    std::string programFolder;   // config.xml, device/, language/, skins/ (ends in '/')
    std::string userDataFolder;  // holds db/ (ends in '/')
    std::string dbPath;          // another database file than the per-user one

    // The firmware download server ("" turns every check off), certificates to trust
    // instead of the system's, and whether the devices are simulated.
    std::string downloadServer;
    std::string downloadCaFile;
    bool simulated = false;
    // A fresh transfer source for each update of the program the user starts; empty: over the
    // download server above.
    std::function<std::unique_ptr<upgrade::IUpdateSource>()> makeUpdateSource;
    // The maker's web site ("https://host/"); empty: the settings dialog's links are off.
    std::string webSiteRoot;

    // Run the device worker on its own thread (tests on the fake clock run its turns themselves).
    bool workerThread = true;

    // The message box; ShowMessageBox when empty.
    std::function<int(platform::Hwnd owner, const std::string& message, const std::string& title, int kind)> messageBox;
    // Called once the main window exists, so that later starts may reach it.
    std::function<void(platform::Hwnd window)> onWindowReady;
};

}  // namespace kestry::app
