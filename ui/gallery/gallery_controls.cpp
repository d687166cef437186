/*
 * Draws and handles input for the gallery's two simple controls. Caption renders its title wrapped
 * at words from the top of its rectangle. Box keeps hot_ and pressed_ flags from mouse events,
 * repaints with redraw true on each change of them or of focus, and picks its fill from them: the
 * select colour while pressed, a lighter fill while hot and the dialog's hover control, otherwise
 * its own.
 */
#include "ui/gallery/gallery_controls.h"

#include "platform/gfx/text_renderer.h"
#include "ui/paint/mrender.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/manager.h"

namespace kestry::ui::gallery {

using namespace platform;

namespace {
Color Lighter(Color c)
{
    // Each colour channel rises by 48, capped at 255: 100 becomes 148, 240 becomes 255; alpha is
    // kept.
    auto up = [](uint32_t v) { return std::min<uint32_t>(255, v + 48); };
    return Color::FromArgb(c.A(), up(c.R()), up(c.G()), up(c.B()));
}
}  // namespace

void Caption::DrawControl(Painter& dc, const Rect&)
{
    TextFormat f = GetTextFormat(true);
    f.wordWrap = true;
    f.vAlign = VAlign::Top;
    TextRenderer::Draw(dc, m_rect, GetTitle(), GetGDIFont(), m_textColor, f);
}

Box::Box(MObject* parent, uint32_t id, const Rect& r, const std::string& title, Color fill)
    : MControlFont(parent, id, r, title, true, true, true), fill_(fill)
{
    SetFont("Segoe UI", 14, kFontBold);
    SetAlignment(kAlignCenter, kAlignVCenter);
}

void Box::DrawControl(Painter& dc, const Rect&)
{
    // Of overlapping boxes only the hover control (the later one) lights up.
    const bool hot = hot_ && m_manager && m_manager->GetHoverControl() == this;
    const Color fill = pressed_ ? Manager::GetSelectColor() : hot ? Lighter(fill_) : fill_;
    const float x = static_cast<float>(m_rect.left), y = static_cast<float>(m_rect.top);
    const float w = static_cast<float>(m_rect.Width()), h = static_cast<float>(m_rect.Height());
    // The focus ring is inset by one pixel so its 2-pixel white border stays inside the control's
    // rectangle.
    if (m_focused)
        MRender::DrawRoundRectange(dc, x + 1, y + 1, w - 2, h - 2, 8, fill, Color{0xFFFFFFFF}, 2);
    else
        MRender::DrawRoundRectange(dc, x, y, w, h, 8, fill);
    DrawText(dc, m_rect, GetTitle(), m_enabled ? Color{0xFFFFFFFF} : Color{0xFF9A9A9A}, true);
}

int Box::OnControlMouseMove(uint32_t, Point p)
{
    const bool hot = PtInRect(p) && m_enabled;
    if (hot != hot_) {
        hot_ = hot;
        UpdateControl(true);
    }
    return 0;
}

int Box::OnControlLButtonDown(uint32_t, Point p)
{
    if (!m_enabled || !PtInRect(p)) return 0;
    pressed_ = true;
    UpdateControl(true);
    // Code 1 goes out on every press; code 2 only on a release inside the box.
    SendMessageW(1);
    return 1;
}

int Box::OnControlLButtonUp(uint32_t, Point p)
{
    // A release with no press started here is not taken.
    if (!pressed_) return 0;
    pressed_ = false;
    // Hot is recomputed from the release point, so releasing outside leaves the box unlit.
    hot_ = PtInRect(p);
    UpdateControl(true);
    if (hot_) SendMessageW(2);
    return 1;
}

int Box::SetControlFocus(bool focus)
{
    // Compared before the base call so the repaint happens only on a real focus change.
    const bool changed = focus != m_focused;
    MControlFont::SetControlFocus(focus);
    if (changed) UpdateControl(true);
    return 0;
}

}  // namespace kestry::ui::gallery
