#pragma once

#include <string>

#include "platform/window/window_types.h"

namespace kestry::ui {

// The window classes of the process: a name and the built-in behaviour
// (base class) its windows get from DefWindowProc. Registering a name that
// exists succeeds and keeps the first registration. Thread-safe.
struct WindowClassInfo {
    platform::BaseClass base = platform::BaseClass::Window;
    bool doubleClicks = true;
};

// Registers a plain window class. Always succeeds for a non-empty name.
bool RegisterWindowClassName(const std::string& name, const WindowClassInfo& info);
// Finds a class: the system classes ("Edit") first, then the registered ones.
bool FindWindowClass(const std::string& name, WindowClassInfo& out);
// Whether a name is registered (system classes are always there).
bool IsWindowClassRegistered(const std::string& name);

}  // namespace kestry::ui
