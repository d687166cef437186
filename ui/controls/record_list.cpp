/*
 * A list of recorded input events on RowList; each row holds text, type, key, delay and a stamp,
 * and is owned through a unique_ptr. Mutators change rows under m_lock, call the base's Locked
 * bookkeeping while still holding it, and call RowsChanged or Repaint only after the lock is
 * released. A nonzero stamp groups rows: pressing a row selects its stamp, every row with that
 * stamp is drawn highlighted, and DeleteTimeStamp removes the whole group. A double click opens a
 * numeric edit over the delay column; closing it clamps the delay and reports code 29 with the row
 * index.
 */
#include "ui/controls/record_list.h"

#include <algorithm>

#include "platform/gfx/text_renderer.h"
#include "ui/controls/skin_draw.h"
#include "ui/paint/paint_manager.h"

namespace kestry::ui {

using namespace platform;

namespace {

// Columns of a row (scaled): number, icon, event text, delay.
constexpr int kIndexLeft = 15;
constexpr int kIndexWidth = 50;
constexpr int kIconLeft = 80;
constexpr int kTextLeft = 130;
constexpr int kTextWidth = 90;
constexpr int kDelayLeft = 220;
constexpr int kDelayWidth = 100;
constexpr int kDelayEditWidth = 70;  // five digits with room to spare
constexpr int kMoreRightMargin = 15;
// This is the more-image cell used for highlighted rows; others use cell 0.
constexpr int kMoreCellHighlighted = 2;

// Event types.
constexpr int kTypeDelay = 1;
constexpr int kTypeKeyDown = 2;
constexpr int kTypeKeyUp = 3;
constexpr int kTypeButtonDown = 4;
constexpr int kTypeButtonUp = 5;
// Types 4 through 12 all get the mouse icon.
constexpr int kTypeLastMouse = 12;

// Icon cells (the highlighted one is the next).
constexpr int kCellKeyboard = 0;
// Each icon cell is followed by its highlighted variant, which IconCellLocked selects by adding 1.
constexpr int kCellMouse = 2;
constexpr int kCellDelay = 4;

}  // namespace

CRecordList::CRecordList(MObject* parent, uint32_t id, const Rect& rect, bool visible)
    : RowList(parent, id, rect, visible, kDefaultRowHeight)
{
    // The row background draws from two cells: 0 plain and 1 lit.
    m_imageCount = 2;
    // A double click opens the delay edit: it must not arrive as a second press.
    SetDblClk(true);
    InplaceEditStyle& s = m_edit.Style();
    s.className = kEditWindow;
    s.style = ES_AUTOHSCROLL | ES_NUMBER;
    s.limit = kDelayDigits;
    s.textColour = kEditTextColour;
    s.backColour = kEditBackColour;
    // Closing reports code 29 itself, with the row.
    s.notifyOnKillFocus = false;
}

// ---------------------------------------------------------------- rows

int CRecordList::AddString(const std::string& text, int type, int key, int delay)
{
    int index;
    {
        std::lock_guard lock(m_lock);
        auto row = std::make_unique<RecordItem>();
        row->text = text;
        row->type = type;
        row->key = key;
        row->delay = delay;
        m_rows.push_back(std::move(row));
        // The index is taken under the lock, so each of several concurrent appends gets its own
        // index.
        index = static_cast<int>(m_rows.size()) - 1;
    }
    RowsChanged();
    return index;
}

int CRecordList::InsertString(int index, const std::string& text, int type, int key, int delay)
{
    {
        std::lock_guard lock(m_lock);
        const int count = static_cast<int>(m_rows.size());
        // An index of -1 or one equal to the row count appends; anything else outside 0..count
        // fails with -1.
        if (index < -1 || index > count) return -1;
        if (index == -1) index = count;
        auto row = std::make_unique<RecordItem>();
        row->text = text;
        row->type = type;
        row->key = key;
        row->delay = delay;
        m_rows.insert(m_rows.begin() + index, std::move(row));
        // The base shifts its stored row indices under the same lock as the insert.
        RowInsertedLocked(index);
    }
    RowsChanged();
    return index;
}

bool CRecordList::DeleteItem(int index)
{
    {
        std::lock_guard lock(m_lock);
        if (index < 0 || index >= static_cast<int>(m_rows.size())) return false;
        m_rows.erase(m_rows.begin() + index);
        RowRemovedLocked(index);
    }
    RowsChanged();
    return true;
}

void CRecordList::DeleteAllItems()
{
    {
        std::lock_guard lock(m_lock);
        m_rows.clear();
        // No rows remain, so no stamp group can stay selected.
        m_selectedStamp = 0;
        RowsClearedLocked();
    }
    RowsChanged();
}

void CRecordList::SetCurSel(int index)
{
    {
        std::lock_guard lock(m_lock);
        const int count = static_cast<int>(m_rows.size());
        // An out-of-range index falls back to the first row, or to -1 on an empty list; with 3
        // rows, 7 becomes 0, while -1 itself clears the selection.
        if (index < -1 || index >= count) index = count > 0 ? 0 : -1;
        // When the selection is unchanged (false returned), no repaint happens.
        if (!SetSelectedLocked(index)) return;
    }
    Repaint();
}

int CRecordList::GetEventCount() const
{
    std::lock_guard lock(m_lock);
    // Delay rows are not counted as events.
    return static_cast<int>(
        std::count_if(m_rows.begin(), m_rows.end(), [](const auto& r) { return r->type != kTypeDelay; }));
}

bool CRecordList::UpdateDelayTime(int delay)
{
    {
        std::lock_guard lock(m_lock);
        if (m_rows.empty()) return false;
        // Only the last row's delay is changed.
        m_rows.back()->delay = delay;
    }
    Repaint();
    return true;
}

void CRecordList::UpdateTimeStamp(int type, int key, int stamp)
{
    // Release types map to their press type; any other type gets 0, so only rows of the same type
    // are stamped.
    const int press = type == kTypeKeyUp ? kTypeKeyDown : type == kTypeButtonUp ? kTypeButtonDown : 0;
    {
        std::lock_guard lock(m_lock);
        bool released = false;
        // The walk runs newest to oldest, stamping every same-key row of this type; once one is
        // stamped, the first earlier matching press is stamped and the walk stops. With rows [down
        // A, up A], stamping up A with 7 marks both.
        for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it) {
            RecordItem& r = **it;
            if (r.key != key) continue;
            if (r.type == type) {
                r.stamp = stamp;
                released = true;
            } else if (press != 0 && released && r.type == press) {
                r.stamp = stamp;
                break;
            }
        }
    }
    Repaint();
}

