/*
 * Implements a tab bar whose items live in a vector with absolute rectangles computed by
 * LayoutItems. Each change of size, padding, type or the item list runs LayoutItems again and then
 * UpdateControl. A press on the hovered item selects it: the parent gets code 1, then each item's
 * page is shown or hidden. Drawing renders three copies of the bar side by side into the control's
 * memory surface (normal, hovered, selected), and DrawControl copies each item from the column
 * matching its state. Scroll and key input go to the selected item's page only while the point is
 * over that item's tab.
 */
#include "ui/controls/mtab_ctrl.h"

#include <algorithm>

#include "platform/gfx/surface.h"
#include "ui/controls/mpanel.h"
#include "ui/controls/skin_draw.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/manager.h"
#include "ui/window/mdialog.h"

namespace kestry::ui {

using namespace platform;

MTabCtrl::MTabCtrl(MObject* parent, uint32_t id, const Rect& rect, bool visible, bool enabled)
    : MControlFont(parent, id, rect, std::string(), visible, enabled, true)
{
    m_imageCount = 3;
}

// ---------------------------------------------------------------- items

int MTabCtrl::InsertItem(uint32_t id, const std::string& text, const std::string& iconFile, MControl* page,
                         int iconCells, int width)
{
    TabItemInfo item;
    item.id = id;
    item.text = text;
    item.page = page;
    // -1 means three cells; 0 or any negative value becomes one cell.
    item.iconCells = iconCells == -1 ? 3 : std::max(1, iconCells);
    if (m_manager && !iconFile.empty()) {
        // The icon is kept only when its skin loaded; otherwise the icon size stays 0.
        if (const ImgResInfo* icon = m_manager->AddImgResInfo(iconFile, item.iconCells); HasSkin(icon)) {
            item.icon = icon;
            item.iconWidth = icon->cellWidth;
            item.iconHeight = icon->height;
        }
    }
    // With no width and no icon, ItemWidth applies: the tab width, then the shared item width,
    // then the first item's initial width. For a first item with none of these set, that gives 0.
    item.initialWidth = width > 0 ? width : item.iconWidth > 0 ? item.iconWidth : ItemWidth();
    m_items.push_back(std::move(item));
    LayoutItems();
    UpdateControl(true);
    return 1;
}

const TabItemInfo* MTabCtrl::GetItemInfo(int index) const
{
    return index >= 0 && index < GetItemCount() ? &m_items[static_cast<size_t>(index)] : nullptr;
}

uint32_t MTabCtrl::GetItemID(int index) const
{
    const TabItemInfo* item = GetItemInfo(index);
    return item ? item->id : 0;
}

void MTabCtrl::SetItemText(int index, const std::string& text)
{
    if (!GetItemInfo(index)) return;
    m_items[static_cast<size_t>(index)].text = text;
    UpdateControl(true);
}

void MTabCtrl::SetItemVisible(int index, bool visible)
{
    if (!GetItemInfo(index) || m_items[static_cast<size_t>(index)].visible == visible) return;
    m_items[static_cast<size_t>(index)].visible = visible;
    LayoutItems();
    UpdateControl(true);
}

bool MTabCtrl::GetItemVisible(int index) const
{
    const TabItemInfo* item = GetItemInfo(index);
    return item && item->visible;
}

void MTabCtrl::DeleteItem(int index)
{
    if (!GetItemInfo(index)) return;
    m_items.erase(m_items.begin() + index);
    // Indices after the removed item shift down: deleting 1 while 3 is selected leaves 2 selected,
    // and deleting the selected item clears the selection. The hover index is cleared because it
    // may now name another item.
    if (m_selected == index)
        m_selected = -1;
    else if (m_selected > index)
        --m_selected;
    m_hovered = -1;
    LayoutItems();
    UpdateControl(true);
}

void MTabCtrl::SetTabTooltip(int index, const std::string& text)
{
    if (GetItemInfo(index)) m_items[static_cast<size_t>(index)].tooltip = text;
}

void MTabCtrl::ClearTabTooltip()
{
    // The tooltip is cleared only while the manager reports this control as its owner.
    if (m_manager && m_manager->IsTooltipOf(this)) m_manager->ClearTooltip();
}

MControl* MTabCtrl::CreatePanel(const std::string& className, uint32_t id, const Rect& rect)
{
    // The dialog factory is tried first, then the panel; any other parent yields null.
    if (auto* dialog = dynamic_cast<MDialog*>(m_parent)) return dialog->CreateControl(className, id, rect);
    if (auto* panel = dynamic_cast<MPanel*>(m_parent)) return panel->CreateControl(className, id, rect);
    return nullptr;
}

// ---------------------------------------------------------------- selection

int MTabCtrl::SetSelectItem(int index)
{
    if (index == m_selected || !GetItemInfo(index)) return m_selected;
    m_previous = m_selected;
    m_selected = index;
    m_hovered = -1;
    // The parent is told before the pages' visibility changes.
    SendMessageW(1, static_cast<WParam>(index), 0);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (MControl* page = m_items[i].page) page->SetVisible(static_cast<int>(i) == m_selected);
    // A selection change only alters which cache column DrawControl copies each item from.
    UpdateControl(false);
    return m_previous;
}

// ---------------------------------------------------------------- layout

void MTabCtrl::SetTabType(int type)
{
    m_type = type;
    LayoutItems();
    UpdateControl(true);
}

void MTabCtrl::SetTabCtrlWidth(int width)
{
    m_tabWidth = width;
    LayoutItems();
    UpdateControl(true);
}

void MTabCtrl::SetTabCtrlHeight(int height)
{
    m_tabHeight = height;
    LayoutItems();
    UpdateControl(true);
}

void MTabCtrl::SetLeftRightPading(int left, int right)
{
    m_padLeft = left;
    m_padRight = right;
    LayoutItems();
    UpdateControl(true);
}

void MTabCtrl::SetTopBottomPading(int top, int bottom)
{
    m_padTop = top;
    m_padBottom = bottom;
    LayoutItems();
    UpdateControl(true);
}

namespace {
// The size each of `count` items gets from `available` pixels, within minimum .. wanted.
int Share(int wanted, int minimum, int available, int count)
{
    // Example with wanted 100 and minimum 50 over 300 pixels: 4 items get 75, 10 items get 50 (30
    // is below the minimum), and 2 items get 100.
    if (minimum == 0) return wanted;
    if (count <= 0) return wanted;
    const int each = available / count;
    if (each < minimum) return minimum;
    return std::min(each, wanted);
}
}  // namespace

void MTabCtrl::SetItemHeight(int height, int minimum, bool refresh)
{
    m_heightSetting = height;
    m_heightMinimum = minimum;
    const int available = m_rect.Height() - m_padTop - m_padBottom;
    const int effective = Share(height, minimum, available, GetItemCount());
    // The settings are stored even when the effective size is unchanged, and then no layout runs.
    if (effective == m_itemHeight) return;
    m_itemHeight = effective;
    // With refresh false, the caller must run LayoutItems and repaint itself.
    if (refresh) {
        LayoutItems();
        UpdateControl(true);
    }
}

void MTabCtrl::SetItemWidth(int width, int minimum, bool refresh)
{
    m_widthSetting = width;
    m_widthMinimum = minimum;
    const int available = m_rect.Width() - m_padLeft - m_padRight;
    const int effective = Share(width, minimum, available, GetItemCount());
    if (effective == m_itemWidth) return;
    m_itemWidth = effective;
    if (refresh) {
        LayoutItems();
        UpdateControl(true);
    }
}

int MTabCtrl::ItemWidth() const
{
    // The fixed tab width wins, then the shared item width, then the first item's own initial
    // width.
    if (m_tabWidth > 0) return m_tabWidth;
    if (m_itemWidth > 0) return m_itemWidth;
    return m_items.empty() ? 0 : m_items.front().initialWidth;
}

int MTabCtrl::ItemHeight() const
{
    return m_tabHeight > 0 ? m_tabHeight : m_itemHeight;
}

void MTabCtrl::SetControlRect(const Rect& rect)
{
    m_rect = rect;
    // Item rectangles are absolute, so they must follow the control's new position.
    LayoutItems();
}

void MTabCtrl::LayoutItems()
{
    // Hidden items take no slot. Vertical items stack with a 1-pixel gap: with h = 40, the tops
    // are pad, pad+41 and pad+82.
    const int w = ItemWidth(), h = ItemHeight();
    int slot = 0;
    for (TabItemInfo& item : m_items) {
        if (!item.visible) {
            item.rect = Rect{};
            continue;
        }
        if (m_type == TAB_TYPE_VERTICAL) {
            item.rect = Rect::FromXywh(m_rect.left + m_padLeft, m_rect.top + m_padTop + slot * (h + 1), w, h);
        } else {
            // With no shared width, each item uses its own initial width.
            const int iw = m_itemWidth > 0 ? m_itemWidth : item.initialWidth;
            item.rect = Rect::FromXywh(m_rect.left + m_padLeft + slot * iw, m_rect.top + m_padTop, iw, h);
        }
        ++slot;
    }
    // A selection that fell off the list moves to the first visible item.
    if (m_selected >= GetItemCount()) {
        m_selected = -1;
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].visible) {
                m_selected = static_cast<int>(i);
                break;
            }
    }
    // Hover past the end of the list is dropped rather than moved.
    if (m_hovered >= GetItemCount()) m_hovered = -1;
}

