#pragma once

// X11 operations SDL does not offer, on SDL's own X connection and windows.
// Private to the sdl display.

#include <cstdint>
#include <vector>

#include "platform/gfx/geometry.h"

struct SDL_Window;
struct _XDisplay;

namespace kestry::platform::x11 {

// Starts a window-manager move (_NET_WM_MOVERESIZE) when the window manager
// supports it; false otherwise.
bool BeginMove(SDL_Window* window, Point screen);

// The window's position on the screen as the server has it; false (and
// `screen` unchanged) when it cannot be asked.
bool RootPosition(SDL_Window* window, Point& screen);

// The window's X11 id; 0 when it has none.
uint64_t WindowId(SDL_Window* window);

// Asks the window manager to activate the window as a pager would
// (_NET_ACTIVE_WINDOW, source 2), which focus-stealing prevention lets through.
void Activate(SDL_Window* window);

// Which shape of a window a mask sets: what is drawn (bounding) or what
// takes pointer input (input; the rest lets clicks fall through).
enum class ShapeKind { Bounding, Input };

// Sets a shape of the window from a 1-bit mask (rows of ceil(width / 8) bytes,
// least significant bit first); an empty mask restores the full rectangle.
void SetShape(SDL_Window* window, ShapeKind kind, const std::vector<uint8_t>& mask, int width, int height);

// Shows the "question_arrow" cursor of the cursor theme on the windows;
// false when the theme has none.
bool DefineHelpCursor(const std::vector<SDL_Window*>& windows);
void UndefineCursor(const std::vector<SDL_Window*>& windows);

// Installs (once) an X error handler that lets BadWindow on a SendEvent pass:
// SDL wakes its waiting event loop from other threads by sending an event to
// one of its windows, which may have been destroyed just before; Xlib's
// default handler would end the process for it. Every other error goes to
// the handler installed before.
void IgnoreSendEventToGoneWindows();

// Xft.dpi of the X resources, or 0 when unset.
int ReadXftDpi();

// A connection of our own to the X server, for questions asked before a
// window exists. Closed on destruction.
class Probe {
public:
    Probe();
    ~Probe();
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool Connected() const { return dpy_ != nullptr; }
    // Whether a compositing manager owns _NET_WM_CM_S<screen> of the default screen.
    bool CompositorRunning();
    // The id of a 32-bit TrueColor visual (per-pixel alpha) of the default
    // screen, or 0 when there is none.
    unsigned long ArgbVisual();

private:
    _XDisplay* dpy_ = nullptr;
};

}  // namespace kestry::platform::x11
