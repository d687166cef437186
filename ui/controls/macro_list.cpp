/*
 * Implements the macro list on top of RowList: m_items holds each row's text, image number, stored
 * data and last drawn rectangle, guarded by m_lock. Item methods change the vector under the lock
 * and then call RowsChanged or Repaint after releasing it. RenderLocked draws only the rows the
 * scroll offset leaves in view. Mouse handlers accept a click only on the row RowList last marked
 * as hovered, select it, and report through SendMessageW. In-place editing uses RowList's edit:
 * ShowEdit opens it over the selected row and OnEditClosed applies a changed name.
 */
#include "ui/controls/macro_list.h"

#include "platform/gfx/text_renderer.h"
#include "ui/controls/skin_draw.h"
#include "ui/paint/paint_manager.h"

namespace kestry::ui {

using namespace platform;

namespace {

// Text inset from the row's left edge; the in-place edit uses the same left inset.
constexpr int kTextLeft = 15;
constexpr int kTextRightMargin = 50;  // room for the more image
constexpr int kMoreRightMargin = 15;
// Cell of the more image drawn on the selected row; other rows use cell 0.
constexpr int kMoreCellSelected = 2;

}  // namespace

MacroList::MacroList(MObject* parent, uint32_t id, const Rect& rect, bool visible)
    : RowList(parent, id, rect, visible, kDefaultRowHeight)
{
    m_textColor = kDefaultTextColour;
    // The row image holds two cells: 0 for plain rows and 1 for lit rows (see RenderLocked).
    m_imageCount = 2;
    // A double click opens the edit: it must not arrive as a second press.
    SetDblClk(true);
    // The in-place edit is styled once here; ShowEdit only positions and opens it.
    InplaceEditStyle& s = m_edit.Style();
    s.className = kEditWindow;
    s.style = ES_AUTOHSCROLL;
    s.textColour = kEditTextColour;
    s.backColour = kEditBackColour;
    // Closing reports code 29 itself, with the row.
    s.notifyOnKillFocus = false;
}

// ---------------------------------------------------------------- items

int MacroList::AddString(const std::string& text, int image)
{
    // Delegates with stored data 0.
    return AddString(text, 0L, image);
}

int MacroList::AddString(const std::string& text, long data, int image)
{
    int index;
    {
        std::lock_guard lock(m_lock);
        m_items.push_back(Item{text, image, data, Rect{}});
        index = static_cast<int>(m_items.size()) - 1;
    }
    RowsChanged();
    return index;
}

int MacroList::InsertString(int index, const std::string& text, int image, long data)
{
    int last;
    {
        std::lock_guard lock(m_lock);
        const int count = static_cast<int>(m_items.size());
        // Rejects indices below -1 and any index at or past the end of a non-empty list, so
        // appending needs -1: with 3 rows, index 3 returns -1.
        if (index < -1 || (count > 0 && index >= count)) return -1;
        // In an empty list every index that got this far appends, so 5 on an empty list adds row
        // 0.
        if (index == -1 || count == 0) {
            m_items.push_back(Item{text, image, data, Rect{}});
        } else {
            m_items.insert(m_items.begin() + index, Item{text, image, data, Rect{}});
            // Only a true insertion calls RowInsertedLocked; an append moves no existing row.
            RowInsertedLocked(index);
        }
        // Returns the last row's index, not the new row's: inserting at 1 into 3 rows returns 3.
        last = static_cast<int>(m_items.size()) - 1;
    }
    RowsChanged();
    return last;
}

bool MacroList::DeleteItem(int index)
{
    {
        std::lock_guard lock(m_lock);
        if (index < 0 || index >= static_cast<int>(m_items.size())) return false;
        m_items.erase(m_items.begin() + index);
        // RowList is told which index was removed while the lock is still held, before RowsChanged
        // runs.
        RowRemovedLocked(index);
    }
    RowsChanged();
    return true;
}

void MacroList::DeleteAllItems()
{
    {
        std::lock_guard lock(m_lock);
        m_items.clear();
        RowsClearedLocked();
    }
    RowsChanged();
}

void MacroList::SetCurSel(int index)
{
    {
        std::lock_guard lock(m_lock);
        const int count = static_cast<int>(m_items.size());
        // Out-of-range values fall back instead of being ignored: with 5 rows, 7 selects row 0; an
        // empty list gets -1.
        if (index < -1 || index >= count) index = count > 0 ? 0 : -1;
        // Returns without a repaint when the selection did not move.
        if (!SetSelectedLocked(index)) return;
    }
    Repaint();
}

bool MacroList::SetItemData(int index, long data)
{
    std::lock_guard lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return false;
    // Data is not drawn, so there is no repaint.
    m_items[static_cast<size_t>(index)].data = data;
    return true;
}

long MacroList::GetItemData(int index) const
{
    std::lock_guard lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return 0;
    return m_items[static_cast<size_t>(index)].data;
}

int MacroList::SetCurData(long data)
{
    // FindItemData and SetCurSel each take the lock themselves; with duplicate data the lowest
    // index wins.
    const int index = FindItemData(data);
    if (index >= 0) SetCurSel(index);
    return index;
}

long MacroList::GetCurData() const
{
    std::lock_guard lock(m_lock);
    return GetItemData(m_selected);
}

int MacroList::FindString(const std::string& text) const
{
    std::lock_guard lock(m_lock);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].text == text) return static_cast<int>(i);
    return -1;
}

