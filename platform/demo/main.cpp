// platform-demo: one window with shapes, an image, Latin and Chinese text and a
// working edit field, on the SDL display or headless.
//   platform-demo                      a real window until it is closed
//   platform-demo --headless --screenshot FILE
//                                      draws once, writes FILE (PNG) and exits
//   platform-demo --exit-after MS      a real window that closes itself (for checks)
//   platform-demo --layered            the window has per-pixel alpha: rounded,
//                                      transparent corners and a translucent band
//   platform-demo --extra-windows      also a tool window and a topmost window
//   platform-demo --report             prints the work area, each press (client
//                                      coordinates) and each move on standard output

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/display/headless_display.h"
#include "platform/display/sdl_display.h"
#include "platform/gfx/image.h"
#include "platform/gfx/painter.h"
#include "platform/gfx/text_renderer.h"
#include "platform/window/create.h"
#include "platform/window/window_system.h"

using namespace kestry::platform;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr uint32_t kEditId = 103;
constexpr uint32_t kExitTimer = 1;
constexpr int kCornerRadius = 48;
// The translucent band of the layered window: half-transparent black.
constexpr Rect kBand{560, 150, 640, 250};

struct Options {
    bool layered = false;
    bool extraWindows = false;
    bool report = false;
};

// A small plain window: the tool window and the topmost window.
class PlainWindow : public IWindowHandler {
public:
    PlainWindow(IWindowSystem& ws, Argb colour) : ws_(ws), colour_(colour) {}

    Hwnd Create(const std::string& title, uint32_t exStyle, Rect rect)
    {
        WindowDesc d;
        d.title = title;
        d.style = WS_POPUP | WS_VISIBLE;
        d.exStyle = exStyle;
        d.rect = rect;
        hwnd_ = ws_.Create(d, this);
        return hwnd_;
    }

    LResult OnMessage(Hwnd h, uint32_t msg, WParam w, LParam l) override
    {
        if (msg != WM_PAINT) return ws_.DefWindowProc(h, msg, w, l);
        Rect client = ws_.GetClientRect(h);
        Surface back(client.Width(), client.Height());
        back.Clear(colour_);
        ws_.Present(h, back, client);
        return 0;
    }

private:
    IWindowSystem& ws_;
    Argb colour_;
    Hwnd hwnd_ = kNoWindow;
};

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A small picture: a gradient tile with a ring, encoded as PNG and decoded
// again through the image loader, as the skins are.
Image MakeImage()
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
    img.MarkDirty();
    std::vector<uint8_t> png;
    cairo_surface_write_to_png_stream(static_cast<cairo_surface_t*>(img.NativeHandle()), AppendBytes, &png);
    return ImageLoader::FromMemory(png);
}

class DemoWindow : public IWindowHandler {
public:
    DemoWindow(IWindowSystem& ws, const Options& options) : ws_(ws), options_(options), image_(MakeImage()) {}