// ---------------------------------------------------------------- drawing

void MTabCtrl::RenderColumn(Painter& p, int column, int offsetX)
{
    // Rectangles go to control-local coordinates shifted into the column. Example: control left
    // 100, width 200, column 2 gives origin x -300, so an item at x 110 draws at 410, 10 pixels
    // into the third column.
    const Point origin{m_rect.left - offsetX, m_rect.top};
    for (const TabItemInfo& item : m_items) {
        if (!item.visible || item.rect.IsEmpty()) continue;
        const Rect r = item.rect.Offset(-origin.x, -origin.y);
        // The horizontal type draws only icons: cell 1 in the hover column, cell 0 in the normal
        // and selected columns.
        if (m_type == TAB_TYPE_HORIZONTAL) {
            if (item.icon) {
                const Rect dst = Rect::FromXywh(r.left + (r.Width() - item.iconWidth) / 2, r.top + kHorizontalIconTop,
                                                item.iconWidth, item.iconHeight);
                DrawSkinStretched(p, item.icon, column == 1 ? 1 : 0, dst);
            }
            continue;
        }
        // Column 0 gets no background image, so it stays as cleared.
        if (column > 0) DrawSkinStretched(p, m_image, column, r);
        if (item.icon) {
            const Rect dst =
                Rect::FromXywh(r.left + kIconLeft, r.top + (r.Height() - kIconSize) / 2, kIconSize, kIconSize);
            DrawSkinStretched(p, item.icon, column, dst);
        }
        const Rect text{r.left + kTextLeft, r.top, r.right, r.bottom};
        // Only the selected column uses the manager's selection colour for text; the others use
        // white.
        const Color colour = column == 2 ? Manager::GetSelectColor() : Color{0xFFFFFFFF};
        TextRenderer::Draw(p, text, item.text, GetGDIFont(), colour,
                           TextFormat{HAlign::Near, VAlign::Center, false, true, false, true});
    }
}

