#pragma once

#include <memory>
#include <string>

#include "platform/display/display.h"

namespace kestry::platform {

// The display on a real screen: SDL2 with its x11 video driver (Wayland
// sessions run it under XWayland), frameless windows, pixels presented
// through the window surface, the work area from the window manager, the DPI
// from Xft.dpi, window-manager moves with _NET_WM_MOVERESIZE, and layered
// windows: with a compositing manager, 32-bit windows whose transparent
// pixels show the desktop and let clicks through; without one, windows cut to
// their mostly opaque pixels with a shape mask. Create it on the UI
// thread. nullptr (and the reason in error) when there is no X display.
std::unique_ptr<IDisplay> CreateSdlDisplay(std::string* error = nullptr);

}  // namespace kestry::platform
