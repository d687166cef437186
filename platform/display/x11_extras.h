#pragma once

// X11 operations SDL does not offer, on SDL's own X connection and windows.
// Private to the sdl display.

#include <cstdint>
#include <vector>

#include "platform/gfx/geometry.h"

struct SDL_Window;

namespace kestry::platform::x11 {

// Starts a window-manager move (_NET_WM_MOVERESIZE) when the window manager
// supports it; false otherwise.
bool BeginMove(SDL_Window* window, Point screen);

// Asks the window manager to activate the window as a pager would
// (_NET_ACTIVE_WINDOW, source 2), which focus-stealing prevention lets through.
void Activate(SDL_Window* window);

// Cuts the window to a 1-bit mask (rows of ceil(width / 8) bytes, least
// significant bit first); an empty mask restores the full rectangle.
void SetShape(SDL_Window* window, const std::vector<uint8_t>& mask, int width, int height);

// Shows the "question_arrow" cursor of the cursor theme on the windows;
// false when the theme has none.
bool DefineHelpCursor(const std::vector<SDL_Window*>& windows);
void UndefineCursor(const std::vector<SDL_Window*>& windows);

// Xft.dpi of the X resources, or 0 when unset.
int ReadXftDpi();

// Whether a compositing manager runs on the window's screen.
bool CompositorRunning(SDL_Window* window);

}  // namespace kestry::platform::x11