void MTabCtrl::RenderColumns()
{
    const int w = m_rect.Width(), h = m_rect.Height();
    Surface& cache = UpdateMemDC(w * 3, h);
    cache.Clear();
    Painter p(cache);
    for (int column = 0; column < 3; ++column) {
        // The clip keeps each item's drawing inside its own column.
        p.PushClip(Rect::FromXywh(column * w, 0, w, h));
        RenderColumn(p, column, column * w);
        p.PopClip();
    }
    cache.MarkDirty();
}

void MTabCtrl::DrawControl(Painter& dc, const Rect&)
{
    const int w = m_rect.Width(), h = m_rect.Height();
    if (w <= 0 || h <= 0) return;
    const Surface& cache = GetMemDC();
    // The cache is rebuilt when the update flag is off or its size no longer fits the control, for
    // example after a resize.
    if (!GetUpdate() || cache.Width() != w * 3 || cache.Height() != h) RenderColumns();
    for (size_t i = 0; i < m_items.size(); ++i) {
        const TabItemInfo& item = m_items[i];
        if (!item.visible || item.rect.IsEmpty()) continue;
        const int index = static_cast<int>(i);
        // Selected takes precedence over hovered.
        const int column = index == m_selected ? 2 : index == m_hovered ? 1 : 0;
        // The source is the item's rectangle moved into its column and clipped to the cache. The
        // destination removes the column offset again, so the copy lands on the item's own place.
        const Rect src = item.rect.Offset(column * w - m_rect.left, -m_rect.top).Intersect(Rect{0, 0, w * 3, h});
        if (src.IsEmpty()) continue;
        dc.Blit(GetMemDC(), src, {src.left - column * w + m_rect.left, src.top + m_rect.top}, BlendMode::SourceOver);
    }
}

