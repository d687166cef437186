/*
 * Implements the mouse callout control. Items are added, changed and read under m_lock, and each
 * setter that changes something requests a redraw with UpdateControl(true) only after the lock is
 * released. Rendering the single cached face draws, for every item, the line, the dot at the
 * button and the label box, and stores that box in the item. Hit tests recompute label boxes from
 * the item, its highlight and the scale, so the mouse handlers find labels with the same geometry
 * the drawing uses. Hover and selection both feed HighlightedLocked.
 */
#include "ui/controls/mouse_ctrl.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/text_renderer.h"
#include "ui/controls/skin_draw.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

namespace {

// kLineWidth and kLabelCorner are used as they are; the other sizes pass through Scaled.
constexpr double kLineWidth = 2.0;
constexpr int kDotSize = 6;
constexpr int kLabelWidth = 66;   // from 1 to 67 beyond the line's end, unless the text needs more
constexpr int kLabelPadding = 6;  // each side of a text that needs more
constexpr int kLabelHalfHeight = 13;
constexpr int kLabelCorner = 6;
const Color kWhite{0xFFFFFFFF};

}  // namespace

MouseCtrl::MouseCtrl(MObject* parent, uint32_t id, const Rect& rect, bool visible)
    : MPanel(parent, id, rect, visible, true)
{
    // Two image cells, matching the normal and highlighted label that Render picks between.
    m_imageCount = 2;
    m_hAlign = kAlignCenter;
}

int MouseCtrl::Scaled(double value) const
{
    // Rounds to the nearest pixel, with halves away from zero. At scale 1.5 the 6-pixel dot
    // becomes 9, and the 13-pixel half height becomes 19.5, which rounds to 20.
    return static_cast<int>(std::lround(value * m_scale));
}

// ---------------------------------------------------------------- items

int MouseCtrl::AddItem(const std::string& text, int key, int side, Point first, Point second)
{
    // The index is taken inside the lock so that concurrent adds each get their own. Render takes
    // the same non-recursive mutex, so the redraw is requested after unlocking.
    int index;
    {
        std::lock_guard lock(m_lock);
        Item item;
        item.text = text;
        item.key = key;
        item.side = side;
        item.first = first;
        item.second = second;
        m_items.push_back(std::move(item));
        index = static_cast<int>(m_items.size()) - 1;
    }
    UpdateControl(true);
    return index;
}

void MouseCtrl::DeleteAllItems()
{
    {
        std::lock_guard lock(m_lock);
        m_items.clear();
        // Hover and selection are reset as well, since any old index would point past the empty
        // list.
        m_hover = m_select = -1;
    }
    UpdateControl(true);
}

int MouseCtrl::GetItemCount() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_items.size());
}

void MouseCtrl::SetSelectItem(int index)
{
    {
        std::lock_guard lock(m_lock);
        // An unchanged selection returns before any redraw is requested.
        if (index == m_select) return;
        m_select = index;
    }
    UpdateControl(true);
}

int MouseCtrl::GetSelectItem() const
{
    std::lock_guard lock(m_lock);
    return m_select;
}

int MouseCtrl::GetHoverItem() const
{
    std::lock_guard lock(m_lock);
    return m_hover;
}

void MouseCtrl::SetItemText(int index, const std::string& text)
{
    {
        std::lock_guard lock(m_lock);
        if (index < 0 || index >= static_cast<int>(m_items.size())) return;
        std::string& t = m_items[static_cast<size_t>(index)].text;
        if (t == text) return;
        t = text;
    }
    UpdateControl(true);
}

std::string MouseCtrl::GetItemText(int index) const
{
    std::lock_guard lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return std::string();
    return m_items[static_cast<size_t>(index)].text;
}

void MouseCtrl::SetItemKeyDesc(int key, const std::string& text)
{
    // The index is found under the lock and then passed to SetItemText, which locks again.
    // std::mutex is not recursive, so the lock must be released in between. SetItemText's own
    // range check covers a list cleared in the meantime.
    int index = -1;
    {
        std::lock_guard lock(m_lock);
        for (size_t i = 0; i < m_items.size() && index < 0; ++i)
            if (m_items[i].key == key) index = static_cast<int>(i);
    }
    if (index >= 0) SetItemText(index, text);
}

int MouseCtrl::GetItemKeyValue(int index) const
{
    std::lock_guard lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    return m_items[static_cast<size_t>(index)].key;
}

std::vector<MouseCtrl::Item> MouseCtrl::Items() const
{
    // Returns a copy, including each labelRect, so callers read items without holding the lock.
    std::lock_guard lock(m_lock);
    return m_items;
}

void MouseCtrl::SetScaleValue(double scale)
{
    {
        std::lock_guard lock(m_lock);
        // A zero or negative scale falls back to 1.
        m_scale = scale > 0 ? scale : 1.0;
    }
    UpdateControl(true);
}

double MouseCtrl::GetScaleValue() const
{
    std::lock_guard lock(m_lock);
    return m_scale;
}

// ---------------------------------------------------------------- geometry

FontSpec MouseCtrl::LabelFontLocked() const
{
    // The label font uses the control's family and style at kLabelFontSize scaled, not
    // m_fontWidth.
    return FontSpec{GetFontFamily(m_fontName), Scaled(kLabelFontSize), m_fontStyle};
}

