/*
 * Implements the shared machinery of fixed-height row lists whose rows a subclass stores and
 * draws. Hover, selection and edited-row indices live under a recursive mutex; subclasses adjust
 * them through the Row*Locked helpers and then call RowsChanged, which resizes the scroll content
 * and drops an edit whose row vanished, either directly on the window thread or through deferred
 * calls handled in OnWindowMessage. Points map to rows through a scroll offset derived from the
 * vertical bar, and drawing goes through the one-face render cache into RenderLocked.
 */
#include "ui/controls/row_list.h"

#include <algorithm>
#include <cmath>

#include "ui/controls/deferred_call.h"
#include "ui/controls/skin_draw.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

RowList::RowList(MObject* parent, uint32_t id, const Rect& rect, bool visible, int rowHeight)
    : MPanel(parent, id, rect, visible, true), m_rowHeight(std::max(1, rowHeight)), m_edit(*this)
{
    InplaceEditHooks hooks;
    // Losing focus closes the edit, which hands its text to OnEditClosed; a destroyed edit only
    // forgets its row.
    hooks.onKillFocus = [this] { CloseEdit(); };
    hooks.onDestroyed = [this] {
        std::lock_guard lock(m_lock);
        m_edited = -1;
    };
    m_edit.SetHooks(std::move(hooks));
}

RowList::~RowList()
{
    // No notifications from a list being destroyed.
    m_closing = true;
    m_edit.SetHooks({});
}

bool RowList::OnUiThread() const
{
    IWindowSystem* ws = Manager::GetWindowSystem();
    return !ws || ws->IsUiThread();
}

int RowList::Scaled(int value) const
{
    // Rounds to the nearest pixel: 7 at scale 1.5 gives 10.5, drawn as 11.
    return static_cast<int>(std::lround(value * m_scale));
}

// ---------------------------------------------------------------- state

int RowList::GetItemCount() const
{
    std::lock_guard lock(m_lock);
    return CountLocked();
}

int RowList::GetCurSel() const
{
    std::lock_guard lock(m_lock);
    return m_selected;
}

int RowList::GetHoverItem() const
{
    std::lock_guard lock(m_lock);
    return m_hovered;
}

int RowList::GetEditItem() const
{
    std::lock_guard lock(m_lock);
    return m_edited;
}

void RowList::SetItemHeight(int height)
{
    {
        std::lock_guard lock(m_lock);
        m_rowHeight = std::max(1, height);
    }
    RowsChanged();
}

int RowList::GetItemHeight() const
{
    std::lock_guard lock(m_lock);
    return m_rowHeight;
}

void RowList::SetScaleValue(double scale)
{
    {
        std::lock_guard lock(m_lock);
        m_scale = scale > 0 ? scale : 1.0;
    }
    Repaint();
}

double RowList::GetScaleValue() const
{
    std::lock_guard lock(m_lock);
    return m_scale;
}

bool RowList::SetHoverLocked(int row)
{
    if (row == m_hovered) return false;
    m_hovered = row;
    return true;
}

bool RowList::SetSelectedLocked(int row)
{
    if (row == m_selected) return false;
    m_selected = row;
    return true;
}

void RowList::SelectRow(int row)
{
    bool changed;
    {
        std::lock_guard lock(m_lock);
        changed = SetSelectedLocked(row);
    }
    if (changed) Repaint();
}

void RowList::RowInsertedLocked(int index)
{
    // Indices at or after the insertion shift by one: with row 3 selected, inserting at 2 makes it
    // 4, while inserting at 5 leaves it at 3. The hover is dropped because another item now lies
    // under the pointer.
    if (m_selected >= index) ++m_selected;
    if (m_edited >= index) ++m_edited;
    m_hovered = -1;
}

void RowList::RowRemovedLocked(int index)
{
    if (m_selected == index)
        m_selected = -1;
    else if (m_selected > index)
        --m_selected;
    // Removing the edited row clears m_edited and flags the edit for closing; CloseEdit then finds
    // no row, so OnEditClosed is not called and the typed text is discarded.
    if (m_edited == index) {
        m_edited = -1;
        m_editDropped = true;
    } else if (m_edited > index) {
        --m_edited;
    }
    m_hovered = -1;
}

void RowList::RowsClearedLocked()
{
    m_selected = m_hovered = -1;
    if (m_edited >= 0) {
        m_edited = -1;
        m_editDropped = true;
    }
}

void RowList::RowsChanged(bool repaint)
{
    bool dropEdit;
    {
        std::lock_guard lock(m_lock);
        dropEdit = m_editDropped;
        m_editDropped = false;
    }
    // The scroll bar and the edit window belong to the window thread; from another thread the same
    // work is posted and done later in OnWindowMessage.
    if (OnUiThread() || !m_manager) {
        UpdateRowBars();
        if (dropEdit) CloseEdit();
    } else {
        PostDeferred(*this, kDeferUpdateBars);
        if (dropEdit) PostDeferred(*this, kDeferCloseEdit);
    }
    // Clearing m_update makes DrawCachedFaces treat the cache as stale at the next paint without
    // requesting one now.
    if (repaint)
        Repaint();
    else
        m_update = false;
}

