/*
 * Keeps a locked vector of rows and paints the visible part of it, shifted by the vertical scroll
 * bar, with the hovered and the selected row highlighted. Each change to the rows takes m_itemLock
 * and ends in Changed or UpdateControl, so the virtual height and the picture follow the list. The
 * mouse handlers act only on the row that the last mouse move marked as hovered. A right press
 * opens the in-place edit over the selected row. HideEdit closes it and commits its text, and it
 * is called on focus loss, on hiding, on scrolling, on a press on another row and from the edit's
 * own hooks.
 */
#include "ui/controls/dlist_box.h"

#include <algorithm>

#include "ui/controls/medit.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

DListBox::DListBox(MObject* parent, uint32_t id, const Rect& rect, bool visible, bool enabled)
    : MPanel(parent, id, rect, visible, enabled), m_edit(*this)
{
    m_hAlign = kAlignCenter;
    // The edit draws near-black text on white. Its kill-focus notification is off, and the control
    // reports a change itself through HideEdit.
    InplaceEditStyle& s = m_edit.Style();
    s.className = kEditWindow;
    s.backColour = 0xFFFFFF;
    s.textColour = 0x050505;
    s.notifyOnKillFocus = false;
    // Edit events come back here. One hook closes the edit and commits its text. Another only
    // clears m_edited, so a later HideEdit finds row -1 and renames nothing.
    m_edit.SetHooks({nullptr, [this] { HideEdit(); }, [this] { m_edited = -1; }});
}

DListBox::~DListBox() = default;

// ---------------------------------------------------------------- items

void DListBox::Changed()
{
    // The scroll range follows the row count: 10 rows of 36 pixels give a virtual height of 360.
    SetVirtualHeight(GetItemCount() * m_rowHeight);
    UpdateControl(true);
}

int DListBox::AddString(const std::string& text, int image)
{
    return AddString(text, 0, image);
}

int DListBox::AddString(const std::string& text, long data, int image)
{
    int index;
    {
        std::lock_guard lock(m_itemLock);
        m_items.push_back({text, image, data});
        // The index is read under the same lock as the push, so it is the row just added.
        index = static_cast<int>(m_items.size()) - 1;
    }
    Changed();
    return index;
}

int DListBox::InsertString(int index, const std::string& text, int image, long data)
{
    {
        std::lock_guard lock(m_itemLock);
        const int count = static_cast<int>(m_items.size());
        // An index of -1 or past the end appends: with 4 rows, index 9 becomes 4.
        if (index < 0 || index > count) index = count;
        m_items.insert(m_items.begin() + index, Item{text, image, data});
        // The selection stays on its row: with row 2 selected, inserting at 1 moves the selection
        // to 3, while inserting after it leaves it alone.
        if (m_selected >= index) ++m_selected;
    }
    Changed();
    return index;
}

bool DListBox::SetItemData(int index, long data)
{
    std::lock_guard lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return false;
    m_items[static_cast<size_t>(index)].data = data;
    return true;
}

long DListBox::GetItemData(int index) const
{
    std::lock_guard lock(m_itemLock);
    // Returns 0 outside the list, the same as a row whose data is 0.
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    return m_items[static_cast<size_t>(index)].data;
}

bool DListBox::ModifyItemString(int index, const std::string& text)
{
    {
        std::lock_guard lock(m_itemLock);
        if (index < 0 || index >= static_cast<int>(m_items.size())) return false;
        m_items[static_cast<size_t>(index)].text = text;
    }
    // Renaming keeps the virtual height, so a repaint is enough and Changed is not needed.
    UpdateControl(true);
    return true;
}

int DListBox::FindString(const std::string& text) const
{
    std::lock_guard lock(m_itemLock);
    // Exact, case-sensitive comparison; the first match wins.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].text == text) return static_cast<int>(i);
    return -1;
}

int DListBox::FindItemData(long data) const
{
    std::lock_guard lock(m_itemLock);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].data == data) return static_cast<int>(i);
    return -1;
}

int DListBox::GetItemCount() const
{
    std::lock_guard lock(m_itemLock);
    return static_cast<int>(m_items.size());
}

int DListBox::SetCurData(long data)
{
    // Only a found row changes the selection; a miss leaves it as it was and returns -1.
    const int index = FindItemData(data);
    if (index >= 0) SetCurSel(index);
    return index;
}

long DListBox::GetCurData() const
{
    return GetItemData(m_selected);
}

void DListBox::SetCurSel(int index)
{
    const int count = GetItemCount();
    // With rows present, anything outside -1 .. count - 1 selects row 0; with no rows the
    // selection becomes -1.
    if (index < -1 || index >= count) index = count > 0 ? 0 : -1;
    if (index == m_selected) return;
    m_selected = index;
    UpdateControl(true);
}

