// Synthetic keys through the XTest extension, on a connection owned by the
// thread that uses the injector.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/input/key_injector.h"
#include "platform/input/x11_quiet_errors.h"

namespace kestry::platform {
namespace {

// The key name of the V position in the keyboard's geometry.
constexpr char kVKeyName[] = "AB04";

// Any non-empty WAYLAND_DISPLAY counts as a Wayland session.
bool WaylandSession()
{
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland && *wayland;
}

// The mutex lets CanType, Key and Flush share one connection and the key codes CanType finds.
// Until CanType succeeds, both codes are 0 and Key refuses.
class XTestKeyInjector final : public IKeyInjector {
public:
    explicit XTestKeyInjector(std::string displayName) : displayName_(std::move(displayName)) {}

    ~XTestKeyInjector() override
    {
        if (!dpy_) return;
        RemoveQuietDisplay(dpy_);
        XCloseDisplay(dpy_);
    }

    // Opens the connection on first call and applies pending mapping changes. It refuses when a
    // Wayland window has the focus. It looks up both key codes again on every call, so a layout
    // switch is followed.
    bool CanType(std::string& why) override
    {
        std::lock_guard lock(mutex_);
        if (!Open(why)) return false;
        // A new keyboard layout shows as a mapping change: the key codes are looked up again.
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
            if (e.type == MappingNotify) XRefreshKeyboardMapping(&e.xmapping);
        }
        if (WaylandSession()) {
            // XTest reaches X11 and XWayland clients only: with a Wayland window in front, the X
            // server's focus is on no window of its own.
            Window focus = None;
            int revert = 0;
            XGetInputFocus(dpy_, &focus, &revert);
            if (focus == None || focus == PointerRoot) {
                why = "the window in front is a Wayland window, which synthetic X keys cannot reach";
                return false;
            }
        }
        control_ = XKeysymToKeycode(dpy_, XK_Control_L);
        v_ = XKeysymToKeycode(dpy_, XK_v);
        // When no key types v in this layout, the key named at the V position in the XKB geometry
        // is used instead.
        if (v_ == 0) v_ = KeycodeByName(kVKeyName);
        if (control_ == 0 || v_ == 0) {
            why = "the keyboard map has no Control or V key";
            return false;
        }
        return true;
    }

    bool Key(InjectedKey key, bool down) override
    {
        std::lock_guard lock(mutex_);
        const KeyCode code = key == InjectedKey::ControlLeft ? control_ : v_;
        if (!dpy_ || code == 0) return false;
        // The server stamps the event when it processes it. A true result only means the request
        // was queued; Flush sends it.
        return XTestFakeKeyEvent(dpy_, code, down ? True : False, CurrentTime) != 0;
    }

    bool Flush() override
    {
        std::lock_guard lock(mutex_);
        if (!dpy_) return false;
        // XSync waits until the server has processed every queued request. Errors on this
        // connection reach the quiet handler here.
        XSync(dpy_, False);
        return true;
    }

private:
    // Keeps an open connection. Without XTest the connection is closed and dpy_ reset, so the next
    // CanType tries afresh.
    bool Open(std::string& why)
    {
        if (dpy_) return true;
        dpy_ = XOpenDisplay(displayName_.empty() ? nullptr : displayName_.c_str());
        if (!dpy_) {
            why = "no X server to send keys to";
            return false;
        }
        // Made quiet before the first request, so an error from the XTest query is traced rather
        // than passed to the earlier handler.
        AddQuietDisplay(dpy_);
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(dpy_, &event, &error, &major, &minor)) {
            RemoveQuietDisplay(dpy_);
            XCloseDisplay(dpy_);
            dpy_ = nullptr;
            why = "the X server has no XTest extension";
            return false;
        }
        return true;
    }

    KeyCode KeycodeByName(const char* name)
    {
        // Fetches the keyboard description and its key names, then scans key codes from min to max
        // for the first four-character name that matches. Returns 0 when XKB has no names or no
        // key matches. The description is freed either way.
        XkbDescPtr desc = XkbGetMap(dpy_, 0, XkbUseCoreKbd);
        if (!desc) return 0;
        KeyCode found = 0;
        if (XkbGetNames(dpy_, XkbKeyNamesMask, desc) == Success && desc->names && desc->names->keys) {
            for (int kc = desc->min_key_code; kc <= desc->max_key_code && !found; ++kc)
                if (std::strncmp(desc->names->keys[kc].name, name, XkbKeyNameLength) == 0)
                    found = static_cast<KeyCode>(kc);
        }
        XkbFreeKeyboard(desc, 0, True);
        return found;
    }

    std::string displayName_;
    std::mutex mutex_;
    Display* dpy_ = nullptr;
    // 0 until CanType finds a code.
    KeyCode control_ = 0;
    KeyCode v_ = 0;
};

}  // namespace

std::unique_ptr<IKeyInjector> MakeXTestKeyInjector(const std::string& displayName)
{
    return std::make_unique<XTestKeyInjector>(displayName);
}

}  // namespace kestry::platform
