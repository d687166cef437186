#include "platform/display/sdl_display.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/core/trace.h"
#include "platform/display/sdl_keys.h"
#include "platform/display/x11_extras.h"
#include "platform/gfx/painter.h"
#include "platform/window/keys.h"

namespace kestry::platform {
namespace {

uint32_t Mods(SDL_Keymod m = SDL_GetModState())
{
    uint32_t out = 0;
    if (m & KMOD_SHIFT) out |= kModShift;
    if (m & KMOD_CTRL) out |= kModCtrl;
    if (m & KMOD_ALT) out |= kModAlt;
    return out;
}

class SdlDisplay : public IDisplay {
    struct Native {
        SDL_Window* window = nullptr;
        NativeWindowDesc desc;  // device pixels
        bool layered = false;
        bool argb = false;  // made with a 32-bit visual: the compositor shows its alpha
        bool shaped = false;
        bool shown = false;
        Point pos;  // screen position of the client area, device pixels
        Hwnd modalFor = kNoWindow;
        Surface icon;
        std::vector<uint8_t> mask;  // the shape last set, when shaped
        Size maskSize;
        // SDL's window surface (the X11 shared-memory image) as a Surface to
        // paint into; stale once SDL may have made the window surface again.
        Surface framebuffer;
        SDL_Surface* framebufferOf = nullptr;
        bool framebufferValid = false;
    };

public:
    bool Init(std::string* error)
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // The X11 framebuffer (shared memory) rather than a texture drawn by a
        // renderer: it keeps the window visual's pixel format, so layered
        // windows get ARGB, and it spares a texture upload per present.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            if (error) *error = SDL_GetError();
            return false;
        }
        wakeEvent_ = SDL_RegisterEvents(1);
        x11::IgnoreSendEventToGoneWindows();
        // Text input stays on. SDL turns a key into text when it reads the
        // key, which may be before the click that opens an edit is handled;
        // with text input off then, what was typed right after the click
        // would be lost. Text reaches whichever window has the focus when it
        // is handled, as characters do on the original platform.
        SDL_StartTextInput();
        int dpi = x11::ReadXftDpi();
        if (dpi <= 0) {
            const char* scale = std::getenv("GDK_SCALE");
            int s = scale ? std::atoi(scale) : 0;
            dpi = s > 0 ? s * 96 : 96;
        }
        dpi_ = dpi;
        return true;
    }

    ~SdlDisplay() override
    {
        for (auto& [h, w] : windows_) SDL_DestroyWindow(w.window);
        for (auto& [k, c] : cursors_) SDL_FreeCursor(c);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void SetScale(double scale) override { scale_ = scale > 0 ? scale : 1.0; }

    int Phys(int v) const { return static_cast<int>(std::lround(v * scale_)); }
    Rect Phys(const Rect& r) const { return {Phys(r.left), Phys(r.top), Phys(r.right), Phys(r.bottom)}; }
    int Logical(int v) const { return static_cast<int>(std::floor(v / scale_)); }
    Point Logical(Point p) const { return {Logical(p.x), Logical(p.y)}; }
    Rect Logical(const Rect& r) const { return {Logical(r.left), Logical(r.top), Logical(r.right), Logical(r.bottom)}; }

    // Per-pixel alpha on screen needs a compositing manager and a 32-bit visual.
    bool WantArgb(bool layered) { return layered && probe_.CompositorRunning() && probe_.ArgbVisual() != 0; }

    SDL_Window* MakeWindow(const NativeWindowDesc& d, bool argb)
    {
        Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
        // SDL refuses a window with more than one of utility, pop-up menu and
        // tooltip: the kind decides, a tool window is a utility otherwise.
        if (d.kind == WindowKind::PopupMenu)
            flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
        else if (d.kind == WindowKind::Tooltip)
            flags |= SDL_WINDOW_TOOLTIP | SDL_WINDOW_SKIP_TASKBAR;
        else if (d.tool)
            flags |= SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY;
        if (d.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        // The visual hint applies to the next window only.
        if (argb) SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(probe_.ArgbVisual()).c_str());
        SDL_Window* w = SDL_CreateWindow(d.title.c_str(), d.rect.left, d.rect.top, std::max(1, d.rect.Width()),
                                         std::max(1, d.rect.Height()), flags);
        if (argb) SDL_ResetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID);
        return w;
    }