void DListBox::SetItemHeight(int height)
{
    // Heights below 1 become 1, which keeps the divisions by m_rowHeight in RowAt and DrawControl
    // valid.
    m_rowHeight = std::max(1, height);
    Changed();
}

bool DListBox::DeleteItem(int index)
{
    {
        std::lock_guard lock(m_itemLock);
        if (index < 0 || index >= static_cast<int>(m_items.size())) return false;
        m_items.erase(m_items.begin() + index);
        // Deleting the selected row clears the selection, and deleting above it shifts the
        // selection up: with 3 selected, deleting 1 leaves 2 selected. The hover is dropped
        // because the rows below have moved.
        if (m_selected == index)
            m_selected = -1;
        else if (m_selected > index)
            --m_selected;
        m_hovered = -1;
    }
    Changed();
    return true;
}

void DListBox::DeleteAllItems()
{
    {
        std::lock_guard lock(m_itemLock);
        m_items.clear();
        m_selected = m_hovered = -1;
    }
    Changed();
}

std::string DListBox::GetItemText(int index) const
{
    std::lock_guard lock(m_itemLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return std::string();
    return m_items[static_cast<size_t>(index)].text;
}

bool DListBox::SwapItem(int a, int b)
{
    {
        std::lock_guard lock(m_itemLock);
        const int count = static_cast<int>(m_items.size());
        if (a < 0 || b < 0 || a >= count || b >= count) return false;
        // Only the rows move. The selection keeps its index, so it now marks the other row.
        std::swap(m_items[static_cast<size_t>(a)], m_items[static_cast<size_t>(b)]);
    }
    UpdateControl(true);
    return true;
}

// ---------------------------------------------------------------- geometry

int DListBox::ScrollOffset() const
{
    const int extra = m_contentHeight - m_rect.Height();
    const int range = m_vbar->GetScrollMaxRange();
    // There is no offset when scrolling is off, when the content fits or when the bar has no
    // range, and that last case also avoids a division by zero.
    if (!m_scrollEnabled || extra <= 0 || range <= 0) return 0;
    // Maps the bar position onto the hidden height. With content 500, control 200, range 100 and
    // position 50, the offset is 300 * 50 / 100 = 150 pixels. The 64-bit product avoids overflow.
    return static_cast<int>(static_cast<int64_t>(extra) * m_vbar->GetScrollCurrentPos() / range);
}

Rect DListBox::GetItemRect(int index) const
{
    if (index < 0 || index >= GetItemCount()) return Rect{};
    // Rows lie edge to edge from the control's top and move up by the scroll offset, so a row
    // scrolled out of view gets a rectangle above the control.
    return Rect::FromXywh(m_rect.left, m_rect.top + index * m_rowHeight - ScrollOffset(), m_rect.Width(), m_rowHeight);
}

int DListBox::RowAt(Point p) const
{
    if (!PtInRect(p)) return -1;
    // With top 100, y 190, offset 150 and height 36, the row is (90 + 150) / 36 = 6. A point below
    // the last row gives -1.
    const int row = (p.y - m_rect.top + ScrollOffset()) / m_rowHeight;
    return row >= 0 && row < GetItemCount() ? row : -1;
}

// ---------------------------------------------------------------- drawing

void DListBox::DrawControl(Painter& dc, const Rect&)
{
    // The lock is held for the whole paint, so the rows cannot change between the bounds check and
    // the drawing.
    std::lock_guard lock(m_itemLock);
    dc.PushClip(m_rect);
    const int offset = ScrollOffset();
    TextFormat format;
    format.hAlign = HAlign::Center;
    format.vAlign = VAlign::Center;
    format.singleLine = true;
    format.endEllipsis = true;
    // Drawing starts at the first row the offset leaves visible. Offset 150 and height 36 start at
    // row 4, which PushClip partly clips.
    for (int i = offset / m_rowHeight; i < static_cast<int>(m_items.size()); ++i) {
        const Rect row =
            Rect::FromXywh(m_rect.left, m_rect.top + i * m_rowHeight - offset, m_rect.Width(), m_rowHeight);
        // Stops at the first row that lies wholly below the control.
        if (row.top >= m_rect.bottom) break;
        const bool lit = i == m_hovered || i == m_selected;
        // The highlight is inset one pixel at each side.
        if (lit) dc.Fill(Rect{row.left + 1, row.top, row.right - 1, row.bottom}, Manager::GetSelectColor());
        const Color colour = lit ? ToColor(ColorRef{kHighlightTextColour}) : m_textColor;
        TextRenderer::Draw(dc, row, m_items[static_cast<size_t>(i)].text, GetGDIFont(), colour, format);
    }
    dc.PopClip();
}

// ---------------------------------------------------------------- edit window

void DListBox::ShowEdit()
{
    if (!m_showEdit || !m_enabled) return;
    const Rect row = GetItemRect(m_selected);
    // GetItemRect is empty when nothing is selected (-1), so no edit opens.
    if (row.IsEmpty()) return;
    // The edit is the font size plus 6 pixels high, centred in the row and inset 6 pixels at each
    // side. A 36-pixel row and size 14 give 20 pixels, starting 8 below the row's top.
    const int h = m_fontWidth + 6;
    const int top = row.top + (row.Height() - h) / 2;
    InplaceEditStyle& s = m_edit.Style();
    s.font = GetGDIFont();
    s.style = ES_AUTOHSCROLL | ES_CENTER;
    if (!m_edit.Open(Rect{row.left + 6, top, row.right - 6, top + h}, GetItemText(m_selected))) return;
    // m_edited is set only when the window really opened.
    m_edited = m_selected;
}

void DListBox::HideEdit()
{
    if (!m_edit.IsOpen()) return;
    // The row is read and cleared before closing. Only a row still in the list whose text changed
    // is renamed. The rename comes before the notification, so the receiver reads the new text.
    const int row = m_edited;
    m_edited = -1;
    std::string text;
    m_edit.Close(&text);
    if (row >= 0 && row < GetItemCount() && text != GetItemText(row)) {
        ModifyItemString(row, text);
        SendMessageW(29, 0, static_cast<LParam>(row));
    }
}

int DListBox::SetControlFocus(bool focus)
{
    // Losing focus commits any open edit. The base call's result is not passed on.
    MPanel::SetControlFocus(focus);
    if (!focus) HideEdit();
    return 0;
}

void DListBox::SetControlVisible(bool visible)
{
    MPanel::SetControlVisible(visible);
    if (!visible) HideEdit();
}

// ---------------------------------------------------------------- input

void DListBox::SetHover(int row)
{
    if (row == m_hovered) return;
    m_hovered = row;
    UpdateControl(true);
}

void DListBox::Select(int row)
{
    if (row == m_selected) return;
    m_selected = row;
    UpdateControl(true);
}

int DListBox::OnControlMouseMove(uint32_t, Point p)
{
    if (GetItemCount() == 0) return 0;
    SetHover(RowAt(p));
    return 1;
}

int DListBox::OnControlLButtonDown(uint32_t, Point p)
{
    const int row = RowAt(p);
    // A press counts only on the row the last mouse move hovered. Elsewhere the press is still
    // consumed while the list has rows.
    if (row < 0 || row != m_hovered) return GetItemCount() > 0 ? 1 : 0;
    Select(row);
    // Pressing a different row closes the edit of the previous one and commits its text.
    if (m_edited != row) HideEdit();
    return 1;
}

int DListBox::OnControlLButtonUp(uint32_t, Point p)
{
    const int row = RowAt(p);
    if (row < 0 || row != m_hovered) return GetItemCount() > 0 ? 1 : 0;
    Select(row);
    SendMessageW(2, 0, 0);
    return 1;
}

int DListBox::OnControlLButtonDblClk(uint32_t, Point p)
{
    const int row = RowAt(p);
    if (row >= 0 && row == m_hovered) Select(row);
    return GetItemCount() > 0 ? 1 : 0;
}

int DListBox::OnControlRButtonDown(uint32_t, Point p)
{
    const int row = RowAt(p);
    if (row < 0 || row != m_hovered) return GetItemCount() > 0 ? 1 : 0;
    // A right press on a row other than the edited one commits that edit first. It then selects
    // the row and opens the edit there, which ShowEdit does only when editing is enabled.
    if (m_edited != row) HideEdit();
    Select(row);
    ShowEdit();
    return 1;
}

int DListBox::OnControlRButtonUp(uint32_t, Point p)
{
    if (GetItemCount() == 0) return 0;
    // A release off the hovered row clears the selection. The report then carries -1, and it is
    // sent only when the release is inside the control.
    const int row = m_hovered >= 0 && RowAt(p) == m_hovered ? m_hovered : -1;
    Select(row);
    if (PtInRect(p)) SendMessageW(5, static_cast<WParam>(row), 0);
    return 1;
}

int DListBox::OnControlScroll(int, bool down, Point)
{
    // Wheel input is consumed only when there is something to scroll.
    if (!m_scrollEnabled || m_contentHeight <= m_rect.Height()) return 0;
    const int before = m_vbar->GetScrollCurrentPos();
    // The edit is closed first, because it sits over a row that is about to move.
    HideEdit();
    m_vbar->ScrollRow(down ? kWheelSteps : -kWheelSteps);
    // Repaints only if the bar moved; at either end it may not.
    if (m_vbar->GetScrollCurrentPos() != before) UpdateControl(true);
    return 1;
}

}  // namespace kestry::ui