int CRecordList::GetRecrodTimeStamp(int index) const
{
    std::lock_guard lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_rows.size())) return 0;
    return m_rows[static_cast<size_t>(index)]->stamp;
}

int CRecordList::GetSelectTimeStamp() const
{
    std::lock_guard lock(m_lock);
    return m_selectedStamp;
}

void CRecordList::SetTimeStampSelect(int stamp)
{
    {
        std::lock_guard lock(m_lock);
        if (stamp == m_selectedStamp) return;
        m_selectedStamp = stamp;
    }
    Repaint();
}

int CRecordList::DeleteTimeStamp(int stamp)
{
    // Stamp 0 marks ungrouped rows, which are never deleted here.
    if (stamp == 0) return 0;
    int deleted = 0;
    {
        std::lock_guard lock(m_lock);
        // Walking backwards keeps indices not yet visited valid after each erase.
        for (int i = static_cast<int>(m_rows.size()) - 1; i >= 0; --i) {
            if (m_rows[static_cast<size_t>(i)]->stamp != stamp) continue;
            m_rows.erase(m_rows.begin() + i);
            RowRemovedLocked(i);
            ++deleted;
        }
        // A deleted group can no longer be the selected one.
        if (m_selectedStamp == stamp) m_selectedStamp = 0;
    }
    if (deleted > 0) RowsChanged();
    return deleted;
}

