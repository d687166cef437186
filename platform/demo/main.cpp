// platform-demo: one window with shapes, an image, Latin and Chinese text and a
// working edit field, on the SDL display or headless.
//   platform-demo                      a real window until it is closed
//   platform-demo --headless --screenshot FILE
//                                      draws once, writes FILE (PNG) and exits
//   platform-demo --exit-after MS      a real window that closes itself (for checks)

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/core/clock.h"
#include "platform/display/headless_display.h"
#include "platform/display/sdl_display.h"
#include "platform/window/create.h"
#include "platform/window/window_system.h"

using namespace kestry::platform;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr uint32_t kEditId = 103;
constexpr uint32_t kExitTimer = 1;

void Text(cairo_t* cr, const char* text, const char* font, double x, double y, double r, double g, double b)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, text, -1);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(desc);
    g_object_unref(layout);
}

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// A small picture made once: a gradient tile with a ring, as a decoded image would be.
Surface MakeImage()
{
    Surface img(96, 96);
    cairo_t* cr = cairo_create(static_cast<cairo_surface_t*>(img.NativeHandle()));
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, 0, 96, 96);
    cairo_pattern_add_color_stop_rgb(grad, 0, 1.0, 0.29, 0.0);
    cairo_pattern_add_color_stop_rgb(grad, 1, 0.2, 0.1, 0.6);
    cairo_set_source(cr, grad);
    RoundRect(cr, 0, 0, 96, 96, 12);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_set_line_width(cr, 6);
    cairo_arc(cr, 48, 48, 26, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_pattern_destroy(grad);
    cairo_destroy(cr);
    return img;
}

class DemoWindow : public IWindowHandler {
public:
    explicit DemoWindow(IWindowSystem& ws) : ws_(ws), image_(MakeImage()) {}

    Hwnd Create(int x, int y)
    {
        WindowDesc d;
        d.title = "Kestry platform demo";
        d.style = WS_POPUP | WS_VISIBLE;
        d.rect = Rect::FromXywh(x, y, kWidth, kHeight);
        hwnd_ = ws_.Create(d, this);
        if (!hwnd_) return kNoWindow;
        WindowDesc e;
        e.className = "EditWindow";
        e.baseClass = BaseClass::Edit;
        e.style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
        e.rect = Rect::FromXywh(40, 320, 300, 28);
        e.owner = hwnd_;
        e.controlId = kEditId;
        edit_ = ws_.Create(e, nullptr);
        if (IEmbeddedEdit* ed = ws_.Edit(edit_)) {
            ed->SetFont("Segoe UI", 16);
            ed->SetMargins(6, 6);
            ed->SetLimit(32);
        }
        ws_.SetText(edit_, "Edit me: 1600 DPI");
        ws_.SetFocus(edit_);
        return hwnd_;
    }

    LResult OnMessage(Hwnd h, uint32_t msg, WParam w, LParam l) override
    {
        switch (msg) {
            case WM_PAINT:
                Paint();
                return 0;
            case WM_CTLCOLOREDIT: {
                auto* c = reinterpret_cast<EditColours*>(w);
                c->textColour = 0xF0F0F0;
                c->backColour = 0x0A0A0A;
                return 1;
            }
            case WM_LBUTTONDOWN:
                // A press outside the edit ends editing, as the dialogs do; a
                // press elsewhere moves the window.
                ws_.SetFocus(h);
                ws_.SendMessage(h, WM_NCLBUTTONDOWN, HTCAPTION,
                                MakeLParam(ws_.ClientToScreen(h, {SignedLo(l), SignedHi(l)}).x,
                                           ws_.ClientToScreen(h, {SignedLo(l), SignedHi(l)}).y));
                return 0;
            case WM_COMMAND:
                if (LoWord(w) == kEditId && HiWord(w) == EN_CHANGE) ++changes_;
                return 0;
            case WM_KEYDOWN:
                if (w == 0x1B) ws_.PostMessage(h, WM_CLOSE, 0, 0);  // Escape
                return 0;
            case WM_TIMER:
                if (w == kExitTimer) ws_.PostMessage(h, WM_CLOSE, 0, 0);
                return 0;
            case WM_DESTROY:
                ws_.PostQuit(0);
                return 0;
            default:
                return ws_.DefWindowProc(h, msg, w, l);
        }
    }