Rect MouseCtrl::LabelBoxLocked(const Item& item, bool highlighted) const
{
    // A text wider than the box widens it away from the line, so that the
    // whole assignment can be read.
    const int text = TextRenderer::Measure(item.text, LabelFontLocked()).cx + 2 * Scaled(kLabelPadding);
    // Example at scale 1: a text measuring 80 pixels needs 80 + 12 = 92, which is wider than 66,
    // so the box is 92 wide.
    const int width = std::max(Scaled(kLabelWidth), text);
    const int h = Scaled(kLabelHalfHeight);
    // Side 1 starts the box one pixel right of the second point. Otherwise the box ends 3 pixels
    // left of the first point when highlighted and 1 pixel otherwise. Its left edge stays put, so
    // highlighting narrows it by 2 pixels on the line's side.
    if (item.side == 1) {
        const int left = item.second.x + Scaled(1);
        return Rect{left, item.second.y - h, left + width, item.second.y + h};
    }
    const int right = item.first.x - Scaled(highlighted ? 3 : 1);
    return Rect{item.first.x - Scaled(1) - width, item.first.y - h, right, item.first.y + h};
}

Rect MouseCtrl::GetLabelRect(int index) const
{
    std::lock_guard lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return Rect{};
    return LabelBoxLocked(m_items[static_cast<size_t>(index)], HighlightedLocked(index));
}

int MouseCtrl::HitLocked(Point p) const
{
    // p is in dialog coordinates and label boxes are in control coordinates, so p is shifted by
    // the control's origin. Where boxes overlap, the first matching item wins.
    if (!PtInRect(p)) return -1;
    const Point local{p.x - m_rect.left, p.y - m_rect.top};
    for (size_t i = 0; i < m_items.size(); ++i) {
        const int index = static_cast<int>(i);
        if (LabelBoxLocked(m_items[i], HighlightedLocked(index)).Contains(local)) return index;
    }
    return -1;
}

// ---------------------------------------------------------------- drawing

void MouseCtrl::DrawControl(Painter& dc, const Rect&)
{
    // One face, rendered again only when the control asked for a redraw.
    DrawCachedFaces(*this, dc, 1, 0, [this](Painter& p, int, const Rect& face) { Render(p, face); });
}

void MouseCtrl::Render(Painter& dc, const Rect& r)
{
    // The lock is held for the whole drawing because labelRect is written into the items.
    std::lock_guard lock(m_lock);
    const FontSpec font = LabelFontLocked();
    TextFormat centred;
    centred.hAlign = HAlign::Center;
    centred.vAlign = VAlign::Center;
    centred.singleLine = true;
    const Color accent = Manager::GetSelectColor();
    const int dot = Scaled(kDotSize);
    // Clipped to r, so callouts reaching beyond the face are cut off.
    dc.PushClip(r);
    for (size_t i = 0; i < m_items.size(); ++i) {
        Item& item = m_items[i];
        const bool lit = HighlightedLocked(static_cast<int>(i));
        const Color ink = lit ? accent : kWhite;
        // Item points are in control coordinates; adding r's origin places them in the face being
        // rendered.
        const Point a{r.left + item.first.x, r.top + item.first.y};
        const Point b{r.left + item.second.x, r.top + item.second.y};
        dc.Line(a.x, a.y, b.x, b.y, ink, kLineWidth);
        // At scale 1, the side-1 dot spans 5 pixels left to 1 right of the first point, and the
        // other dot spans 1 left to 5 right of the second. Both span 3 above to 3 below.
        const Point dotAt =
            item.side == 1 ? Point{a.x - Scaled(5), a.y - Scaled(3)} : Point{b.x - Scaled(1), b.y - Scaled(3)};
        dc.FillRoundRect(RectF{static_cast<double>(dotAt.x), static_cast<double>(dotAt.y), static_cast<double>(dot),
                               static_cast<double>(dot)},
                         dot / 2.0, ink);
        // Stored before offsetting, so labelRect stays in control coordinates.
        item.labelRect = LabelBoxLocked(item, lit);
        const Rect box = item.labelRect.Offset(r.left, r.top);
        DrawSkinNineGrid(dc, m_image, lit ? 1 : 0, box, kLabelCorner);
        TextRenderer::Draw(dc, box, item.text, font, lit ? kHighlightTextColour : m_textColor, centred);
    }
    dc.PopClip();
}

// ---------------------------------------------------------------- mouse

int MouseCtrl::OnControlMouseMove(uint32_t, Point p)
{
    int hit;
    {
        std::lock_guard lock(m_lock);
        // A disabled control hovers nothing, so moving over it clears any hover. An unchanged
        // hover skips the redraw, and the method returns 1 only while a label is under the
        // pointer.
        hit = m_enabled ? HitLocked(p) : -1;
        if (hit == m_hover) return hit >= 0 ? 1 : 0;
        m_hover = hit;
    }
    UpdateControl(true);
    return hit >= 0 ? 1 : 0;
}

int MouseCtrl::OnControlLButtonDown(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    if (!PtInRect(p)) return 0;
    int hit;
    bool changed;
    {
        std::lock_guard lock(m_lock);
        // A press on empty space inside the control selects -1, clearing the selection, and still
        // reports code 1.
        hit = HitLocked(p);
        m_hover = hit;
        changed = hit != m_select;
        m_select = hit;
    }
    if (changed) UpdateControl(true);
    SendMessageW(1, static_cast<WParam>(hit), 0);
    return 1;
}

int MouseCtrl::OnControlLButtonUp(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    if (!PtInRect(p)) return 0;
    int hit;
    bool changed;
    {
        std::lock_guard lock(m_lock);
        // A release with no selection, for example after a press on empty space, reports nothing
        // but is still taken.
        if (m_select < 0) return 1;
        // The release selects by pointer position. Releasing on another label moves the selection
        // there, and releasing on empty space clears it.
        hit = HitLocked(p);
        m_hover = hit;
        changed = hit != m_select;
        m_select = hit;
    }
    if (changed) UpdateControl(true);
    SendMessageW(2, static_cast<WParam>(hit), 0);
    return 1;
}

}  // namespace kestry::ui