bool CRecordList::GetRecordInfo(int index, std::string& text, int& type, int& key, int& delay) const
{
    std::lock_guard lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_rows.size())) return false;
    const RecordItem& r = *m_rows[static_cast<size_t>(index)];
    text = r.text;
    type = r.type;
    key = r.key;
    delay = r.delay;
    return true;
}

bool CRecordList::SetRecordInfo(int index, const std::string& text, int type, int key, int delay)
{
    {
        std::lock_guard lock(m_lock);
        if (index < 0 || index >= static_cast<int>(m_rows.size())) return false;
        RecordItem& r = *m_rows[static_cast<size_t>(index)];
        r.text = text;
        r.type = type;
        r.key = key;
        r.delay = delay;
    }
    Repaint();
    return true;
}

bool CRecordList::MoveRow(int from, int to)
{
    {
        std::lock_guard lock(m_lock);
        const int count = static_cast<int>(m_rows.size());
        if (from < 0 || from >= count) return false;
        // The row is lifted out and reinserted at the target. An open edit follows: moving 1 to 3
        // with row 2 edited gives 1, because rows 2 and 3 shift up.
        std::unique_ptr<RecordItem> row = std::move(m_rows[static_cast<size_t>(from)]);
        m_rows.erase(m_rows.begin() + from);
        m_rows.insert(m_rows.begin() + to, std::move(row));
        // An open edit stays with its event.
        if (m_edited == from)
            m_edited = to;
        else if (from < to && m_edited > from && m_edited <= to)
            --m_edited;
        else if (from > to && m_edited >= to && m_edited < from)
            ++m_edited;
        // The hover is cleared and the selection follows the moved row.
        m_hovered = -1;
        m_selected = to;
    }
    Repaint();
    return true;
}

bool CRecordList::MoveTop(int index)
{
    return MoveRow(index, 0);
}

bool CRecordList::MoveBottom(int index)
{
    // The target is the current last index.
    return MoveRow(index, GetItemCount() - 1);
}

bool CRecordList::SwapItem(int a, int b)
{
    std::lock_guard lock(m_lock);
    const int count = static_cast<int>(m_rows.size());
    if (a == b || a < 0 || b < 0 || a >= count || b >= count) return false;
    std::swap(m_rows[static_cast<size_t>(a)], m_rows[static_cast<size_t>(b)]);
    // An open edit follows its row through the swap.
    if (m_edited == a)
        m_edited = b;
    else if (m_edited == b)
        m_edited = a;
    // Drawn with the next repaint.
    m_update = false;
    return true;
}

// The pointers stay owned by the list and remain valid only until their row is deleted or the list
// cleared.
std::vector<RecordItem*> CRecordList::GetRecordItems()
{
    std::lock_guard lock(m_lock);
    std::vector<RecordItem*> out;
    out.reserve(m_rows.size());
    for (const auto& r : m_rows) out.push_back(r.get());
    return out;
}

std::vector<RecordItem> CRecordList::Records() const
{
    std::lock_guard lock(m_lock);
    std::vector<RecordItem> out;
    out.reserve(m_rows.size());
    // Each record is copied under the lock, giving a snapshot.
    for (const auto& r : m_rows) out.push_back(*r);
    return out;
}

// ---------------------------------------------------------------- images

bool CRecordList::SetItemImage(const std::string& file, int states)
{
    if (!m_manager) return false;
    // Images are registered through the paint manager, so this fails before the control has one.
    const ImgResInfo* image = m_manager->AddImgResInfo(file, states);
    if (!image) return false;
    m_itemImage = image;
    Repaint();
    return true;
}

bool CRecordList::SetMoreImage(const std::string& file, int states)
{
    if (!m_manager) return false;
    const ImgResInfo* image = m_manager->AddImgResInfo(file, states);
    if (!image) return false;
    m_moreImage = image;
    Repaint();
    return true;
}

bool CRecordList::HighlightedLocked(int index) const
{
    // A row is highlighted when it is selected or shares the nonzero selected stamp.
    if (index == m_selected) return true;
    return m_selectedStamp != 0 && index >= 0 && index < static_cast<int>(m_rows.size()) &&
           m_rows[static_cast<size_t>(index)]->stamp == m_selectedStamp;
}