int MacroList::FindItemData(long data) const
{
    std::lock_guard lock(m_lock);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].data == data) return static_cast<int>(i);
    return -1;
}

std::string MacroList::GetItemText(int index) const
{
    std::lock_guard lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) return std::string();
    return m_items[static_cast<size_t>(index)].text;
}

bool MacroList::ModifyItemString(int index, const std::string& text)
{
    {
        std::lock_guard lock(m_lock);
        if (index < 0 || index >= static_cast<int>(m_items.size())) return false;
        m_items[static_cast<size_t>(index)].text = text;
    }
    // Drawn with the next repaint.
    m_update = false;
    return true;
}

bool MacroList::SwapItem(int a, int b)
{
    {
        std::lock_guard lock(m_lock);
        const int count = static_cast<int>(m_items.size());
        if (a < 0 || b < 0 || a >= count || b >= count) return false;
        // The whole Item moves, data and cached rect included; m_selected keeps its index, so the
        // selection stays with the position, not the macro.
        std::swap(m_items[static_cast<size_t>(a)], m_items[static_cast<size_t>(b)]);
        // An open edit stays with its macro.
        if (m_edited == a)
            m_edited = b;
        else if (m_edited == b)
            m_edited = a;
    }
    Repaint();
    return true;
}

std::vector<MacroList::Item> MacroList::Items() const
{
    std::lock_guard lock(m_lock);
    return m_items;
}

// ---------------------------------------------------------------- images and edit

bool MacroList::SetEditImage(const std::string& file, int states)
{
    // The image is registered through the manager, so the list needs one; it also returns false
    // when the file does not load.
    if (!m_manager) return false;
    const ImgResInfo* image = m_manager->AddImgResInfo(file, states);
    if (!image) return false;
    m_moreImage = image;
    Repaint();
    return true;
}

Rect MacroList::MoreRectIn(const Rect& row) const
{
    if (!HasSkin(m_moreImage)) return Rect{};
    // Right-aligned with a kMoreRightMargin gap and centred on m_rowHeight: a 36-pixel row and a
    // 20-pixel image put the top 8 pixels below the row's.
    const int w = m_moreImage->cellWidth, h = m_moreImage->height;
    return Rect::FromXywh(row.right - w - Scaled(kMoreRightMargin), row.top + (m_rowHeight - h) / 2, w, h);
}

Rect MacroList::GetMoreRect(int index) const
{
    const Rect row = GetItemRect(index);
    // GetItemRect's empty rectangle for a row outside the list is passed on as empty.
    return row.IsEmpty() ? Rect{} : MoreRectIn(row);
}

void MacroList::ShowEdit()
{
    // Does nothing when in-place editing is off or the list is disabled, so a double click then
    // only selects.
    if (!m_showEdit || !m_enabled) return;
    int row;
    std::string text;
    {
        std::lock_guard lock(m_lock);
        row = m_selected;
        if (row < 0 || row >= static_cast<int>(m_items.size())) return;
        // The text is copied under the lock; the edit opens after the lock is released.
        text = m_items[static_cast<size_t>(row)].text;
    }
    const Rect r = GetItemRect(row);
    // The edit is m_fontWidth + 6 pixels high and centred in the row.
    const int h = m_fontWidth + 6;
    const int top = r.top + (r.Height() - h) / 2;
    // An edit still open on another row is closed first, so that row's change is applied before
    // the new edit opens.
    if (m_edit.IsOpen() && GetEditItem() != row) CloseEdit();
    // Spans from the text inset to kTextRightMargin short of the row's right edge, leaving the
    // more image uncovered.
    OpenEdit(row, Rect{r.left + Scaled(kTextLeft), top, r.right - Scaled(kTextRightMargin), top + h}, text, false);
}

