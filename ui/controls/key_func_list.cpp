/*
 * Implements the shared row list behind the key page's kind and function lists: each row holds a
 * text, a stored integer and an optional two-cell icon strip. Item methods change m_items under
 * m_lock and then call RowList's RowsChanged or Repaint after the lock is released. RenderLocked,
 * called by RowList with the lock held, lays out every row and draws the ones in view. The mouse
 * handlers rely on RowList's hover tracking, so a press or release only counts on the row the
 * pointer last moved over.
 */
#include "ui/controls/key_func_list.h"

#include "platform/gfx/text_renderer.h"
#include "ui/controls/device_draw.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

namespace {

// Icon and text offsets inside a row.
constexpr int kIconLeft = 10;
// Text starts further right when icons are shown, leaving room for the icon at kIconLeft.
constexpr int kIconTextLeft = 50;
constexpr int kTextLeft = 10;
// The icon file holds this many side-by-side cells: a 64-pixel-wide strip gives 32-pixel cells,
// and lit rows use the second one.
constexpr int kIconCells = 2;

}  // namespace

KeyFuncList::KeyFuncList(MObject* parent, uint32_t id, const Rect& rect, bool visible, int rowHeight, bool showIcons)
    : RowList(parent, id, rect, visible, rowHeight), m_showIcons(showIcons)
{
}

// ---------------------------------------------------------------- items

int KeyFuncList::AddItem(const std::string& text, int data, const std::string& iconFile)
{
    // The icon is loaded before the lock is taken.
    Item item;
    item.text = text;
    item.data = data;
    item.icon = LoadSkinPicture(iconFile);
    // The cell is only set when the icon loaded; RenderLocked also requires a positive cell width
    // before drawing.
    if (item.icon) item.cell = {item.icon->Width() / kIconCells, item.icon->Height()};
    int index;
    {
        // The index is read while still locked, so a concurrent add cannot shift it.
        std::lock_guard lock(m_lock);
        m_items.push_back(std::move(item));
        index = static_cast<int>(m_items.size()) - 1;
    }
    RowsChanged(false);
    return index;
}

void KeyFuncList::ClearList()
{
    {
        std::lock_guard lock(m_lock);
        m_items.clear();
        // RowList drops its hover and selection while the lock is still held, so no reader sees
        // indices into the emptied vector.
        RowsClearedLocked();
    }
    RowsChanged();
}

void KeyFuncList::SetCurData(int data)
{
    bool changed = false;
    {
        std::lock_guard lock(m_lock);
        // Linear scan: with duplicate data values only the lowest index is ever selected.
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i].data != data) continue;
            changed = SetSelectedLocked(static_cast<int>(i));
            break;
        }
    }
    // SetSelectedLocked reports whether the selection moved, so re-selecting the current row
    // causes no repaint.
    if (changed) Repaint();
}

int KeyFuncList::GetCurData() const
{
    std::lock_guard lock(m_lock);
    return GetItemData(m_selected);
}

int KeyFuncList::GetItemData(int index) const
{
    std::lock_guard lock(m_lock);
    // This also covers an m_selected of -1, so with no selection GetCurData yields 0, the same
    // value as a row that stores 0.
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    return m_items[static_cast<size_t>(index)].data;
}

void KeyFuncList::SetSelectItem(int index)
{
    bool changed;
    {
        std::lock_guard lock(m_lock);
        // -1 passes the check and clears the selection.
        if (index < -1 || index >= static_cast<int>(m_items.size())) return;
        changed = SetSelectedLocked(index);
    }
    if (changed) Repaint();
}

void KeyFuncList::SetItemText(int index, const std::string& text)
{
    {
        std::lock_guard lock(m_lock);
        if (index < 0 || index >= static_cast<int>(m_items.size())) return;
        std::string& t = m_items[static_cast<size_t>(index)].text;
        // Equal text returns early, skipping the repaint.
        if (t == text) return;
        t = text;
    }
    Repaint();
}