void RowList::UpdateRowBars()
{
    int height;
    {
        std::lock_guard lock(m_lock);
        // Content height is the row count times the row height: 12 rows of 36 pixels give 432.
        height = CountLocked() * m_rowHeight;
    }
    SetVirtualHeight(height);
}

// ---------------------------------------------------------------- geometry

int RowList::ScrollOffset() const
{
    // The bar's position maps linearly onto the hidden part of the content. With content 432 in a
    // 200-pixel control (extra 232), range 100 and position 50, the offset is 232 * 50 / 100 =
    // 116, computed in 64 bits.
    const int extra = m_contentHeight - m_rect.Height();
    const int range = m_vbar->GetScrollMaxRange();
    if (!m_scrollEnabled || extra <= 0 || range <= 0) return 0;
    return static_cast<int>(static_cast<int64_t>(extra) * m_vbar->GetScrollCurrentPos() / range);
}

int RowList::GetScrollPos() const
{
    return m_vbar->GetScrollCurrentPos();
}

int RowList::GetScrollRange() const
{
    return m_vbar->GetScrollMaxRange();
}

bool RowList::IsScrollBarVisible() const
{
    return m_vbar->IsVisible();
}

bool RowList::EnsureVisible(int index)
{
    int count;
    {
        std::lock_guard lock(m_lock);
        count = CountLocked();
    }
    const int height = m_rect.Height();
    const int extra = m_contentHeight - height;
    const int range = m_vbar->GetScrollMaxRange();
    if (index < 0 || index >= count || !m_scrollEnabled || extra <= 0 || range <= 0) return false;
    const int offset = ScrollOffset();
    const int top = index * m_rowHeight, bottom = top + m_rowHeight;
    // The bar's position for an offset: offset = extra * position / range, rounded down, so a row
    // shown by its top takes the position rounded down and one shown by its bottom the one rounded up.
    int64_t position;
    // With rows of 36, height 200, extra 232, range 100 and offset 0, row 6 spans 216 .. 252, so
    // the target offset is 52 and the position is (5200 + 231) / 232 = 23. That maps back to
    // offset 53; position 22 would give 51 and leave a pixel hidden.
    if (top < offset)
        position = static_cast<int64_t>(top) * range / extra;
    else if (bottom > offset + height)
        position = (static_cast<int64_t>(std::min(bottom - height, extra)) * range + extra - 1) / extra;
    else
        return false;
    CloseEdit();  // it would stay behind over another row
    m_vbar->SetScrollCurrentPos(static_cast<int>(position));
    Repaint();
    if (m_vbar->IsVisible()) m_vbar->UpdateControl(true);
    return true;
}

Rect RowList::RowRect(int index, int offset) const
{
    return Rect::FromXywh(m_rect.left, m_rect.top + index * m_rowHeight - offset, m_rect.Width(), m_rowHeight);
}

Rect RowList::GetItemRect(int index) const
{
    const int offset = ScrollOffset();
    std::lock_guard lock(m_lock);
    if (index < 0 || index >= CountLocked()) return Rect{};
    return RowRect(index, offset);
}

int RowList::GetFirstVisibleRow() const
{
    const int offset = ScrollOffset();
    std::lock_guard lock(m_lock);
    const int count = CountLocked();
    if (count == 0 || m_rect.Height() <= 0) return -1;
    return std::min(count - 1, offset / m_rowHeight);
}

int RowList::GetLastVisibleRow() const
{
    const int offset = ScrollOffset();
    std::lock_guard lock(m_lock);
    const int count = CountLocked();
    if (count == 0 || m_rect.Height() <= 0) return -1;
    // With offset 116, height 200 and rows of 36, the first visible row is 116 / 36 = 3 and the
    // last is (116 + 199) / 36 = 8; both are capped at the last row.
    return std::min(count - 1, (offset + m_rect.Height() - 1) / m_rowHeight);
}

int RowList::RowAt(Point p) const
{
    if (!PtInRect(p)) return -1;
    // A point on the visible bar, though inside the control, hits no row.
    if (m_vbar->IsVisible() && m_vbar->GetRect().Contains(p)) return -1;
    const int offset = ScrollOffset();
    std::lock_guard lock(m_lock);
    // The y relative to the top plus the offset is the content y: 50 at offset 116 gives 166,
    // which is row 4 for rows of 36.
    const int row = (p.y - m_rect.top + offset) / m_rowHeight;
    return row >= 0 && row < CountLocked() ? row : -1;
}

// ---------------------------------------------------------------- drawing