int CRecordList::IconCellLocked(int index) const
{
    const int type = m_rows[static_cast<size_t>(index)]->type;
    int cell = kCellKeyboard;
    // Mouse types use cell 2; a delay row uses cell 4 only when the item image has more than 5
    // cells; every other case uses keyboard cell 0.
    if (type >= kTypeButtonDown && type <= kTypeLastMouse)
        cell = kCellMouse;
    else if (type == kTypeDelay && m_itemImage && m_itemImage->states > kCellDelay + 1)
        cell = kCellDelay;
    return cell + (HighlightedLocked(index) ? 1 : 0);
}

int CRecordList::GetIconCell(int index) const
{
    std::lock_guard lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_rows.size())) return -1;
    return IconCellLocked(index);
}

Rect CRecordList::MoreRectIn(const Rect& row) const
{
    if (!HasSkin(m_moreImage)) return Rect{};
    const int w = m_moreImage->cellWidth, h = m_moreImage->height;
    // The more image is right-aligned with a scaled margin and centred in the row height; without
    // a skin it gets an empty rect.
    return Rect::FromXywh(row.right - w - Scaled(kMoreRightMargin), row.top + (m_rowHeight - h) / 2, w, h);
}

Rect CRecordList::GetMoreRect(int index) const
{
    const Rect row = GetItemRect(index);
    return row.IsEmpty() ? Rect{} : MoreRectIn(row);
}

Rect CRecordList::DelayRectIn(const Rect& row) const
{
    return Rect::FromXywh(row.left + Scaled(kDelayLeft), row.top, Scaled(kDelayWidth), m_rowHeight);
}

// ---------------------------------------------------------------- delay edit

std::string CRecordList::GetEditText() const
{
    // While open, the edit's own text is current; otherwise the last cached text is returned.
    return m_edit.IsOpen() ? m_edit.GetText() : m_editText;
}

void CRecordList::SetEditText(const std::string& text)
{
    m_editText = text;
    if (m_edit.Exists()) m_edit.SetText(text);
}

Rect CRecordList::GetDelayRect(int index) const
{
    const Rect row = GetItemRect(index);
    if (row.IsEmpty()) return Rect{};
    // The edit is the font width plus 6 high, centred in the row, and 70 scaled pixels wide at the
    // delay column's left.
    const int h = m_fontWidth + 6;
    const Rect column = DelayRectIn(row);
    const int top = row.top + (row.Height() - h) / 2;
    return Rect::FromXywh(column.left, top, Scaled(kDelayEditWidth), h);
}

void CRecordList::ShowEdit()
{
    if (!m_enabled) return;
    int row;
    int delay;
    {
        std::lock_guard lock(m_lock);
        row = m_selected;
        if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
        delay = m_rows[static_cast<size_t>(row)]->delay;
    }
    // An edit open on another row is closed before reopening on this one.
    if (m_edit.IsOpen() && GetEditItem() != row) CloseEdit();
    // The edit starts from the row's stored delay.
    m_editText = std::to_string(delay);
    OpenEdit(row, GetDelayRect(row), m_editText, true);
}

void CRecordList::OnEditClosed(int row, const std::string& text)
{
    m_editText = text;
    // The typed delay is clamped to kMinDelay..kMaxDelay; an unchanged value returns without
    // repainting or reporting.
    const int delay = std::clamp(SaturatingAtoi(text), kMinDelay, kMaxDelay);
    {
        std::lock_guard lock(m_lock);
        RecordItem& r = *m_rows[static_cast<size_t>(row)];
        if (r.delay == delay) return;
        r.delay = delay;
    }
    Repaint();
    SendMessageW(29, 0, static_cast<LParam>(row));
}

// ---------------------------------------------------------------- drawing

