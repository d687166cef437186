/*
 * Keeps rows (text, an integer and an optional page) under a recursive lock and uses the selection
 * to choose which page is visible. Mouse moves track the hovered row. A release on that row
 * selects it and sends code 2 with its index. Page visibility and repaint requests run after the
 * lock is released.
 */
#include "ui/controls/ctab_ctrl1.h"

#include "ui/controls/skin_draw.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

CTabCtrl1::CTabCtrl1(MObject* parent, uint32_t id, const Rect& rect, bool visible, bool enabled)
    : MControlFont(parent, id, rect, std::string(), visible, enabled, true)
{
    m_hAlign = kAlignCenter;
}

// The row is appended under the lock and the repaint is requested after it. Its page keeps its
// current visibility until the next selection change.
int CTabCtrl1::AddItem(const std::string& text, int data, MControl* page)
{
    std::lock_guard lock(m_itemLock);
    m_items.push_back({text, data, page});
    UpdateControl(true);
    return static_cast<int>(m_items.size()) - 1;
}

void CTabCtrl1::ClearList()
{
    {
        std::lock_guard lock(m_itemLock);
        m_items.clear();
        // Rows, hover and selection are reset together under one lock. The pages of the cleared
        // rows keep their visibility.
        m_hovered = m_selected = -1;
    }
    UpdateControl(true);
}

int CTabCtrl1::GetItemCount() const
{
    std::lock_guard lock(m_itemLock);
    return static_cast<int>(m_items.size());
}

void CTabCtrl1::SetSelectItem(int index)
{
    std::vector<MControl*> pages;
    MControl* shown = nullptr;
    {
        std::lock_guard lock(m_itemLock);
        // Reselecting the current index returns at once, so nothing is shown, hidden or repainted.
        // Pages are gathered under the lock and shown or hidden after it is released.
        if (index == m_selected) return;
        m_selected = index;
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (!m_items[i].page) continue;
            if (static_cast<int>(i) == index)
                shown = m_items[i].page;
            else
                pages.push_back(m_items[i].page);
        }
    }
    for (MControl* page : pages) page->SetVisible(false);
    if (shown) shown->SetVisible(true);
    UpdateControl(true);
}

void CTabCtrl1::SetItemText(int index, const std::string& text)
{
    {
        std::lock_guard lock(m_itemLock);
        if (index < 0 || index >= static_cast<int>(m_items.size())) return;
        m_items[static_cast<size_t>(index)].text = text;
    }
    UpdateControl(true);
}

std::string CTabCtrl1::GetItemText(int index) const
{
    std::lock_guard lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return std::string();
    return m_items[static_cast<size_t>(index)].text;
}

int CTabCtrl1::GetItemData(int index) const
{
    std::lock_guard lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    return m_items[static_cast<size_t>(index)].data;
}

Rect CTabCtrl1::RowRect(int index) const
{
    // Rows stack from the top with no gap: index 2 starts 120 pixels below the top.
    return Rect::FromXywh(m_rect.left, m_rect.top + index * kRowHeight, m_rect.Width(), kRowHeight);
}

int CTabCtrl1::RowAt(Point p) const
{
    if (!PtInRect(p)) return -1;
    std::lock_guard lock(m_itemLock);
    // Integer division picks the row: a point 130 pixels below the top gives row 2, and a point
    // below the last row gives -1.
    const int row = (p.y - m_rect.top) / kRowHeight;
    return row >= 0 && row < static_cast<int>(m_items.size()) ? row : -1;
}

void CTabCtrl1::DrawControl(Painter& dc, const Rect&)
{
    std::lock_guard lock(m_itemLock);
    const TextFormat format{HAlign::Center, VAlign::Center, false, true, false, true};
    for (size_t i = 0; i < m_items.size(); ++i) {
        const int index = static_cast<int>(i);
        const Rect row = RowRect(index);
        // With a height of 200, rows 0 to 3 are drawn (row 3 is cut off) and later rows are
        // skipped.
        if (row.top >= m_rect.bottom) break;
        const bool lit = index == m_hovered || index == m_selected;
        if (lit) DrawSkinNineGrid(dc, m_image, 0, row, kCorner);
        TextRenderer::Draw(dc, row, m_items[i].text, GetGDIFont(), lit ? Manager::GetSelectColor() : m_textColor,
                           format);
    }
}

int CTabCtrl1::OnControlSetCursor(uint32_t, Point p)
{
    if (!m_manager) return 0;
    m_manager->SetControlCursor(RowAt(p) >= 0 ? CursorKind::Hand : CursorKind::Arrow);
    return 1;
}

int CTabCtrl1::OnControlMouseMove(uint32_t, Point p)
{
    const int row = RowAt(p);
    if (row != m_hovered) {
        m_hovered = row;
        UpdateControl(true);
    }
    return 1;
}

int CTabCtrl1::OnControlLButtonUp(uint32_t, Point p)
{
    const int row = RowAt(p);
    // The release must fall on the row recorded by the last mouse move; otherwise it is ignored.
    if (row < 0 || row != m_hovered) return 1;
    SetSelectItem(row);
    SendMessageW(2, 0, static_cast<LParam>(m_selected));
    return 1;
}

}  // namespace kestry::ui
