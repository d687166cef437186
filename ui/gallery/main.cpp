// ptk-gallery: the UI library's drawing and controls, one page at a time.
//   ptk-gallery [--page NAME]                     a real window until it is closed
//   ptk-gallery [--page NAME] --headless --screenshot FILE
//                                                 draws once, writes FILE (PNG), exits
//   ptk-gallery --exit-after MS                   a real window that closes itself
//   ptk-gallery --list                            the pages

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/display/headless_display.h"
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
        if (!screenshot.empty() && !session->Headless()->WritePng(dialog.GetSafeHwnd(), screenshot)) {
            std::fprintf(stderr, "ptk-gallery: cannot write %s\n", screenshot.c_str());
            return 1;
        }
        return 0;
    }
    if (exitAfterMs > 0) dialog.SetTimer(kExitTimer, static_cast<uint32_t>(exitAfterMs));
    dialog.ShowModal(platform::SW_SHOW);
    return 0;
}