    void Remake(Hwnd hwnd, Native& n, bool argb)
    {
        int cw, ch;
        SDL_GetWindowSize(n.window, &cw, &ch);
        NativeWindowDesc d = n.desc;
        d.rect = Rect::FromXywh(n.pos.x, n.pos.y, cw, ch);
        d.title = SDL_GetWindowTitle(n.window);
        d.topmost = (SDL_GetWindowFlags(n.window) & SDL_WINDOW_ALWAYS_ON_TOP) != 0;
        SDL_Window* w = MakeWindow(d, argb);
        if (!w) return;
        ids_.erase(SDL_GetWindowID(n.window));
        n.framebuffer = Surface();
        n.framebufferOf = nullptr;
        n.framebufferValid = false;
        SDL_DestroyWindow(n.window);
        n.window = w;
        n.desc = d;
        n.argb = argb;
        n.shaped = false;
        n.mask.clear();
        ids_[SDL_GetWindowID(w)] = hwnd;
        if (!n.icon.Empty()) ApplyIcon(w, n.icon);
        if (SDL_Window* o = Win(n.modalFor)) SDL_SetWindowModalFor(w, o);
        for (auto& [h, other] : windows_)
            if (other.modalFor == hwnd) SDL_SetWindowModalFor(other.window, w);
        if (n.shown) SDL_ShowWindow(w);
    }

    bool CreateWindow(Hwnd hwnd, const NativeWindowDesc& desc) override
    {
        NativeWindowDesc d = desc;
        d.rect = Phys(desc.rect);
        bool argb = WantArgb(d.layered);
        SDL_Window* w = MakeWindow(d, argb);
        if (!w) return false;
        Native& n = windows_[hwnd];
        n.window = w;
        n.desc = d;
        n.layered = d.layered;
        n.argb = argb;
        n.pos = {d.rect.left, d.rect.top};
        ids_[SDL_GetWindowID(w)] = hwnd;
        return true;
    }

    void SetLayered(Hwnd hwnd, bool layered) override
    {
        auto it = windows_.find(hwnd);
        if (it == windows_.end()) return;
        Native& n = it->second;
        n.layered = layered;
        n.desc.layered = layered;
        // A window turned layered after creation gets its 32-bit visual now;
        // the visual of an X window is fixed, so the window is made again.
        if (layered && !n.argb && WantArgb(true)) Remake(hwnd, n, true);
    }

    void DestroyWindow(Hwnd hwnd) override
    {
        auto it = windows_.find(hwnd);
        if (it == windows_.end()) return;
        ids_.erase(SDL_GetWindowID(it->second.window));
        SDL_DestroyWindow(it->second.window);
        windows_.erase(it);
    }

    SDL_Window* Win(Hwnd h) const
    {
        auto it = windows_.find(h);
        return it == windows_.end() ? nullptr : it->second.window;
    }

    void ShowWindow(Hwnd h, bool show, bool activate) override
    {
        SDL_Window* w = Win(h);
        if (!w) return;
        windows_[h].shown = show;
        if (!show) {
            SDL_HideWindow(w);
            return;
        }
        SDL_ShowWindow(w);
        if (activate) SDL_RaiseWindow(w);
    }

    void MoveWindow(Hwnd h, const Rect& logical) override
    {
        Rect r = Phys(logical);
        SDL_Window* w = Win(h);
        if (!w) return;
        int cw, ch;
        SDL_GetWindowSize(w, &cw, &ch);
        if (cw != r.Width() || ch != r.Height()) SDL_SetWindowSize(w, std::max(1, r.Width()), std::max(1, r.Height()));
        SDL_SetWindowPosition(w, r.left, r.top);
        // Until the window manager reports where it put the window.
        windows_[h].pos = {r.left, r.top};
    }

