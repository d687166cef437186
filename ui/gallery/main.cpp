// ptk-gallery: the UI library's drawing and controls, one page at a time.
//   ptk-gallery [--page NAME]                     a real window until it is closed
//   ptk-gallery [--page NAME] --headless --screenshot FILE
//                                                 draws once, runs the page's scripted input
//                                                 (hover, clicks, waiting), writes FILE (PNG:
//                                                 the dialog and any pop-ups it opened), exits
//   ptk-gallery --exit-after MS                   a real window that closes itself
//   ptk-gallery --list                            the pages

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/display/headless_display.h"
#include "platform/gfx/painter.h"
#include "ui/gallery/gallery_dialog.h"
#include "ui/gallery/gallery_page.h"
#include "ui/window/manager.h"
#include "ui/window/ui_session.h"

using namespace kestry;
using namespace kestry::ui;
using namespace kestry::ui::gallery;

namespace {

constexpr uint32_t kExitTimer = 1;

int Usage()
{
    std::fprintf(stderr,
                 "usage: ptk-gallery [--page NAME] [--headless --screenshot FILE] [--exit-after MS] [--list]\n");
    return 2;
}

// Closes the dialog when its timer fires (for checks of the real window).
class TimedDialog : public GalleryDialog {
public:
    using GalleryDialog::GalleryDialog;
    LResult OnWindowMessage(uint32_t message, WParam wParam, LParam lParam) override
    {
        if (message == platform::WM_TIMER && wParam == kExitTimer) {
            PostMessageW(platform::WM_CLOSE, 1, 0);
            return 0;
        }
        return GalleryDialog::OnWindowMessage(message, wParam, lParam);
    }
};

// Input for a page's script on the headless display, on the fake clock.
class HeadlessScript : public GalleryScript {
public:
    HeadlessScript(GalleryDialog& dialog, UiSession& session, platform::FakeClock& clock)
        : dialog_(dialog), session_(session), clock_(clock)
    {
    }
    GalleryDialog& Dialog() override { return dialog_; }
    void MoveTo(Point client) override
    {
        session_.Headless()->InjectMouseMove(Screen(client));
        Run();
    }
    void Click(Point client, bool right) override
    {
        const auto button = right ? platform::MouseButton::Right : platform::MouseButton::Left;
        session_.Headless()->InjectMouseMove(Screen(client));
        session_.Headless()->InjectClick(Screen(client), button);
        Run();
    }
    void Key(uint32_t vk, uint32_t mods) override
    {
        session_.Headless()->InjectKey(vk, mods);
        Run();
    }
    void Wait(uint32_t ms) override
    {
        // In steps, so that what falls due runs in order.
        for (uint32_t done = 0; done < ms; done += 10) {
            clock_.Advance(std::min<uint32_t>(10, ms - done));
            Run();
        }
    }
    // Runs what is ready as the modal loop would (pre-translation first).
    void Run()
    {
        platform::IWindowSystem& ws = session_.Ws();
        platform::Msg m;
        while (ws.PeekMessage(m, true)) {
            if (m.message == platform::WM_QUIT) continue;
            if (!dialog_.IsLive() || !dialog_.PreTranslateMessage(&m)) ws.Dispatch(m);
        }
    }

private:
    Point Screen(Point client)
    {
        dialog_.ClientToScreen(client);
        return client;
    }
    GalleryDialog& dialog_;
    UiSession& session_;
    platform::FakeClock& clock_;
};

// Every shown window of the session drawn where it is, back to front, on a
// dark backdrop; a lone window is written as it is.
bool WriteScreenshot(UiSession& session, platform::Hwnd dialog, const std::string& path)
{
    platform::HeadlessDisplay& display = *session.Headless();
    std::vector<platform::Hwnd> shown;
    for (platform::Hwnd h : display.ZOrder())
        if (!display.Presented(h).Empty()) shown.push_back(h);
    if (shown.size() <= 1) return display.WritePng(dialog, path);
    Rect all;
    for (platform::Hwnd h : shown)
        all = all.IsEmpty() ? session.Ws().GetWindowRect(h) : all.Union(session.Ws().GetWindowRect(h));
    platform::Surface canvas(all.Width(), all.Height());
    {
        platform::Painter p(canvas);
        p.FillSolid(Rect{0, 0, all.Width(), all.Height()}, platform::Color{0xFF202024});
        for (platform::Hwnd h : shown) {
            const platform::Surface& img = display.Presented(h);
            const Rect r = session.Ws().GetWindowRect(h);
            p.Blit(img, Rect{0, 0, img.Width(), img.Height()}, {r.left - all.left, r.top - all.top},
                   platform::BlendMode::SourceOver);
        }
    }
    return canvas.WritePng(path);
}

}  // namespace

int main(int argc, char** argv)
{
    bool headless = false;
    std::string screenshot, pageName = "paint";
    int exitAfterMs = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless")
            headless = true;
        else if (a == "--screenshot" && i + 1 < argc)
            screenshot = argv[++i];
        else if (a == "--page" && i + 1 < argc)
            pageName = argv[++i];
        else if (a == "--exit-after" && i + 1 < argc)
            exitAfterMs = std::atoi(argv[++i]);
        else if (a == "--list") {
            for (const GalleryPage& p : GalleryPages())
                std::printf("%-12s %s\n", p.name.c_str(), p.description.c_str());
            return 0;
        } else
            return Usage();
    }
    const GalleryPage* page = FindGalleryPage(pageName);
    if (!page) {
        std::fprintf(stderr, "ptk-gallery: no page \"%s\" (--list shows them)\n", pageName.c_str());
        return 2;
    }
    Manager::SetInstance(kGalleryModule);

    platform::FakeClock fakeClock;
    std::unique_ptr<UiSession> session;
    if (headless) {
        session = UiSession::OpenHeadless(fakeClock);
    } else {
        std::string error;
        session = UiSession::OpenScreen(&error);
        if (!session) {
            std::fprintf(stderr, "ptk-gallery: no display (%s); try --headless\n", error.c_str());
            return 1;
        }
    }

    TimedDialog dialog(*page);
    const uint32_t style = platform::WS_POPUP | (headless ? platform::WS_VISIBLE : 0);
    if (!dialog.Create(platform::kNoWindow, "Ptk gallery", style, 0, Rect::FromXywh(0, 0, page->width, page->height))) {
        std::fprintf(stderr, "ptk-gallery: cannot create the window\n");
        return 1;
    }
    dialog.CenterWindow();

    if (headless) {
        platform::Msg msg;
        platform::IWindowSystem& ws = session->Ws();
        while (!dialog.Presented() && ws.GetMessage(msg)) ws.Dispatch(msg);
        if (page->script) {
            HeadlessScript script(dialog, *session, fakeClock);
            page->script(script);
            script.Run();
        }
        if (!screenshot.empty() && !WriteScreenshot(*session, dialog.GetSafeHwnd(), screenshot)) {
            std::fprintf(stderr, "ptk-gallery: cannot write %s\n", screenshot.c_str());
            return 1;
        }
        return 0;
    }
    if (exitAfterMs > 0) dialog.SetTimer(kExitTimer, static_cast<uint32_t>(exitAfterMs));
    dialog.ShowModal(platform::SW_SHOW);
    return 0;
}