void MacroList::OnEditClosed(int row, const std::string& text)
{
    // Unchanged text sends nothing.
    if (text == GetItemText(row)) return;
    // ModifyItemString does not repaint, so Repaint is called before code 29 goes out.
    ModifyItemString(row, text);
    Repaint();
    SendMessageW(29, 0, static_cast<LParam>(row));
}

// ---------------------------------------------------------------- drawing

void MacroList::RenderLocked(Painter& dc, const Rect& face, int offset)
{
    const FontSpec font = GetGDIFont();
    TextFormat format;
    format.vAlign = VAlign::Center;
    format.singleLine = true;
    format.endEllipsis = true;
    const int count = static_cast<int>(m_items.size());
    // Starts at the first row in view: offset 80 with 36-pixel rows begins at row 2, whose top
    // lies 8 pixels above face.top.
    for (int i = offset / m_rowHeight; i < count; ++i) {
        Item& item = m_items[static_cast<size_t>(i)];
        // One pixel less than m_rowHeight leaves a gap line between rows.
        const Rect row = Rect::FromXywh(face.left, face.top + i * m_rowHeight - offset, face.Width(), m_rowHeight - 1);
        // Rows are drawn in order, so the first one below the face ends the loop.
        if (row.top >= face.bottom) break;
        // Only drawn rows get their rectangle refreshed; rows scrolled out of view keep their last
        // one.
        item.rect = row.Offset(m_rect.left - face.left, m_rect.top - face.top);
        // A row being edited stays lit even when it is neither hovered nor selected.
        const bool lit = i == m_hovered || i == m_selected || i == m_edited;
        DrawSkinStretched(dc, m_image, lit ? 1 : 0, row);
        const Rect more = MoreRectIn(row);
        if (!more.IsEmpty())
            DrawSkinCell(dc, m_moreImage, i == m_selected ? kMoreCellSelected : 0, {more.left, more.top});
        const Rect text =
            Rect::FromXywh(row.left + Scaled(kTextLeft), row.top, row.Width() - Scaled(kTextRightMargin), m_rowHeight);
        TextRenderer::Draw(dc, text, item.text, font, m_textColor, format);
    }
}

// ---------------------------------------------------------------- mouse

int MacroList::Hovered(Point p) const
{
    // RowAt is called before the lock is taken; a hit counts only when it matches the hovered row,
    // otherwise -1.
    const int row = RowAt(p);
    std::lock_guard lock(m_lock);
    return row >= 0 && row == m_hovered ? row : -1;
}

int MacroList::OnControlLButtonDown(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    const int row = Hovered(p);
    // Off any row, the event is claimed only inside the control and only when the list has rows.
    if (row < 0) return GetItemCount() > 0 && PtInRect(p) ? 1 : 0;
    bool changed;
    {
        std::lock_guard lock(m_lock);
        changed = SetSelectedLocked(row);
    }
    // The press closes any open edit, applying its text, even when it lands on the same row.
    CloseEdit();
    if (changed) Repaint();
    return 1;
}

int MacroList::OnControlLButtonUp(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    const int row = Hovered(p);
    if (row < 0) return GetItemCount() > 0 && PtInRect(p) ? 1 : 0;
    // SelectRow comes from RowList; the release then reports 9 when it ends inside the row's more
    // image and 2 anywhere else on the row.
    SelectRow(row);
    SendMessageW(GetMoreRect(row).Contains(p) ? 9 : 2, 0, 0);
    return 1;
}

int MacroList::OnControlLButtonDblClk(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    const int row = Hovered(p);
    if (row < 0) return GetItemCount() > 0 && PtInRect(p) ? 1 : 0;
    // ShowEdit makes its own enabled and m_showEdit checks, so with editing off a double click
    // only selects.
    SelectRow(row);
    ShowEdit();
    return 1;
}

int MacroList::OnControlRButtonUp(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    // An empty list never claims a right release.
    if (GetItemCount() == 0) return 0;
    // row is -1 when the pointer is off the hovered row, and that value goes both to SelectRow and
    // into wParam.
    const int row = Hovered(p);
    SelectRow(row);
    // The release is claimed even outside the control's rectangle; code 5 is sent only inside it.
    if (PtInRect(p)) SendMessageW(5, static_cast<WParam>(row), 0);
    return 1;
}

}  // namespace kestry::ui