void RowList::DrawControl(Painter& dc, const Rect&)
{
    // One face, rendered again only when the list asked for a redraw.
    DrawCachedFaces(*this, dc, 1, 0, [this](Painter& p, int, const Rect& face) {
        // The clip keeps rows that are partly scrolled out from drawing beyond the face.
        const int offset = ScrollOffset();
        std::lock_guard lock(m_lock);
        p.PushClip(face);
        RenderLocked(p, face, offset);
        p.PopClip();
    });
}

// ---------------------------------------------------------------- edit window

bool RowList::OpenEdit(int row, const Rect& rect, const std::string& text, bool selectAll)
{
    m_edit.Style().font = GetGDIFont();
    // m_edited is set only after the edit has opened, so a failed open leaves no row marked as
    // edited.
    if (!m_edit.Open(rect, text, selectAll)) return false;
    {
        std::lock_guard lock(m_lock);
        m_edited = row;
    }
    Repaint();
    return true;
}

void RowList::CloseEdit()
{
    // Prevents re-entry: the SetFocus below can fire the edit's kill-focus hook, which calls
    // CloseEdit again.
    if (m_closing) return;
    if (!m_edit.IsOpen()) {
        std::lock_guard lock(m_lock);
        m_edited = -1;
        return;
    }
    m_closing = true;
    int row;
    {
        std::lock_guard lock(m_lock);
        // The row is taken and cleared before Close, so hooks fired while closing see no edited
        // row.
        row = m_edited;
        m_edited = -1;
    }
    const bool hadFocus = m_edit.HasFocus();
    std::string text;
    m_edit.Close(&text);
    // The keyboard goes back to the dialog rather than nowhere.
    IWindowSystem* ws = Manager::GetWindowSystem();
    if (hadFocus && ws && m_manager) ws->SetFocus(m_manager->GetPaintWnd());
    bool exists;
    {
        std::lock_guard lock(m_lock);
        // The row may have been removed while the edit was open, so the text goes on only for a
        // row still in range, and OnEditClosed runs without the lock.
        exists = row >= 0 && row < CountLocked();
    }
    if (exists) OnEditClosed(row, text);
    Repaint();
    m_closing = false;
}

void RowList::SetControlEnabled(bool enabled)
{
    MPanel::SetControlEnabled(enabled);
    if (enabled) return;
    CloseEdit();
    {
        std::lock_guard lock(m_lock);
        m_hovered = -1;
    }
    Repaint();
}

void RowList::SetControlVisible(bool visible)
{
    MPanel::SetControlVisible(visible);
    if (!visible) CloseEdit();
}

int RowList::SetControlFocus(bool focus)
{
    MPanel::SetControlFocus(focus);
    if (!focus) CloseEdit();
    return 0;
}

// ---------------------------------------------------------------- input and messages

void RowList::SetControlRect(const Rect& rect)
{
    MPanel::SetControlRect(rect);
    // The rows are the content, not the children.
    UpdateRowBars();
}

int RowList::OnControlMouseMove(uint32_t, Point p)
{
    // A disabled list (a page busy recording) takes no mouse.
    const int row = m_enabled ? RowAt(p) : -1;
    bool changed;
    int count;
    {
        std::lock_guard lock(m_lock);
        changed = SetHoverLocked(row);
        count = CountLocked();
    }
    if (changed) Repaint();
    return count > 0 ? 1 : 0;
}

int RowList::OnControlScroll(int, bool down, Point p)
{
    // With nothing to scroll it returns 0; otherwise the wheel is consumed even when the bar
    // cannot move further.
    if (!m_scrollEnabled || m_contentHeight <= m_rect.Height()) return 0;
    CloseEdit();
    if (m_vbar->ScrollRow(down ? kWheelSteps : -kWheelSteps)) {
        // Another row is under the pointer now.
        const int row = RowAt(p);
        {
            std::lock_guard lock(m_lock);
            m_hovered = row;
        }
        Repaint();
        if (m_vbar->IsVisible()) m_vbar->UpdateControl(true);
    }
    return 1;
}

LResult RowList::OnMessage(uint32_t id, uint32_t code, WParam w, LParam l)
{
    if (id == kVerticalBarId && code == 8) {
        // The rows move with the thumb; an edit would stay behind.
        CloseEdit();
        Repaint();
    }
    return MPanel::OnMessage(id, code, w, l);
}

LResult RowList::OnWindowMessage(uint32_t message, WParam w, LParam l)
{
    uint32_t what = 0;
    // Messages that are not this list's deferred calls go to MPanel; a deferred bar update also
    // repaints because the content height changed.
    if (!IsDeferredFor(*this, message, w, l, what)) return MPanel::OnWindowMessage(message, w, l);
    if (what == kDeferUpdateBars) {
        UpdateRowBars();
        Repaint();
    } else if (what == kDeferCloseEdit) {
        CloseEdit();
    }
    return 1;
}

}  // namespace kestry::ui