    bool Presented() const { return presented_; }
    Hwnd Handle() const { return hwnd_; }

private:
    void Paint()
    {
        Surface back(kWidth, kHeight);
        cairo_t* cr = cairo_create(static_cast<cairo_surface_t*>(back.NativeHandle()));
        cairo_set_source_rgb(cr, 0x14 / 255.0, 0x14 / 255.0, 0x18 / 255.0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 1.0, 0x4B / 255.0, 0.0);  // the highlight orange
        cairo_rectangle(cr, 0, 0, kWidth, 4);
        cairo_fill(cr);
        // Shapes: a rectangle, a rounded rectangle, a circle and a frame.
        cairo_set_source_rgb(cr, 0.2, 0.6, 0.9);
        cairo_rectangle(cr, 40, 40, 120, 80);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.3, 0.8, 0.4);
        RoundRect(cr, 180, 40, 120, 80, 14);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.95, 0.8, 0.2);
        cairo_arc(cr, 370, 80, 40, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
        cairo_set_line_width(cr, 2);
        cairo_rectangle(cr, 29, 29, 581, 111);
        cairo_stroke(cr);
        // The image.
        cairo_set_source_surface(cr, static_cast<cairo_surface_t*>(image_.NativeHandle()), 480, 36);
        cairo_paint(cr);
        // Latin and Chinese text.
        Text(cr, "Kestry Mouse \xE2\x80\x94 platform demo", "Sans Bold 20px", 40, 170, 1, 1, 1);
        Text(cr, "\xE9\x85\x8D\xE7\xBD\xAE\xE6\x96\x87\xE4\xBB\xB6 \xE9\xBC\xA0\xE6\xA0\x87\xE8\xAE\xBE\xE7\xBD\xAE",
             "Noto Sans CJK SC 24px", 40, 215, 1.0, 0.6, 0.3);
        Text(cr, "Type in the field below; Escape closes.", "Sans 14px", 40, 280, 0.7, 0.7, 0.7);
        cairo_destroy(cr);
        back.MarkDirty();
        ws_.Present(hwnd_, back, Rect{0, 0, kWidth, kHeight});
        presented_ = true;
    }

    IWindowSystem& ws_;
    Surface image_;
    Hwnd hwnd_ = kNoWindow;
    Hwnd edit_ = kNoWindow;
    int changes_ = 0;
    bool presented_ = false;
};

int Usage()
{
    std::fprintf(stderr, "usage: platform-demo [--headless --screenshot FILE] [--exit-after MS] [--x X --y Y]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    bool headless = false;
    std::string screenshot;
    int x = 0, y = 0;
    int exitAfterMs = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless")
            headless = true;
        else if (a == "--screenshot" && i + 1 < argc)
            screenshot = argv[++i];
        else if (a == "--exit-after" && i + 1 < argc)
            exitAfterMs = std::atoi(argv[++i]);
        else if (a == "--x" && i + 1 < argc)
            x = std::atoi(argv[++i]);
        else if (a == "--y" && i + 1 < argc)
            y = std::atoi(argv[++i]);
        else
            return Usage();
    }

    std::unique_ptr<HeadlessDisplay> headlessDisplay;
    std::unique_ptr<IDisplay> sdlDisplay;
    IDisplay* display = nullptr;
    if (headless) {
        headlessDisplay = std::make_unique<HeadlessDisplay>(SystemClock());
        display = headlessDisplay.get();
    } else {
        std::string error;
        sdlDisplay = CreateSdlDisplay(&error);
        if (!sdlDisplay) {
            std::fprintf(stderr, "platform-demo: no display (%s); try --headless\n", error.c_str());
            return 1;
        }
        display = sdlDisplay.get();
    }
    std::unique_ptr<IWindowSystem> ws = CreateWindowSystem(*display, SystemClock());
    DemoWindow demo(*ws);
    if (!demo.Create(x, y)) {
        std::fprintf(stderr, "platform-demo: cannot create the window\n");
        return 1;
    }

    Msg msg;
    if (headless) {
        // Run until the window has been drawn, then write what was presented.
        while (!demo.Presented() && ws->GetMessage(msg)) ws->Dispatch(msg);
        if (!screenshot.empty() && !headlessDisplay->WritePng(demo.Handle(), screenshot)) {
            std::fprintf(stderr, "platform-demo: cannot write %s\n", screenshot.c_str());
            return 1;
        }
        return 0;
    }
    if (exitAfterMs > 0) ws->SetTimer(demo.Handle(), kExitTimer, static_cast<uint32_t>(exitAfterMs));
    while (ws->GetMessage(msg)) ws->Dispatch(msg);
    return 0;
}