    void SetTitle(Hwnd h, const std::string& title) override
    {
        if (SDL_Window* w = Win(h)) SDL_SetWindowTitle(w, title.c_str());
    }
    void SetTopmost(Hwnd h, bool topmost) override
    {
        if (SDL_Window* w = Win(h)) SDL_SetWindowAlwaysOnTop(w, topmost ? SDL_TRUE : SDL_FALSE);
    }
    // SDL sets the taskbar hint and the window type at creation only: the
    // window is made again with them (before it is shown, as a rule).
    void SetToolWindow(Hwnd h, bool tool) override
    {
        auto it = windows_.find(h);
        if (it == windows_.end() || it->second.desc.tool == tool) return;
        it->second.desc.tool = tool;
        Remake(h, it->second, it->second.argb);
    }
    void SetModalFor(Hwnd h, Hwnd owner) override
    {
        SDL_Window* w = Win(h);
        SDL_Window* o = Win(owner);
        if (w) windows_[h].modalFor = owner;
        if (w && o) SDL_SetWindowModalFor(w, o);
    }
    void Raise(Hwnd h) override
    {
        SDL_Window* w = Win(h);
        if (!w) return;
        SDL_RaiseWindow(w);
        if (!(SDL_GetWindowFlags(w) & (SDL_WINDOW_POPUP_MENU | SDL_WINDOW_TOOLTIP))) x11::Activate(w);
    }
    void Minimize(Hwnd h) override
    {
        if (SDL_Window* w = Win(h)) SDL_MinimizeWindow(w);
    }
    void Restore(Hwnd h) override
    {
        if (SDL_Window* w = Win(h)) SDL_RestoreWindow(w);
    }

    void SetIcon(Hwnd h, const Surface& image) override
    {
        SDL_Window* w = Win(h);
        if (!w || image.Empty()) return;
        windows_[h].icon = image.Copy();
        ApplyIcon(w, image);
    }

    static void ApplyIcon(SDL_Window* w, const Surface& image)
    {
        // SDL wants straight alpha.
        Surface straight = image.Copy();
        for (int y = 0; y < straight.Height(); ++y) {
            Argb* row = straight.Row(y);
            for (int x = 0; x < straight.Width(); ++x) {
                uint32_t a = row[x] >> 24;
                if (a == 0 || a == 255) continue;
                auto un = [a](uint32_t c) { return std::min<uint32_t>(255, c * 255 / a); };
                row[x] =
                    (a << 24) | (un((row[x] >> 16) & 0xFF) << 16) | (un((row[x] >> 8) & 0xFF) << 8) | un(row[x] & 0xFF);
            }
        }
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(straight.Row(0), straight.Width(), straight.Height(), 32,
                                                            straight.Stride(), SDL_PIXELFORMAT_ARGB8888);
        if (!s) return;
        SDL_SetWindowIcon(w, s);
        SDL_FreeSurface(s);
    }

    Surface* Framebuffer(Hwnd h, bool* fresh) override
    {
        auto it = windows_.find(h);
        if (it == windows_.end() || scale_ != 1.0) return nullptr;
        Native& n = it->second;
        if (n.layered || n.shaped) return nullptr;
        SDL_Surface* target = SDL_GetWindowSurface(n.window);
        if (!target || SDL_MUSTLOCK(target)) return nullptr;
        const Uint32 fmt = target->format->format;
        if (fmt != SDL_PIXELFORMAT_ARGB8888 && fmt != SDL_PIXELFORMAT_RGB888) return nullptr;
        bool made = false;
        if (!n.framebufferValid || n.framebufferOf != target || n.framebuffer.Row(0) != target->pixels ||
            n.framebuffer.Width() != target->w || n.framebuffer.Height() != target->h) {
            // Painting leaves premultiplied ARGB, which an opaque window shows as
            // it is (the X server ignores the top byte of a 24-bit visual).
            n.framebuffer = Surface::Wrap(target->pixels, target->w, target->h, target->pitch);
            n.framebufferOf = target;
            n.framebufferValid = !n.framebuffer.Empty();
            made = true;
        }
        if (!n.framebufferValid) return nullptr;
        if (fresh) *fresh = made;
        return &n.framebuffer;
    }

