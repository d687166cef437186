#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "platform/core/timer_service.h"
#include "platform/gfx/colour.h"
#include "platform/window/window_system.h"

namespace kestry::ui {

class MWindow;

// Process-wide settings of the UI library and its message loop. Everything
// here is written at start-up on the UI thread and only read afterwards.
class Manager {
public:
    // The module whose embedded resources (icons, resource images) are loaded:
    // the program's own module unless the program names another.
    static void SetInstance(const std::string& module);
    static const std::string& GetInstance();

    // The program's name ("Kestry Mouse"); it names the mutex, settings and database.
    static std::string GetDeviceName();
    static void SetDeviceName(const std::string& name);

    // The skin theme folder below "skins/": "theme1/".
    static std::string GetTheme();
    // The folder every skin image name is relative to: the program folder,
    // "skins/" and the theme, with a trailing '/'. SetSkinFolder replaces it
    // (tests and tools); an empty path restores the default.
    static std::string GetSkinFolder();
    static void SetSkinFolder(const std::string& folder);

    // Default font of every text-bearing control, read once when a control is made.
    static std::string GetFontName();
    static int GetFontWidth();
    static void SetFontName(const std::string& name);
    static void SetFont(const std::string& name, int width);

    // Highlight colour of selected items, checked buttons, sliders and tab items.
    static platform::Color GetSelectColor() { return m_select_color; }
    static inline platform::Color m_select_color{0xFFFF4B00u};

    // The window system all windows of the library live in. Set by UiSession
    // (ui/window/ui_session.h) or by whoever owns a window system; null when none.
    static platform::IWindowSystem* GetWindowSystem();
    static void SetWindowSystem(platform::IWindowSystem* ws);
    // The service behind the multimedia timers (CMTimer). Set by UiSession;
    // null when none (timers then fail to start).
    static platform::ITimerService* GetTimerService();
    static void SetTimerService(platform::ITimerService* service);

    // 1 when Alt and F4 are both held down now, else 0.
    static int PreTranslateMessage(const platform::Msg* msg);
    // Dispatches messages until WM_QUIT; drops them while Alt+F4 is held.
    // Returns the quit code.
    static int MessageLoop();

    // The windows of the library that have a live window; the session
    // destroys them before its window system goes away.
    static void AddWnd(MWindow* window);
    static void DeleteWnd(MWindow* window);
    static std::set<MWindow*> Windows();
    // Destroys every window of the library that is still live.
    static void DestroyAllWindows();
};

}  // namespace kestry::ui
