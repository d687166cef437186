/*
 * Keeps a mutex-guarded list of connections whose X errors are only traced. The first
 * AddQuietDisplay installs one process-wide error handler through call_once and saves the handler
 * it replaced. OnError looks the failing display up in the list: for a listed one it traces the
 * error text and request code; otherwise it passes the error on. RemoveQuietDisplay erases every
 * entry for that display, so one added twice goes at once.
 */
#include "platform/input/x11_quiet_errors.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/core/trace.h"

namespace kestry::platform {
namespace {

std::mutex g_mutex;
std::vector<Display*> g_quiet;
// The handler in place before ours. Connections not in the list still get it.
XErrorHandler g_previous = nullptr;
std::once_flag g_installed;

bool IsQuiet(Display* display)
{
    std::lock_guard lock(g_mutex);
    return std::find(g_quiet.begin(), g_quiet.end(), display) != g_quiet.end();
}

int OnError(Display* display, XErrorEvent* error)
{
    if (IsQuiet(display)) {
        char text[128] = {};
        XGetErrorText(display, error->error_code, text, sizeof text);
        TraceF("km: X error on an input connection: %s (request %d)", text, error->request_code);
        return 0;
    }
    // With no earlier handler, an error from an unlisted connection is dropped.
    return g_previous ? g_previous(display, error) : 0;
}

}  // namespace

void AddQuietDisplay(Display* display)
{
    std::call_once(g_installed, [] { g_previous = XSetErrorHandler(OnError); });
    std::lock_guard lock(g_mutex);
    g_quiet.push_back(display);
}

void RemoveQuietDisplay(Display* display)
{
    std::lock_guard lock(g_mutex);
    g_quiet.erase(std::remove(g_quiet.begin(), g_quiet.end(), display), g_quiet.end());
}

}  // namespace kestry::platform