// ---------------------------------------------------------------- input

int MTabCtrl::ItemAt(Point p) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].visible && m_items[i].rect.Contains(p)) return static_cast<int>(i);
    return -1;
}

int MTabCtrl::OnCheckMouseResponse(uint32_t, Point p)
{
    const int columnRight = m_rect.left + m_padLeft + ItemWidth();
    // Inside the vertical tab column, only item rectangles answer, so the gaps between items pass
    // the mouse on. Elsewhere, the whole control answers.
    const bool inColumn = m_type == TAB_TYPE_VERTICAL && p.x >= m_rect.left + m_padLeft && p.x < columnRight;
    if (inColumn) return ItemAt(p) >= 0 ? 1 : 0;
    return m_rect.Contains(p) ? 1 : 0;
}

void MTabCtrl::SetHover(int index)
{
    if (index == m_hovered) return;
    m_hovered = index;
    UpdateControl(false);
}

int MTabCtrl::OnControlMouseMove(uint32_t, Point p)
{
    m_lastPoint = p;
    // A point outside the control clears the hover.
    const int index = PtInRect(p) ? ItemAt(p) : -1;
    if (index != m_hovered) {
        SetHover(index);
        // The tooltip falls back to the item's text, and ownership is claimed so ClearTabTooltip
        // clears only this control's tooltip.
        if (index >= 0 && m_tooltips) {
            const TabItemInfo& item = m_items[static_cast<size_t>(index)];
            SetTooltip(item.tooltip.empty() ? item.text : item.tooltip, item.rect);
            if (m_manager) m_manager->SetTooltipOwner(this);
        } else {
            ClearTabTooltip();
        }
    }
    return 1;
}

int MTabCtrl::OnControlLButtonDown(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    m_lastPoint = p;
    const int index = ItemAt(p);
    // A press selects only the item already hovered, so a mouse move must reach it first.
    if (index >= 0 && index == m_hovered) SetSelectItem(index);
    return 1;
}

int MTabCtrl::OnControlScroll(int type, bool down, Point p)
{
    const TabItemInfo* item = GetItemInfo(m_selected);
    // Scrolling goes to the page only while the point is over the selected item's tab rectangle.
    if (!item || !item->page || !item->rect.Contains(p)) return 0;
    return item->page->OnScroll(type, down, p);
}

int MTabCtrl::OnControlKeyDown(uint32_t vk, uint32_t repeat, uint32_t modifiers)
{
    const TabItemInfo* item = GetItemInfo(m_selected);
    // Keys have no point of their own, so the last mouse position from a move or press decides.
    if (!item || !item->page || !item->rect.Contains(m_lastPoint)) return 0;
    return item->page->OnKeyDown(vk, repeat, modifiers);
}

}  // namespace kestry::ui
