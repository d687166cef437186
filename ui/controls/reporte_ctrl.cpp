/*
 * Keeps a horizontal row of rate items under a mutex and draws them as rounded tiles, each with a
 * coloured left strip, its text and an outline when hovered or selected. Each item gets a fixed
 * horizontal slot from its index when it is added, and hit-testing compares the pointer's x,
 * relative to the control, with those slots. A mouse move sets the hover, and a press or release
 * on the hovered item selects it and sends code 1 or 2 to the parent with the index. Setters
 * change state under the lock, release it, then request a repaint of the single cached face.
 */
#include "ui/controls/reporte_ctrl.h"

#include "platform/gfx/text_renderer.h"
#include "ui/controls/device_draw.h"
#include "ui/controls/skin_draw.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

namespace {

// Item n spans kFirstLeft + kItemPitch * n to that plus kItemWidth, so item 0 covers 10 .. 120 and
// item 1 covers 140 .. 250, with a 20-pixel gap between them.
constexpr int kItemPitch = 130;
constexpr int kFirstLeft = 10;  // 11 - 1
constexpr int kItemWidth = 110;
constexpr double kItemRadius = 10.0;
constexpr int kStripWidth = 20;

}  // namespace

ReporteCtrl::ReporteCtrl(MObject* parent, uint32_t id, const Rect& rect, bool visible)
    : MPanel(parent, id, rect, visible, true)
{
}

int ReporteCtrl::AddItem(const std::string& text, int key, ColorRef colour)
{
    int index;
    {
        std::lock_guard lock(m_lock);
        index = static_cast<int>(m_items.size());
        const int x = kFirstLeft + kItemPitch * index;
        // Only the horizontal span is stored; Render and HitLocked use the control's own height,
        // so top and bottom stay 0.
        m_items.push_back(Item{text, key, colour, Rect{x, 0, x + kItemWidth, 0}});
    }
    UpdateControl(true);
    return index;
}

void ReporteCtrl::DeleteAllItems()
{
    {
        std::lock_guard lock(m_lock);
        m_items.clear();
        m_hover = -1;
        m_select = -1;
    }
    UpdateControl(true);
}

int ReporteCtrl::GetItemCount() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_items.size());
}

void ReporteCtrl::SetSelectItem(int index)
{
    {
        std::lock_guard lock(m_lock);
        // An unchanged selection returns early, so no repaint is requested.
        if (index < 0 || index >= static_cast<int>(m_items.size()) || index == m_select) return;
        m_select = index;
    }
    UpdateControl(true);
}

int ReporteCtrl::GetSelectItem() const
{
    std::lock_guard lock(m_lock);
    return m_select;
}

int ReporteCtrl::GetHoverItem() const
{
    std::lock_guard lock(m_lock);
    return m_hover;
}

void ReporteCtrl::SetSelectItemValue(int key)
{
    int index = -1;
    {
        std::lock_guard lock(m_lock);
        for (size_t i = 0; i < m_items.size() && index < 0; ++i)
            if (m_items[i].key == key) index = static_cast<int>(i);
    }
    // The lock is released before SetSelectItem, which takes the same std::mutex; locking it twice
    // on one thread is undefined.
    if (index >= 0) SetSelectItem(index);
}

int ReporteCtrl::GetItemKeyValue(int index) const
{
    std::lock_guard lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    return m_items[static_cast<size_t>(index)].key;
}

std::string ReporteCtrl::GetItemKeyName(int index) const
{
    std::lock_guard lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return std::string();
    return m_items[static_cast<size_t>(index)].text;
}

void ReporteCtrl::SetItemText(int index, const std::string& text)
{
    {
        std::lock_guard lock(m_lock);
        if (index < 0 || index >= static_cast<int>(m_items.size())) return;
        std::string& current = m_items[static_cast<size_t>(index)].text;
        // Equal text requests no repaint.
        if (current == text) return;
        current = text;
    }
    UpdateControl(true);
}

void ReporteCtrl::DrawControl(Painter& dc, const Rect&)
{
    // One face, rendered again only when the control asked for a redraw.
    DrawCachedFaces(*this, dc, 1, 0, [this](Painter& p, int, const Rect& face) { Render(p, face); });
}

void ReporteCtrl::Render(Painter& dc, const Rect& r)
{
    std::lock_guard lock(m_lock);
    const FontSpec font = GetGDIFont();
    TextFormat format;
    format.hAlign = HAlign::Near;
    format.vAlign = VAlign::Center;
    format.singleLine = true;
    format.wordWrap = false;
    const int h = r.Height();
    dc.PushClip(r);
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        const int x = r.left + item.rect.left;
        // The tile is placed relative to r.left because r may be the face's slot in the render
        // cache rather than the control itself; it is inset one pixel at top and bottom.
        const RectF face{static_cast<double>(x), r.top + 1.0, 108, h - 2.0};
        dc.FillRoundRect(face, kItemRadius, kItemBackColour);
        FillLeftRounded(dc, RectF{face.x, face.y, kStripWidth, face.height}, kItemRadius, OpaqueColour(item.colour));
        TextRenderer::Draw(dc, Rect::FromXywh(x + 29, r.top, 80, h), item.text, font, m_textColor, format);
        if (static_cast<int>(i) == m_hover || static_cast<int>(i) == m_select)
            dc.StrokeRoundRect(face, kItemRadius, Manager::m_select_color, kOutlineWidth);
    }
    dc.PopClip();
}

int ReporteCtrl::HitLocked(Point p) const
{
    // A point outside the control, or in a gap between slots, gives -1: with the control's left at
    // 100, p.x 230 becomes x 130, which lies between item 0 (10 .. 120) and item 1 (140 .. 250).
    if (!m_rect.Contains(p)) return -1;
    const int x = p.x - m_rect.left;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (x >= m_items[i].rect.left && x < m_items[i].rect.right) return static_cast<int>(i);
    return -1;
}

int ReporteCtrl::OnControlMouseMove(uint32_t, Point p)
{
    bool changed;
    int hit;
    {
        std::lock_guard lock(m_lock);
        hit = HitLocked(p);
        changed = hit != m_hover;
        m_hover = hit;
    }
    if (changed) UpdateControl(true);
    // Returns 1 while the pointer is over an item.
    return hit >= 0 ? 1 : 0;
}

int ReporteCtrl::Click(Point p, uint32_t code)
{
    int index;
    {
        std::lock_guard lock(m_lock);
        // A press or release counts on the hovered item only.
        index = HitLocked(p);
        if (index < 0 || index != m_hover) return 0;
        m_select = index;
    }
    UpdateControl(true);
    // The parent gets the code with wParam set to the index; a point off the hovered item sends
    // nothing and returns 0.
    SendMessageW(code, static_cast<WParam>(index), 0);
    return 1;
}

int ReporteCtrl::OnControlLButtonDown(uint32_t, Point p)
{
    return Click(p, 1);
}

int ReporteCtrl::OnControlLButtonUp(uint32_t, Point p)
{
    return Click(p, 2);
}

}  // namespace kestry::ui