void CRecordList::RenderLocked(Painter& dc, const Rect& face, int offset)
{
    const FontSpec font = GetGDIFont();
    TextFormat format;
    format.vAlign = VAlign::Center;
    format.singleLine = true;
    format.endEllipsis = true;
    const int count = static_cast<int>(m_rows.size());
    // Drawing starts at the first visible row: with height 30 and offset 75, i starts at 2, whose
    // top is 15 pixels above the face.
    for (int i = offset / m_rowHeight; i < count; ++i) {
        RecordItem& item = *m_rows[static_cast<size_t>(i)];
        // The background is one pixel short of the row height, leaving a gap line between rows.
        const Rect row = Rect::FromXywh(face.left, face.top + i * m_rowHeight - offset, face.Width(), m_rowHeight - 1);
        if (row.top >= face.bottom) break;
        // Each row's rect is stored in control coordinates.
        item.rect = row.Offset(m_rect.left - face.left, m_rect.top - face.top);
        // A row is lit when hovered, being edited or highlighted.
        const bool lit = i == m_hovered || i == m_edited || HighlightedLocked(i);
        DrawSkinStretched(dc, m_image, lit ? 1 : 0, row);
        const Rect band = Rect::FromXywh(row.left, row.top, row.Width(), m_rowHeight);
        TextRenderer::Draw(dc,
                           Rect::FromXywh(band.left + Scaled(kIndexLeft), band.top, Scaled(kIndexWidth), m_rowHeight),
                           std::to_string(i), font, m_textColor, format);
        if (HasSkin(m_itemImage)) {
            const Point at{band.left + Scaled(kIconLeft), band.top + (m_rowHeight - m_itemImage->height) / 2};
            DrawSkinCell(dc, m_itemImage, IconCellLocked(i), at);
        }
        TextRenderer::Draw(dc, Rect::FromXywh(band.left + Scaled(kTextLeft), band.top, Scaled(kTextWidth), m_rowHeight),
                           item.text, font, m_textColor, format);
        // The open edit covers the delay of its row.
        if (i != m_edited)
            TextRenderer::Draw(dc, DelayRectIn(band), std::to_string(item.delay), font, m_textColor, format);
        const Rect more = MoreRectIn(band);
        if (!more.IsEmpty())
            DrawSkinCell(dc, m_moreImage, HighlightedLocked(i) ? kMoreCellHighlighted : 0, {more.left, more.top});
    }
}

// ---------------------------------------------------------------- mouse

int CRecordList::Hovered(Point p) const
{
    // A point only counts when its row matches the tracked hover row; otherwise the result is -1.
    const int row = RowAt(p);
    std::lock_guard lock(m_lock);
    return row >= 0 && row == m_hovered ? row : -1;
}

int CRecordList::OnControlLButtonDown(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    if (!PtInRect(p)) return 0;
    const int row = Hovered(p);
    {
        std::lock_guard lock(m_lock);
        m_selected = row;
        // A press selects the row and its stamp group; a press on empty space clears both.
        m_selectedStamp = row >= 0 ? m_rows[static_cast<size_t>(row)]->stamp : 0;
    }
    // Any open edit closes on a press.
    CloseEdit();
    Repaint();
    // Code 1 carries the row in wParam, -1 for none.
    SendMessageW(1, static_cast<WParam>(row), 0);
    return 1;
}

int CRecordList::OnControlLButtonUp(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    const int row = Hovered(p);
    // A release off the rows is consumed only when rows exist and the point is inside the control.
    if (row < 0) return GetItemCount() > 0 && PtInRect(p) ? 1 : 0;
    // A release over the more image reports code 9; anywhere else on the row it reports code 2.
    SendMessageW(GetMoreRect(row).Contains(p) ? 9 : 2, 0, 0);
    return 1;
}

int CRecordList::OnControlLButtonDblClk(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    const int row = Hovered(p);
    if (row < 0) return GetItemCount() > 0 && PtInRect(p) ? 1 : 0;
    // The row is selected before the edit opens, since ShowEdit uses the selected row.
    SelectRow(row);
    ShowEdit();
    return 1;
}

int CRecordList::OnControlRButtonUp(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    if (!PtInRect(p)) return 0;
    // Code 5 carries the hovered row, or -1.
    SendMessageW(5, static_cast<WParam>(Hovered(p)), 0);
    return 1;
}

}  // namespace kestry::ui
