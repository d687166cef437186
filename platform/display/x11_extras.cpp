/*
 * Reaches X11 behind SDL windows through SDL_GetWindowWMInfo and acts on them directly: EWMH
 * client messages sent to the root window for moves and activation, Shape extension masks, theme
 * cursors and a per-process error handler. Every function that takes an SDL_Window uses SDL's own
 * connection and does nothing, or returns false or 0, when the window is not on X11. ReadXftDpi
 * and Probe instead open a connection of their own and close it again, so they work before any
 * window exists. The help cursor is loaded once and kept for the process, and the error handler is
 * installed at most once.
 */
#include "platform/display/x11_extras.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace kestry::platform::x11 {
namespace {

// Fills dpy and win from SDL's window-manager info. SDL_VERSION must stamp the struct before the
// query. A null window, a failed query or a non-X11 subsystem all give false.
bool Native(SDL_Window* window, Display*& dpy, ::Window& win)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    dpy = info.info.x11.display;
    win = info.info.x11.window;
    return true;
}

// Reads the _NET_SUPPORTED atom list from the root window and looks for wanted. A missing property
// counts as unsupported.
bool Supported(Display* dpy, Atom wanted)
{
    Atom supported = XInternAtom(dpy, "_NET_SUPPORTED", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // The length argument counts 32-bit units, so at most 4096 atoms are read.
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), supported, 0, 4096, False, XA_ATOM, &type, &format, &count,
                           &after, &data) != Success ||
        !data)
        return false;
    bool found = false;
    Atom* atoms = reinterpret_cast<Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == wanted;
    XFree(data);
    return found;
}

}  // namespace

bool BeginMove(SDL_Window* window, Point screen)
{
    Display* dpy;
    ::Window win;
    if (!Native(window, dpy, win)) return false;
    Atom moveResize = XInternAtom(dpy, "_NET_WM_MOVERESIZE", False);
    if (!Supported(dpy, moveResize)) return false;
    // Releases the pointer grab, including the implicit one from the button press, because the
    // window manager must grab the pointer itself to run the move.
    XUngrabPointer(dpy, CurrentTime);
    XEvent ev;
    std::memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = win;
    ev.xclient.message_type = moveResize;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = screen.x;
    ev.xclient.data.l[1] = screen.y;
    ev.xclient.data.l[2] = 8;  // move
    ev.xclient.data.l[3] = 1;  // left button
    ev.xclient.data.l[4] = 1;  // a normal application
    // Sent to the root window with both substructure masks, because that is where EWMH window
    // managers take such requests.
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(dpy);
    return true;
}

bool RootPosition(SDL_Window* window, Point& screen)
{
    Display* dpy;
    ::Window win;
    if (!Native(window, dpy, win)) return false;
    int x = 0, y = 0;
    ::Window child;
    // Maps the window's origin (0,0) into root coordinates; child is filled but not used.
    if (!XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &x, &y, &child)) return false;
    screen = {x, y};
    return true;
}

uint64_t WindowId(SDL_Window* window)
{
    Display* dpy;
    ::Window win;
    return Native(window, dpy, win) ? static_cast<uint64_t>(win) : 0;
}

void Activate(SDL_Window* window)
{
    Display* dpy;
    ::Window win;
    if (!Native(window, dpy, win)) return;
    XEvent ev;
    std::memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = win;
    ev.xclient.message_type = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2;  // source: pager
    // CurrentTime stands in for a user timestamp here.
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(dpy);
}

