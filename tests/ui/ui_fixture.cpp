/*
 * Test helpers shared by the UI tests: a window that records its messages, a control that fills
 * its rectangle, and the UiTest fixture built on a headless session with a fake clock and a single
 * 1920x1080 monitor. SkinFolder makes a temporary folder once and points the manager's skin folder
 * at it. WriteSkin goes through SkinFolder, so the first skin a test writes also sets up the
 * folder. The destructor puts the manager's static skin folder and instance back and deletes the
 * folder. MakeGrid builds images of coloured cells, and PixelColour reads pixels back from them.
 */
#include "tests/ui/ui_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/core/embedded_resource.h"
#include "platform/gfx/painter.h"

namespace kestry::ui::testing {

using namespace platform;

int TestWindow::Count(uint32_t m) const
{
    return static_cast<int>(std::count(messages.begin(), messages.end(), m));
}

void SolidControl::DrawControl(Painter& dc, const Rect&)
{
    // Counts each draw; after filling it sets m_update, which the header calls the control's cache
    // flag.
    ++draws;
    dc.FillSolid(m_rect, colour);
    m_update = true;
}

UiTest::UiTest()
{
    // A 96 DPI monitor whose work area ends 40 pixels above the screen's bottom; the centring
    // expectations in window_test.cpp are worked out from these sizes.
    display.SetMonitors({Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96}});
}

UiTest::~UiTest()
{
    // The manager's settings are static, so they are put back here; otherwise a skin folder set by
    // one test would leak into the next.
    Manager::SetSkinFolder("");
    Manager::SetInstance(kProgramModule);
    if (!skinFolder_.empty()) std::filesystem::remove_all(skinFolder_);
}

void UiTest::Pump()
{
    Msg m;
    while (ws.PeekMessage(m, true)) {
        // WM_QUIT is skipped instead of dispatched, so a quit posted during a test does not stop
        // the pump before the queue is empty.
        if (m.message == WM_QUIT) continue;
        ws.Dispatch(m);
    }
}

Hwnd UiTest::CreateWindow(MWindow& w, const Rect& r, Hwnd owner, uint32_t style)
{
    return w.Create(owner, "test", style, 0, r);
}

std::string UiTest::SkinFolder()
{
    if (skinFolder_.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ptk-skins-XXXXXX").string();
        // mkdtemp fills in the XXXXXX. If it fails, skinFolder_ stays empty, the manager's folder
        // is set to empty, and the next call tries again.
        if (mkdtemp(tmpl.data())) skinFolder_ = tmpl + "/";
        Manager::SetSkinFolder(skinFolder_);
    }
    return skinFolder_;
}

void UiTest::WriteSkin(const std::string& name, const Surface& s)
{
    std::filesystem::path p = SkinFolder() + name;
    std::filesystem::create_directories(p.parent_path());
    // In a void helper, ASSERT_TRUE ends only this function on failure; the test goes on running.
    ASSERT_TRUE(s.WritePng(p.string()));
}

Surface MakeGrid(const std::vector<int>& widths, const std::vector<int>& heights,
                 const std::vector<std::vector<Color>>& colours)
{
    // The image is the sum of the widths by the sum of the heights, e.g. {10,10,10,10} by {10}
    // gives 40x10; colours needs a row for each height and an entry for each width.
    int w = 0, h = 0;
    for (int x : widths) w += x;
    for (int y : heights) h += y;
    Surface s(w, h);
    Painter p(s);
    int top = 0;
    for (size_t r = 0; r < heights.size(); ++r) {
        int left = 0;
        for (size_t c = 0; c < widths.size(); ++c) {
            p.FillSolid(Rect::FromXywh(left, top, widths[c], heights[r]), colours[r][c]);
            left += widths[c];
        }
        top += heights[r];
    }
    return s;
}

Color PixelColour(const Surface& s, int x, int y)
{
    // Pending drawing is flushed first, then the stored pixel is unpremultiplied, so tests compare
    // straight colours.
    s.Flush();
    return Unpremultiply(s.Pixel(x, y));
}

}  // namespace kestry::ui::testing