std::string KeyFuncList::GetItemText(int index) const
{
    std::lock_guard lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return std::string();
    return m_items[static_cast<size_t>(index)].text;
}

std::vector<KeyFuncList::Item> KeyFuncList::Items() const
{
    std::lock_guard lock(m_lock);
    // Returns a copy, so callers can read the rows without holding the lock.
    return m_items;
}

// ---------------------------------------------------------------- drawing

void KeyFuncList::RenderLocked(Painter& dc, const Rect& face, int offset)
{
    const FontSpec font = GetGDIFont();
    TextFormat format;
    format.vAlign = VAlign::Center;
    format.singleLine = true;
    format.endEllipsis = true;
    // Both offsets go through Scaled, so they grow with the display scale as the icon position
    // does.
    const int textLeft = Scaled(m_showIcons ? kIconTextLeft : kTextLeft);
    // When the vertical bar shows, text stops at its left edge instead of running under it.
    const int right = m_vbar->IsVisible() ? face.right - m_vbar->GetRect().Width() : face.right;
    for (size_t i = 0; i < m_items.size(); ++i) {
        Item& item = m_items[i];
        const int index = static_cast<int>(i);
        // Rows stack down from face.top and shift up by the scroll offset: with 40-pixel rows and
        // offset 60, row 2 starts 20 pixels below face.top.
        const Rect row = Rect::FromXywh(face.left, face.top + index * m_rowHeight - offset, face.Width(), m_rowHeight);
        // Every row's rectangle is refreshed, off-screen ones included, by moving it from face
        // coordinates to the control's position before the visibility test.
        item.rect = row.Offset(m_rect.left - face.left, m_rect.top - face.top);
        // Rows wholly above or below the face are skipped for drawing only.
        if (row.bottom <= face.top || row.top >= face.bottom) continue;
        const bool lit = index == m_hovered || index == m_selected;
        if (m_showIcons && item.icon && item.cell.cx > 0) {
            // A lit row picks the second cell by starting the source rectangle one cell width in.
            const Rect cell = Rect::FromXywh(lit ? item.cell.cx : 0, 0, item.cell.cx, item.cell.cy);
            // The icon is centred vertically in the row.
            const Point at{row.left + Scaled(kIconLeft), row.top + (row.Height() - item.cell.cy) / 2};
            dc.Blit(item.icon->Frame(0), cell, at, BlendMode::SourceOver);
        }
        TextRenderer::Draw(dc, Rect{row.left + textLeft, row.top, right, row.bottom}, item.text, font,
                           lit ? Manager::GetSelectColor() : m_textColor, format);
    }
}

// ---------------------------------------------------------------- mouse

int KeyFuncList::OnControlMouseMove(uint32_t keys, Point p)
{
    // The base handler updates the hovered row; the hand cursor is set only while a row is
    // hovered.
    const int taken = RowList::OnControlMouseMove(keys, p);
    if (GetHoverItem() >= 0 && m_manager) m_manager->SetControlCursor(CursorKind::Hand);
    return taken;
}

int KeyFuncList::OnControlLButtonDown(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    const int row = RowAt(p);
    bool changed = false;
    {
        std::lock_guard lock(m_lock);
        // A press off the hovered row selects nothing; it returns 1 inside the control and 0
        // outside.
        if (row < 0 || row != m_hovered) return PtInRect(p) ? 1 : 0;
        changed = SetSelectedLocked(row);
    }
    if (m_manager) m_manager->SetControlCursor(CursorKind::Hand);
    if (changed) Repaint();
    return 1;
}

int KeyFuncList::OnControlLButtonUp(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    const int row = RowAt(p);
    int selected;
    {
        std::lock_guard lock(m_lock);
        // The release reports only when it lands on the hovered row, and it reports the selection
        // made by the press rather than this row.
        if (row < 0 || row != m_hovered) return PtInRect(p) ? 1 : 0;
        selected = m_selected;
    }
    SendMessageW(2, 0, static_cast<LParam>(selected));
    return 1;
}

}  // namespace kestry::ui