    uint64_t NativeId(Hwnd h) const override
    {
        auto it = windows_.find(h);
        return it == windows_.end() ? 0 : x11::WindowId(it->second.window);
    }

    void Present(Hwnd h, const Surface& logical, const Rect& logicalDirty, bool layered, Argb background) override
    {
        auto it = windows_.find(h);
        if (it == windows_.end() || logical.Empty()) return;
        Surface stretched;
        Rect dirty = logicalDirty;
        if (scale_ != 1.0) {
            // Not DPI-aware: the screen shows the logical image stretched.
            stretched = Surface(Phys(logical.Width()), Phys(logical.Height()));
            Painter p(stretched);
            p.StretchBlit(logical, {0, 0, logical.Width(), logical.Height()},
                          {0, 0, stretched.Width(), stretched.Height()}, BlendMode::SourceCopy);
            dirty = {0, 0, stretched.Width(), stretched.Height()};
        }
        const Surface& image = scale_ != 1.0 ? stretched : logical;
        Native& n = it->second;
        SDL_Surface* target = SDL_GetWindowSurface(n.window);
        if (!target) return;
        Uint32 fmt = target->format->format;
        if (fmt != SDL_PIXELFORMAT_ARGB8888 && fmt != SDL_PIXELFORMAT_RGB888) return;
        Rect d = dirty.Intersect({0, 0, std::min(image.Width(), target->w), std::min(image.Height(), target->h)});
        if (d.IsEmpty()) return;
        image.Flush();
        if (n.framebufferValid && &image == &n.framebuffer && n.framebufferOf == target) {
            // Painted in place: only the dirty area is shown.
            SDL_Rect rect{d.left, d.top, d.Width(), d.Height()};
            SDL_UpdateWindowSurfaceRects(n.window, &rect, 1);
            TraceFrame(n.window);
            return;
        }
        if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
        auto* base = static_cast<uint8_t*>(target->pixels);
        // A 32-bit window takes the premultiplied pixels as they are and the
        // compositor blends them over the desktop.
        bool asIs = !layered || (n.argb && fmt == SDL_PIXELFORMAT_ARGB8888);
        for (int y = d.top; y < d.bottom; ++y) {
            const Argb* src = image.Row(y) + d.left;
            auto* dst = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * target->pitch) + d.left;
            if (asIs) {
                std::memcpy(dst, src, static_cast<size_t>(d.Width()) * 4);
                continue;
            }
            // Without per-pixel alpha on screen: composite over the base colour;
            // the shape mask cuts away what is mostly transparent.
            for (int x = 0; x < d.Width(); ++x) {
                uint32_t s = src[x];
                uint32_t a = s >> 24;
                if (a == 255) {
                    dst[x] = s;
                } else if (a == 0) {
                    dst[x] = background;
                } else {
                    uint32_t inv = 255 - a;
                    auto ch = [&](int shift) {
                        return (((s >> shift) & 0xFF) + (((background >> shift) & 0xFF) * inv + 127) / 255) & 0xFF;
                    };
                    dst[x] = 0xFF000000u | (ch(16) << 16) | (ch(8) << 8) | ch(0);
                }
            }
        }
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        SDL_Rect rect{d.left, d.top, d.Width(), d.Height()};
        SDL_UpdateWindowSurfaceRects(n.window, &rect, 1);
        if (layered || n.shaped) UpdateShape(n, image, d, layered);
        TraceFrame(n.window);
    }

    // With KM_TRACE_FRAMES set, every frame shown is a trace line, so that
    // end-to-end checks can wait for the screen to show a change.
    static void TraceFrame(SDL_Window* w)
    {
        static const bool enabled = std::getenv("KM_TRACE_FRAMES") != nullptr;
        static unsigned long long frames = 0;
        if (enabled) TraceF("km: frame %llu %s", ++frames, SDL_GetWindowTitle(w));
    }

    // Layered windows without a compositor are cut to their mostly opaque
    // pixels; with one, the alpha shows and only clicks on fully transparent
    // pixels are let through to what lies below.
    void UpdateShape(Native& n, const Surface& image, const Rect& dirty, bool layered)
    {
        x11::ShapeKind kind = n.argb ? x11::ShapeKind::Input : x11::ShapeKind::Bounding;
        if (!layered) {
            x11::SetShape(n.window, kind, {}, 0, 0);
            n.shaped = false;
            n.mask.clear();
            return;
        }
        uint32_t threshold = n.argb ? 1 : 128;
        int w = image.Width(), h = image.Height();
        int stride = (w + 7) / 8;
        // Only the bytes over the changed rectangle are worked out again.
        Rect area = dirty;
        if (!n.shaped || n.maskSize.cx != w || n.maskSize.cy != h) {
            n.mask.assign(static_cast<size_t>(stride) * h, 0);
            n.maskSize = {w, h};
            area = {0, 0, w, h};
        }
        bool changed = !n.shaped;
        int firstByte = area.left / 8, endByte = (area.right + 7) / 8;
        for (int y = area.top; y < area.bottom; ++y) {
            const Argb* row = image.Row(y);
            uint8_t* bits = n.mask.data() + static_cast<size_t>(y) * stride;
            for (int b = firstByte; b < endByte; ++b) {
                uint8_t byte = 0;
                int x0 = b * 8, x1 = std::min(w, x0 + 8);
                for (int x = x0; x < x1; ++x)
                    if ((row[x] >> 24) >= threshold) byte |= static_cast<uint8_t>(1u << (x - x0));
                if (bits[b] != byte) {
                    bits[b] = byte;
                    changed = true;
                }
            }
        }
        if (!changed) return;
        x11::SetShape(n.window, kind, n.mask, w, h);
        n.shaped = true;
    }

    bool BeginMoveDrag(Hwnd h, Point screen) override
    {
        SDL_Window* w = Win(h);
        return w && x11::BeginMove(w, {Phys(screen.x), Phys(screen.y)});
    }

    void SetCursor(CursorKind kind) override
    {
        std::vector<SDL_Window*> all;
        for (auto& [h, n] : windows_) all.push_back(n.window);
        if (kind == CursorKind::Help) {
            if (x11::DefineHelpCursor(all)) {
                helpShown_ = true;
                return;
            }
            kind = CursorKind::Arrow;
        }
        if (helpShown_) {
            x11::UndefineCursor(all);
            helpShown_ = false;
        }
        SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
        switch (kind) {
            case CursorKind::Wait:
                id = SDL_SYSTEM_CURSOR_WAIT;
                break;
            case CursorKind::Cross:
                id = SDL_SYSTEM_CURSOR_CROSSHAIR;
                break;
            case CursorKind::SizeWE:
                id = SDL_SYSTEM_CURSOR_SIZEWE;
                break;
            case CursorKind::SizeNS:
                id = SDL_SYSTEM_CURSOR_SIZENS;
                break;
            case CursorKind::Hand:
                id = SDL_SYSTEM_CURSOR_HAND;
                break;
            default:
                break;
        }
        SDL_Cursor*& c = cursors_[id];
        if (!c) c = SDL_CreateSystemCursor(id);
        if (c) SDL_SetCursor(c);
    }

    void CaptureMouse(bool capture) override
    {
        captured_ = capture;
        SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
    }

    Point CursorPos() const override
    {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        return Logical(Point{x, y});
    }

    std::vector<Monitor> Monitors() const override
    {
        std::vector<Monitor> out;
        int n = SDL_GetNumVideoDisplays();
        for (int i = 0; i < n; ++i) {
            SDL_Rect b, u;
            if (SDL_GetDisplayBounds(i, &b) != 0) continue;
            if (SDL_GetDisplayUsableBounds(i, &u) != 0) u = b;
            out.push_back(
                {Logical(Rect::FromXywh(b.x, b.y, b.w, b.h)), Logical(Rect::FromXywh(u.x, u.y, u.w, u.h)), dpi_});
        }
        return out;
    }

    int Dpi() const override { return dpi_; }

    // Text input is always on (see Init): an edit taking the focus places the input method's window.
    void SetTextInput(bool on, const Rect& r) override
    {
        if (!on) return;
        Rect p = Phys(r);
        SDL_Rect rect{p.left, p.top, p.Width(), p.Height()};
        SDL_SetTextInputRect(&rect);
        if (!SDL_IsTextInputActive()) SDL_StartTextInput();
    }

    bool SetClipboardText(const std::string& utf8) override { return SDL_SetClipboardText(utf8.c_str()) == 0; }
    std::string ClipboardText() override
    {
        char* t = SDL_GetClipboardText();
        std::string out = t ? t : "";
        SDL_free(t);
        return out;
    }

    // A compositing manager may start or stop while a layered window lives
    // (a program started before the desktop's compositor). While there are
    // layered windows it is asked again about once a second, and a window
    // that no longer matches is made again (and painted again when exposed).
    bool AnyLayered() const
    {
        for (auto& [h, n] : windows_)
            if (n.layered) return true;
        return false;
    }

    void CheckCompositor()
    {
        Uint64 now = SDL_GetTicks64();
        if (now - compositorCheckedAt_ < kCompositorCheckMs || !AnyLayered()) return;
        compositorCheckedAt_ = now;
        bool argb = WantArgb(true);
        for (auto& [h, n] : windows_)
            if (n.layered && n.argb != argb) Remake(h, n, argb);
    }

    void Wait(int timeoutMs) override
    {
        if (AnyLayered() && (timeoutMs < 0 || timeoutMs > kCompositorCheckMs)) timeoutMs = kCompositorCheckMs;
        if (timeoutMs < 0)
            SDL_WaitEvent(nullptr);
        else
            SDL_WaitEventTimeout(nullptr, timeoutMs);
    }

    void Wake() override
    {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = wakeEvent_;
        SDL_PushEvent(&e);
    }

    bool Poll(DisplayEvent& out) override
    {
        CheckCompositor();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (Translate(e, out)) return true;
        }
        return false;
    }

