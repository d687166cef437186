// kestry-mouse: the program. Start-up in order: options, single instance,
// display and DPI rule, language, the per-user data folder, the device
// transport, then the main window run until it ends.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/dialogs/message_box.h"
#include "app/dialogs/web_site.h"
#include "app/main_window/device_main_dlg.h"
#include "app/main_window/main_window_messages.h"
#include "app/startup/app_options.h"
#include "app/startup/dpi_rule.h"
#include "app/startup/headless_run.h"
#include "device/hid_device_manager.h"
#include "kestry_version.h"
#include "platform/capture/input_capture.h"
#include "platform/core/clock.h"
#include "platform/core/paths.h"
#include "platform/core/trace.h"
#include "platform/filedialog/file_dialog.h"
#include "platform/hid/hid.h"
#include "platform/hid/hotplug.h"
#include "platform/input/text_output.h"
#include "platform/instance/instance.h"
#include "platform/locale/locale.h"
#include "platform/settings/keyfile_settings_store.h"
#include "platform/settings/xdg_autorun.h"
#include "platform/shell/shell.h"
#include "platform/tray/tray.h"
#include "resources/config_reader.h"
#include "resources/language.h"
#include "resources/user_settings.h"
#include "sim/download_server.h"
#include "sim/mouse_memory.h"
#include "sim/sim_bus.h"
#include "sim/sim_control.h"
#include "ui/window/manager.h"
#include "ui/window/ui_session.h"
#include "upgrade/server_layout.h"

using namespace kestry;