void SetShape(SDL_Window* window, ShapeKind kind, const std::vector<uint8_t>& mask, int width, int height)
{
    Display* dpy;
    ::Window win;
    if (!Native(window, dpy, win)) return;
    int eventBase, errorBase;
    if (!XShapeQueryExtension(dpy, &eventBase, &errorBase)) return;
    int which = kind == ShapeKind::Input ? ShapeInput : ShapeBounding;
    // Passing None as the source removes that shape, giving back the full window rectangle.
    if (mask.empty()) {
        XShapeCombineMask(dpy, win, which, 0, 0, None, ShapeSet);
    } else {
        // The bitmap reads ceil(width / 8) bytes per row; a 10-pixel-wide mask needs 2 bytes per
        // row, 2 * height bytes in all. The pixmap is freed right after combining, since the shape
        // keeps only the resulting region.
        Pixmap bitmap = XCreateBitmapFromData(dpy, win, reinterpret_cast<const char*>(mask.data()),
                                              static_cast<unsigned>(width), static_cast<unsigned>(height));
        XShapeCombineMask(dpy, win, which, 0, 0, bitmap, ShapeSet);
        XFreePixmap(dpy, bitmap);
    }
    XFlush(dpy);
}

bool DefineHelpCursor(const std::vector<SDL_Window*>& windows)
{
    // help lives for the process; tried makes the load happen once, on the display of the first
    // X11 window seen. After a failed load, every later call returns false without trying again.
    static ::Cursor help = 0;
    static bool tried = false;
    bool any = false;
    for (SDL_Window* w : windows) {
        Display* dpy;
        ::Window win;
        if (!Native(w, dpy, win)) continue;
        if (!tried) {
            tried = true;
            help = XcursorLibraryLoadCursor(dpy, "question_arrow");
        }
        // help is fixed after the first try, so a null cursor returns at the first X11 window,
        // before any window has been changed.
        if (!help) return false;
        XDefineCursor(dpy, win, help);
        XFlush(dpy);
        any = true;
    }
    return any;
}

void UndefineCursor(const std::vector<SDL_Window*>& windows)
{
    for (SDL_Window* w : windows) {
        Display* dpy;
        ::Window win;
        if (Native(w, dpy, win)) XUndefineCursor(dpy, win);
    }
}

namespace {

// The handler that was active before ours; every error not filtered is passed on to it.
XErrorHandler g_previousHandler = nullptr;

int FilterErrors(Display* dpy, XErrorEvent* error)
{
    // Returning 0 swallows only BadWindow from X_SendEvent; any other error goes to the previous
    // handler.
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return g_previousHandler ? g_previousHandler(dpy, error) : 0;
}

}  // namespace

void IgnoreSendEventToGoneWindows()
{
    static std::once_flag installed;
    // call_once matters: a second install would store FilterErrors as its own predecessor and make
    // it call itself without end.
    std::call_once(installed, [] { g_previousHandler = XSetErrorHandler(FilterErrors); });
}

int ReadXftDpi()
{
    // Opens a separate connection that is closed before returning; 0 when no display can be
    // opened.
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 0;
    int dpi = 0;
    // XrmInitialize must run before the resource database calls below.
    XrmInitialize();
    if (const char* resources = XResourceManagerString(dpy)) {
        XrmDatabase db = XrmGetStringDatabase(resources);
        char* type = nullptr;
        XrmValue value;
        if (db && XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
            dpi = static_cast<int>(std::strtod(value.addr, nullptr) + 0.5);
        if (db) XrmDestroyDatabase(db);
    }
    XCloseDisplay(dpy);
    return dpi;
}

Probe::Probe() : dpy_(XOpenDisplay(nullptr))
{
}

Probe::~Probe()
{
    if (dpy_) XCloseDisplay(dpy_);
}

bool Probe::CompositorRunning()
{
    if (!dpy_) return false;
    // The selection name is per screen, for example _NET_WM_CM_S0 on screen 0. Any owner counts as
    // a running compositor.
    std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(dpy_));
    return XGetSelectionOwner(dpy_, XInternAtom(dpy_, name.c_str(), False)) != None;
}

unsigned long Probe::ArgbVisual()
{
    if (!dpy_) return 0;
    XVisualInfo info;
    // Asks for a 32-bit TrueColor visual, the depth that carries per-pixel alpha.
    if (!XMatchVisualInfo(dpy_, DefaultScreen(dpy_), 32, TrueColor, &info)) return 0;
    return info.visualid;
}

}  // namespace kestry::platform::x11
