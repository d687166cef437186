/*
 * Keeps the UI library's process-wide settings and window registry in one lazily built Settings
 * object, and runs the message loop through the configured window system.
 */
#include "ui/window/manager.h"

#include "platform/core/embedded_resource.h"
#include "platform/core/paths.h"
#include "platform/window/keys.h"
#include "ui/window/mwindow.h"

namespace kestry::ui {
namespace {

using platform::IWindowSystem;
using platform::Msg;

struct Settings {
    std::string instance = platform::kProgramModule;
    std::string deviceName = platform::kDeviceName;
    std::string fontName = "Segoe UI";
    int fontWidth = 14;
    std::string skinFolder;  // empty: beside the executable
    IWindowSystem* ws = nullptr;
    platform::ITimerService* timers = nullptr;
    std::set<MWindow*> windows;
};

Settings& S()
{
    // A function-local static is built on first use, so the accessors work even from other static
    // initialisers.
    static Settings settings;
    return settings;
}

}  // namespace

void Manager::SetInstance(const std::string& module)
{
    S().instance = module;
}

const std::string& Manager::GetInstance()
{
    return S().instance;
}

std::string Manager::GetDeviceName()
{
    return S().deviceName;
}

void Manager::SetDeviceName(const std::string& name)
{
    S().deviceName = name;
}

std::string Manager::GetTheme()
{
    return "theme1/";
}

std::string Manager::GetSkinFolder()
{
    if (!S().skinFolder.empty()) return S().skinFolder;
    // The default is rebuilt on each call from the program folder and the theme.
    return platform::ProgramFolder() + "skins/" + GetTheme();
}

void Manager::SetSkinFolder(const std::string& folder)
{
    S().skinFolder = folder;
    // Example: "tools/skins" becomes "tools/skins/"; an empty folder stays empty, so GetSkinFolder
    // falls back to the default.
    if (!folder.empty() && folder.back() != '/') S().skinFolder += '/';
}

std::string Manager::GetFontName()
{
    return S().fontName;
}

int Manager::GetFontWidth()
{
    return S().fontWidth;
}

void Manager::SetFontName(const std::string& name)
{
    S().fontName = name;
}

void Manager::SetFont(const std::string& name, int width)
{
    S().fontName = name;
    S().fontWidth = width;
}

IWindowSystem* Manager::GetWindowSystem()
{
    return S().ws;
}

void Manager::SetWindowSystem(IWindowSystem* ws)
{
    S().ws = ws;
}

platform::ITimerService* Manager::GetTimerService()
{
    return S().timers;
}

void Manager::SetTimerService(platform::ITimerService* service)
{
    S().timers = service;
}

int Manager::PreTranslateMessage(const Msg*)
{
    IWindowSystem* ws = GetWindowSystem();
    // Reads the live key state, not the message, so every message arriving while both keys are
    // down is dropped by MessageLoop.
    return ws && ws->KeyDown(platform::VK_MENU) && ws->KeyDown(platform::VK_F4) ? 1 : 0;
}

int Manager::MessageLoop()
{
    IWindowSystem* ws = GetWindowSystem();
    // Without a window system no loop runs and the quit code is 0.
    if (!ws) return 0;
    Msg msg;
    while (ws->GetMessage(msg)) {
        if (PreTranslateMessage(&msg)) continue;
        ws->Dispatch(msg);
    }
    // The quit code is the wParam of the message that ended the loop.
    return static_cast<int>(msg.wParam);
}

void Manager::AddWnd(MWindow* window)
{
    S().windows.insert(window);
}

void Manager::DeleteWnd(MWindow* window)
{
    S().windows.erase(window);
}

std::set<MWindow*> Manager::Windows()
{
    // Returns a copy, so callers may iterate while windows register or unregister.
    return S().windows;
}

void Manager::DestroyAllWindows()
{
    // Destroying one window may destroy others (owned windows), so take them
    // one at a time from what is left.
    for (;;) {
        std::set<MWindow*>& w = S().windows;
        if (w.empty()) return;
        MWindow* first = *w.begin();
        // Erased before DestroyWindow, so a window is never picked twice even if destroying it
        // does not unregister it.
        w.erase(w.begin());
        first->DestroyWindow();
    }
}

}  // namespace kestry::ui