namespace {

// The name handed to MakeInstance for the single-instance lock.
constexpr char kInstanceFolder[] = "kestry-mouse";
constexpr char kProgramModule[] = "kestry-mouse";

// SIGTERM and SIGINT reach one thread, which asks the main window for the
// orderly exit. Blocked in every other thread (before any is started).
class ExitSignals {
public:
    // pthread_sigmask blocks the four signals in the calling thread. Threads started later inherit
    // that mask, so the watching thread's sigwait is the only place they arrive.
    ExitSignals()
    {
        sigemptyset(&set_);
        sigaddset(&set_, SIGTERM);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGHUP);
        sigaddset(&set_, SIGUSR2);  // our own stop of the watching thread
        pthread_sigmask(SIG_BLOCK, &set_, nullptr);
    }
    void Watch(platform::Hwnd window)
    {
        // The thread captures this, so the object must outlive it; the destructor joins it.
        thread_ = std::thread([this, window] {
            int signal = 0;
            // sigwait returns 0 for each signal it takes; any other return ends the loop and the
            // thread.
            while (sigwait(&set_, &signal) == 0) {
                if (signal == SIGUSR2) {
                    // SIGUSR2 ends the thread only after the destructor has set stopping_; any
                    // other SIGUSR2 is ignored.
                    if (stopping_) return;
                    continue;
                }
                // SIGTERM, SIGINT and SIGHUP all become the same exit request, with
                // kExitRequestMagic, that a later instance's exit command posts.
                if (platform::IWindowSystem* ws = ui::Manager::GetWindowSystem())
                    ws->PostMessage(window, platform::MSG_EXIT_REQUEST, 0, app::kExitRequestMagic);
            }
        });
    }
    ~ExitSignals()
    {
        // Watch was never called, so there is no thread to stop.
        if (!thread_.joinable()) return;
        // Set before the signal is sent, so the thread sees it when sigwait returns SIGUSR2.
        stopping_ = true;
        // pthread_kill sends the signal to this one thread, not to the whole process.
        pthread_kill(thread_.native_handle(), SIGUSR2);
        thread_.join();
    }

private:
    sigset_t set_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace

int main(int argc, char** argv)
{
    platform::TraceStartupStep("main");
    app::AppOptions options;
    std::string error;
    // A bad option prints the error and the usage to stderr and ends with 2, the code also used
    // below for bad simulated memory and an unresolved download server.
    if (!app::ParseAppOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "kestry-mouse: %s\n%s", error.c_str(), app::kAppUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(app::kAppUsage, stdout);
        return 0;
    }
    const std::string programFolder = platform::ProgramFolder();
    if (options.version) {
        std::printf("kestry-mouse %s\n", kVersion);
        return 0;
    }
    // A headless screenshot run returns before signals, the single-instance lock and the display
    // are set up.
    if (options.headless) return app::RunHeadlessScreenshot(options, programFolder);

    // SDL must leave the exit signals to us; they are blocked before any thread starts.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    // Made before any thread starts, so every later thread inherits the blocked signal mask.
    ExitSignals signals;

    // One instance: a later start shows the first one's window (or asks it to exit) and ends.
    std::unique_ptr<platform::IInstance> instance = platform::MakeInstance(kInstanceFolder);
    // The program is already running: this start forwards --quit as an exit request and anything
    // else as an activation, then ends with 0.
    if (!instance->Acquire()) {
        instance->Send(options.quit ? platform::InstanceCommand::ExitRequest : platform::InstanceCommand::Activate);
        return 0;
    }
    // The first instance started with --quit has nothing to stop, so it ends at once.
    if (options.quit) return 0;  // nothing runs

    std::string displayError;
    std::unique_ptr<ui::UiSession> session = ui::UiSession::OpenScreen(&displayError);
    if (!session) {
        std::fprintf(stderr, "kestry-mouse: no display to show the window on (%s)\n", displayError.c_str());
        return 1;
    }
    platform::TraceStartupStep("display open");
    platform::IWindowSystem& ws = session->Ws();
    const platform::Rect screen = ws.PrimaryMonitor().bounds;
    // Whether to be DPI aware follows from the primary monitor's size and the scale derived from
    // the display's DPI.
    ws.SetDpiAware(app::ShouldBeDpiAware(screen.Width(), screen.Height(), app::DisplayScaleFromDpi(ws.Dpi())));

    platform::KeyFileSettingsStore settingsStore;
    resources::UserSettings userSettings(settingsStore);
    // InitLanguage gets the stored settings, the user's interface language id and a check for
    // whether a language file exists.
    resources::InitLanguage(userSettings, platform::UserUiLanguageId(),
                            [](int id) { return resources::LanguageFileExists(id); });
    platform::TraceStartupStep("language");
    ui::Manager::SetInstance(kProgramModule);
    const std::string dataFolder = platform::GetUserDataFolder();
    // The db folder is made before any part that uses the data folder is built.
    platform::CreateFolderPath(dataFolder + "db");

    // The device transport: the machine's HID devices, or the simulated mouse.
    std::unique_ptr<platform::IHidBackend> backend;
    sim::SimBus* bus = nullptr;
    if (options.simulate) {
        auto simulated = std::make_unique<sim::SimBus>(platform::SystemClock());
        simulated->Setup(options.simulateSetup);
        std::string memoryError;
        // A --sim-memory file that cannot be kept ends the start with 2, before any window exists.
        if (!options.simMemory.empty() && !sim::KeepMouseMemory(*simulated, options.simMemory, &memoryError)) {
            std::fprintf(stderr, "kestry-mouse: the simulated mouse's memory cannot be used: %s\n",
                         memoryError.c_str());
            return 2;
        }
        // With simulation logging on, each transfer's bytes go to stderr as hex; the first
        // argument is ignored.
        if (options.simLog)
            simulated->SetLogSink([](const std::string&, const std::vector<uint8_t>& bytes) {
                std::fprintf(stderr, "%s\n", sim::HexBytes(bytes).c_str());
            });
        // The flash tool leaves its images here; the simulated devices restart with them.
        const std::string flashFolder = dataFolder + "temp/simulated-flash/";
        platform::CreateFolderPath(flashFolder);
        simulated->SetFlashFolder(flashFolder);
        // bus keeps a plain pointer for later wiring while ownership moves into backend and then
        // into the manager.
        bus = simulated.get();
        backend = std::move(simulated);
    } else {
        backend = platform::CreateHidrawBackend();
    }
    device::HidDeviceManager manager(std::move(backend), platform::SystemClock());
    platform::FakeHotplugMonitor simulatedHotplug;
    std::unique_ptr<platform::IHotplugMonitor> udev;
    // The simulated bus gets the fake hotplug monitor and real hardware gets a udev monitor;
    // env.hotplug later picks the same one.
    if (bus)
        bus->SetHotplug(&simulatedHotplug);
    else
        udev = platform::CreateUdevHotplugMonitor();
    // The simulated hardware's own controls (cables, the mouse's switch and buttons), for checks.
    sim::SimControlChannel simControl;
    std::string simControlError;
    // --sim-control is honoured only with the simulated bus, and a channel that fails to start
    // ends with 1.
    if (bus && !options.simControl.empty() && !simControl.Start(options.simControl, *bus, &simControlError)) {
        std::fprintf(stderr, "kestry-mouse: --sim-control: %s\n", simControlError.c_str());
        return 1;
    }
    std::unique_ptr<platform::ITray> tray = platform::MakeStatusNotifierTray();
    std::unique_ptr<platform::IShell> shell = platform::MakeDesktopShell();
    platform::XdgAutorun autorun;
    // The chooser is made transient for (and modal on) the window it is asked from, so that it
    // stays above that window.
    std::unique_ptr<platform::IFileDialog> fileDialog =
        platform::MakeDesktopFileDialog(ws, [&ws](platform::Hwnd owner) { return ws.NativeWindowId(owner); });
    std::unique_ptr<platform::ITextOutput> textOutput = platform::MakeX11TextOutput(platform::SystemClock());

    // The firmware download server: the command line's, else the user setting's, else the build's.
    std::unique_ptr<sim::SimDownloadServer> updateServer;
    std::optional<std::string> downloadServer = options.downloadServer;
    // With simulated updates, a local server starts and its address takes the place of the command
    // line's server.
    if (options.simulatedUpdates) {
        std::string serverError;
        updateServer = sim::SimDownloadServer::Start({}, &serverError);
        if (!updateServer) {
            std::fprintf(stderr, "kestry-mouse: the simulated download server cannot start: %s\n", serverError.c_str());
            return 1;
        }
        downloadServer = updateServer->Address();
    }
    std::string serverError;
    // The build's server, the stored setting and the command line's choice are resolved together;
    // no result ends the start with 2.
    const std::optional<std::string> server = upgrade::ResolveDownloadServer(
        upgrade::BuildDownloadServer(), settingsStore.Read(upgrade::kDownloadServerSetting), downloadServer,
        &serverError);
    if (!server) {
        std::fprintf(stderr, "kestry-mouse: %s\n", serverError.c_str());
        return 2;
    }
    std::unique_ptr<platform::IInputCapture> capture = platform::MakeXInputCapture();

    app::MainWindowEnv env;
    env.downloadServer = *server;
    env.downloadCaFile = options.downloadCaFile;
    env.simulated = options.simulate;
    env.clock = &platform::SystemClock();
    env.manager = &manager;
    env.hotplug = bus ? static_cast<platform::IHotplugMonitor*>(&simulatedHotplug) : udev.get();
    env.simBus = bus;
    env.settings = &settingsStore;
    env.tray = tray.get();
    env.shell = shell.get();
    env.textOutput = textOutput.get();
    env.capture = capture.get();
    env.fileDialog = fileDialog.get();
    env.autorun = &autorun;
    // An empty or malformed build host gives an empty root, which leaves the settings dialog's
    // links off.
    env.webSiteRoot = app::WebSiteRoot(app::BuildWebSiteHost());
    env.programFolder = programFolder;
    env.userDataFolder = dataFolder;
    env.dbPath = options.dbPath;
    // Runs once the main window exists. Commands from later instances become messages posted to
    // it: Activate becomes kMsgActivate and any other command becomes the exit request. The
    // reference to instance holds because instance lives until main returns.
    env.onWindowReady = [&instance](platform::Hwnd window) {
        instance->Listen([window](platform::InstanceCommand command) {
            platform::IWindowSystem* ws = ui::Manager::GetWindowSystem();
            if (!ws) return;
            if (command == platform::InstanceCommand::Activate)
                ws->PostMessage(window, app::kMsgActivate, 0, 0);
            else
                ws->PostMessage(window, platform::MSG_EXIT_REQUEST, 0, app::kExitRequestMagic);
        });
    };

    auto window = std::make_unique<app::DeviceMainDlg>(std::move(env));
    // A start through autorun keeps the main window hidden.
    window->SetStartedHidden(options.autorun);
    if (!window->CreateMain(ui::Manager::GetDeviceName())) {
        std::fprintf(stderr, "kestry-mouse: the main window could not be created\n");
        return 1;
    }
    platform::TraceStartupStep("main window created");
    // The signal thread starts only now, when there is a window to post the exit request to.
    signals.Watch(window->GetSafeHwnd());
    // Runs until the main window ends, hidden when started through autorun.
    window->ShowModal(options.autorun ? platform::SW_HIDE : platform::SW_SHOWNORMAL);
    simControl.Stop();
    window.reset();
    // simulatedHotplug is declared after manager, so it is destroyed before the bus that manager
    // owns; clearing the bus's pointer here keeps it from pointing at a destroyed monitor.
    if (bus) bus->SetHotplug(nullptr);
    return 0;
}