    Hwnd Create(int x, int y)
    {
        WindowDesc d;
        d.title = "Kestry platform demo";
        d.style = WS_POPUP | WS_VISIBLE;
        d.rect = Rect::FromXywh(x, y, kWidth, kHeight);
        hwnd_ = ws_.Create(d, this);
        if (!hwnd_) return kNoWindow;
        // Made layered after creation, as the dialogs do in their set-up.
        if (options_.layered) ws_.SetExStyle(hwnd_, ws_.GetExStyle(hwnd_) | WS_EX_LAYERED);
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
                if (options_.report) {
                    std::printf("press %d %d\n", SignedLo(l), SignedHi(l));
                    std::fflush(stdout);
                }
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
            case WM_MOVE:
                if (options_.report) {
                    std::printf("move %d %d\n", SignedLo(l), SignedHi(l));
                    std::fflush(stdout);
                }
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
        Painter p(back);
        if (options_.layered) {
            // Transparent outside the rounded body; a translucent band on the right.
            back.Clear(0);
            p.FillRoundRect({0, 0, kWidth, kHeight}, kCornerRadius, Color{0xFF141418});
            p.FillSolid(kBand, Color{0x80000000});
        } else {
            p.FillSolid({0, 0, kWidth, kHeight}, Color{0xFF141418});
        }
        // The highlight orange along the top, between the rounded corners.
        int inset = options_.layered ? kCornerRadius : 0;
        p.FillSolid({inset, 0, kWidth - inset, 4}, Color{0xFFFF4B00});
        // Shapes: a rectangle, a rounded rectangle, a circle and a frame.
        p.Fill(Rect::FromXywh(40, 40, 120, 80), Color{0xFF3399E6});
        p.FillRoundRect({180, 40, 120, 80}, 14, Color{0xFF4DCC66});
        p.FillRoundRect({330, 40, 80, 80}, 40, Color{0xFFF2CC33});
        p.Frame(Rect::FromXywh(28, 28, 584, 114), Color{0xFFCCCCCC}, 2);
        // The image.
        if (!image_.Empty())
            p.Blit(image_.Frame(), {0, 0, image_.Width(), image_.Height()}, {480, 36}, BlendMode::SourceOver);
        // Latin and Chinese text.
        TextRenderer::Draw(p, Rect::FromXywh(40, 168, 560, 32), "Kestry Mouse \xE2\x80\x94 platform demo",
                           FontSpec{"Segoe UI", 20, kFontBold}, Color{0xFFFFFFFF});
        TextRenderer::Draw(p, Rect::FromXywh(40, 212, 560, 40),
                           "\xE9\x85\x8D\xE7\xBD\xAE\xE6\x96\x87\xE4\xBB\xB6 "
                           "\xE9\xBC\xA0\xE6\xA0\x87\xE8\xAE\xBE\xE7\xBD\xAE",
                           FontSpec{"\xE9\xBB\x91\xE4\xBD\x93", 24, kFontRegular}, Color{0xFFFF9A4D});
        TextRenderer::Draw(p, Rect::FromXywh(40, 280, 560, 24), "Type in the field below; Escape closes.",
                           FontSpec{"Segoe UI", 14, kFontRegular}, Color{0xFFB3B3B3});
        ws_.Present(hwnd_, back, Rect{0, 0, kWidth, kHeight});
        presented_ = true;
    }

    IWindowSystem& ws_;
    Options options_;
    Image image_;
    Hwnd hwnd_ = kNoWindow;
    Hwnd edit_ = kNoWindow;
    int changes_ = 0;
    bool presented_ = false;
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: platform-demo [--headless --screenshot FILE] [--exit-after MS] [--x X --y Y]\n"
                 "                     [--layered] [--extra-windows] [--report]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    bool headless = false;
    std::string screenshot;
    int x = 0, y = 0;
    int exitAfterMs = 0;
    Options options;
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
        else if (a == "--layered")
            options.layered = true;
        else if (a == "--extra-windows")
            options.extraWindows = true;
        else if (a == "--report")
            options.report = true;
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
    DemoWindow demo(*ws, options);
    if (!demo.Create(x, y)) {
        std::fprintf(stderr, "platform-demo: cannot create the window\n");
        return 1;
    }
    PlainWindow tool(*ws, 0xFF3399E6);
    PlainWindow topmost(*ws, 0xFF4DCC66);
    if (options.extraWindows) {
        // Both made what they are after creation, as the UI library's pop-ups
        // and message box do.
        Hwnd t = tool.Create("Kestry tool window", 0, Rect::FromXywh(x + 660, y, 160, 100));
        ws->SetExStyle(t, ws->GetExStyle(t) | WS_EX_TOOLWINDOW);
        Hwnd m = topmost.Create("Kestry topmost window", 0, Rect::FromXywh(x + 660, y + 140, 160, 100));
        ws->SetWindowPos(m, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    if (options.report) {
        Rect work = ws->PrimaryMonitor().work;
        std::printf("workarea %d %d %d %d\n", work.left, work.top, work.Width(), work.Height());
        std::fflush(stdout);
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