private:
    Hwnd FromId(Uint32 id) const
    {
        auto it = ids_.find(id);
        return it == ids_.end() ? kNoWindow : it->second;
    }

    Point ScreenPoint(Hwnd h, int x, int y) const
    {
        // While the mouse is captured (or the window is moving) ask the server:
        // window-relative coordinates would lag behind the window's position.
        auto it = windows_.find(h);
        if (captured_ || it == windows_.end()) return CursorPos();
        int wx = it->second.pos.x, wy = it->second.pos.y;
        return Logical(Point{wx + x, wy + y});
    }

    bool Translate(const SDL_Event& e, DisplayEvent& out)
    {
        out = DisplayEvent();
        switch (e.type) {
            case SDL_MOUSEMOTION:
                out.type = DisplayEventType::MouseMove;
                out.hwnd = FromId(e.motion.windowID);
                out.screen = ScreenPoint(out.hwnd, e.motion.x, e.motion.y);
                out.mods = Mods();
                return true;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    out.button = MouseButton::Left;
                else if (e.button.button == SDL_BUTTON_RIGHT)
                    out.button = MouseButton::Right;
                else if (e.button.button == SDL_BUTTON_MIDDLE)
                    out.button = MouseButton::Middle;
                else
                    return false;
                out.type = e.type == SDL_MOUSEBUTTONDOWN ? DisplayEventType::MouseDown : DisplayEventType::MouseUp;
                out.hwnd = FromId(e.button.windowID);
                out.screen = ScreenPoint(out.hwnd, e.button.x, e.button.y);
                out.mods = Mods();
                return true;
            case SDL_MOUSEWHEEL: {
                int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                if (y == 0) return false;
                out.type = DisplayEventType::Wheel;
                out.hwnd = FromId(e.wheel.windowID);
                out.screen = CursorPos();
                out.wheelNotches = y;
                out.mods = Mods();
                return true;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                out.type = e.type == SDL_KEYDOWN ? DisplayEventType::KeyDown : DisplayEventType::KeyUp;
                out.hwnd = FromId(e.key.windowID);
                out.vk = VirtualKeyFromSdl(e.key.keysym.scancode, e.key.keysym.sym);
                // The modifiers held when the key went down or up: by the time the event is
                // read, later events (Ctrl let go after Ctrl+A) may have changed the state.
                out.mods = Mods(static_cast<SDL_Keymod>(e.key.keysym.mod));
                out.repeat = e.key.repeat != 0;
                return out.vk != 0;
            case SDL_TEXTINPUT:
                out.type = DisplayEventType::Text;
                out.hwnd = FromId(e.text.windowID);
                out.text = e.text.text;
                return true;
            case SDL_TEXTEDITING:
                out.type = DisplayEventType::TextEditing;
                out.hwnd = FromId(e.edit.windowID);
                out.text = e.edit.text;
                return true;
            case SDL_WINDOWEVENT: {
                out.hwnd = FromId(e.window.windowID);
                if (!out.hwnd) return false;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        out.type = DisplayEventType::Close;
                        return true;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        out.type = DisplayEventType::FocusGained;
                        return true;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        out.type = DisplayEventType::FocusLost;
                        return true;
                    case SDL_WINDOWEVENT_LEAVE:
                        out.type = DisplayEventType::MouseLeave;
                        return true;
                    case SDL_WINDOWEVENT_EXPOSED:
                        out.type = DisplayEventType::Exposed;
                        return true;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        out.type = DisplayEventType::Minimized;
                        return true;
                    case SDL_WINDOWEVENT_RESTORED:
                        out.type = DisplayEventType::Restored;
                        return true;
                    case SDL_WINDOWEVENT_MOVED: {
                        // SDL's position can be off after a window manager
                        // reparents the window (an event from before the
                        // reparenting read against the new parent): ask the server.
                        Native& n = windows_[out.hwnd];
                        Point p{e.window.data1, e.window.data2};
                        x11::RootPosition(n.window, p);
                        n.pos = p;
                        out.type = DisplayEventType::Moved;
                        out.rect = Logical(Rect::FromXywh(p.x, p.y, 0, 0));
                        return true;
                    }
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        // SDL makes the window surface again at its next request.
                        windows_[out.hwnd].framebufferValid = false;
                        out.type = DisplayEventType::Resized;
                        out.rect = Logical(Rect::FromXywh(0, 0, e.window.data1, e.window.data2));
                        return true;
                    }
                    default:
                        return false;
                }
            }
            default:
                return false;  // SDL_QUIT and our own wake-ups included
        }
    }

    static constexpr int kCompositorCheckMs = 1000;
    x11::Probe probe_;
    Uint64 compositorCheckedAt_ = 0;
    std::map<Hwnd, Native> windows_;
    std::map<Uint32, Hwnd> ids_;
    std::map<SDL_SystemCursor, SDL_Cursor*> cursors_;
    Uint32 wakeEvent_ = 0;
    int dpi_ = 96;
    double scale_ = 1.0;
    bool captured_ = false;
    bool helpShown_ = false;
};

}  // namespace

std::unique_ptr<IDisplay> CreateSdlDisplay(std::string* error)
{
    auto d = std::make_unique<SdlDisplay>();
    if (!d->Init(error)) return nullptr;
    return d;
}

}  // namespace kestry::platform
