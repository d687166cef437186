/*
 * Builds a headless test bench around the main window. The constructor creates a simulated bus,
 * hands it to the device manager, and wires it into `env` together with the fake clock, hot-plug,
 * settings, tray, shell, file dialog and a scripted message box. `Open` later passes `env` to the
 * dialog. `Settle` alternates UI pumping with running the worker's turns on the test thread. Every
 * report the bus logs is collected under a mutex and drained by `TakeWire`. `Screenshot` composes
 * each window's presented image into one PNG.
 */
#include "tests/app/main_window_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "platform/gfx/painter.h"
#include "resources/language.h"
#include "ui/window/manager.h"

namespace kestry::apptest {

using namespace platform;

std::string BinFolder()
{
    // `KM_BIN_DIR` overrides the folder; when it is unset the result is the relative "build/bin/",
    // so the tests then depend on the working directory.
    const char* dir = std::getenv("KM_BIN_DIR");
    return std::string(dir ? dir : "build/bin") + "/";
}

MainWindowTest::MainWindowTest()
{
    ui::Manager::SetSkinFolder(BinFolder() + "skins/theme1/");
    resources::SetLanguageFolder(BinFolder() + "language/");
    resources::SetCurrentLanguage(resources::kLanguageEnglish);
    // The raw pointer is taken before `owned` is moved into the manager, because `owned` is empty
    // after that move.
    auto owned = std::make_unique<sim::SimBus>(deviceClock);
    bus = owned.get();
    // Each logged report is stored as hex under `wireMutex_`, the same lock `TakeWire` takes, so
    // logging and draining never interleave.
    bus->SetLogSink([this](const std::string&, const std::vector<uint8_t>& bytes) {
        std::lock_guard lock(wireMutex_);
        wire_.push_back(sim::HexBytes(bytes));
    });
    manager = std::make_unique<device::HidDeviceManager>(std::move(owned), deviceClock);
    bus->SetHotplug(&hotplug);
    settings.Create();  // the language choice at start-up creates the settings
    env.clock = &deviceClock;
    env.manager = manager.get();
    env.hotplug = &hotplug;
    env.simBus = bus;
    env.settings = &settings;
    env.tray = &tray;
    env.shell = &shell;
    env.fileDialog = &fileDialog;
    env.programFolder = BinFolder();
    env.dbPath = ":memory:";
    env.workerThread = false;
    // Each call is recorded in `asked` and consumes the front of `answers`; with `answers` {2},
    // the first box returns 2 and every later one returns 1.
    env.messageBox = [this](Hwnd, const std::string& message, const std::string& title, int kind) {
        asked.push_back({message, title, kind});
        if (answers.empty()) return 1;
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    };
}

MainWindowTest::~MainWindowTest()
{
    // The window is destroyed first, while the bus and hot-plug it was built over are still
    // connected.
    window.reset();
    bus->SetHotplug(nullptr);
    resources::SetLanguageFolder("");
}

void MainWindowTest::Open()
{
    window = std::make_unique<app::DeviceMainDlg>(env);
    ASSERT_TRUE(window->CreateMain("Kestry Mouse"));
    window->ShowWindow(SW_SHOWNORMAL);
    Pump();
    // `clock` here is the UI fixture's clock, separate from `deviceClock`.
    clock.Advance(5);  // the start timer follows the first paint
    Pump();
    Settle();
}

void MainWindowTest::Settle()
{
    // The loop returns only when the worker is absent or idle across two pumps, since a pump can
    // hand it new tasks; it gives up after 100 rounds.
    for (int round = 0; round < 100; ++round) {
        Pump();
        device::DeviceWorker* worker = window->Worker();
        if (!worker || !worker->Busy()) {
            Pump();
            if (!worker || !worker->Busy()) return;
        }
        while (worker->Busy()) worker->RunTurn();
    }
}

std::string MainWindowTest::Text(int id) const
{
    return resources::LanguageString(id);
}

std::vector<std::string> MainWindowTest::TakeWire()
{
    std::lock_guard lock(wireMutex_);
    // Returns the collected reports and leaves the list empty, so the next call sees only newer
    // ones.
    return std::exchange(wire_, {});
}

void MainWindowTest::Screenshot(const std::string& name)
{
    Pump();
    const std::string dir = BinFolder() + "../tests/app-screens/";
    std::filesystem::create_directories(dir);
    std::vector<Hwnd> shown;
    // Only windows that are visible and have a non-empty presented image are drawn, in the order
    // `ZOrder` lists them, so later entries paint over earlier ones.
    for (Hwnd h : display.ZOrder())
        if (!display.Presented(h).Empty() && ws.IsVisible(h)) shown.push_back(h);
    Rect all;
    // For example, a 1280×780 window at the origin plus a pop-up at (400,300)-(800,500) gives a
    // 1280×780 canvas.
    for (Hwnd h : shown) all = all.IsEmpty() ? ws.GetWindowRect(h) : all.Union(ws.GetWindowRect(h));
    // With nothing shown, no file is written.
    if (all.IsEmpty()) return;
    Surface canvas(all.Width(), all.Height());
    {
        Painter p(canvas);
        p.FillSolid(Rect{0, 0, all.Width(), all.Height()}, Color{0xFF202024});
        for (Hwnd h : shown) {
            const Surface& img = display.Presented(h);
            const Rect r = ws.GetWindowRect(h);
            // Each image is placed relative to the union's top-left, so a window whose left edge
            // equals `all.left` lands at x 0.
            p.Blit(img, Rect{0, 0, img.Width(), img.Height()}, {r.left - all.left, r.top - all.top},
                   BlendMode::SourceOver);
        }
    }
    canvas.WritePng(dir + name + ".png");
}

}  // namespace kestry::apptest
