#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "ui/controls/inplace_edit.h"
#include "ui/controls/mpanel.h"

namespace kestry::ui {

// The base of the lists of equally high rows that keep their items under
// their own lock (the function lists, the macro list and the event list):
// the rows' place under the vertical scroll bar, hover and selection, the
// wheel, the render cache, and the in-place edit window some of them open
// over a row.
//
// Threads: the pages refresh these lists from the device worker, so item
// setters may run on any thread. They change items under the lock and
// request a repaint. The scroll bar and the edit window belong to the
// window thread: a setter on another thread posts a deferred call
// (ui/controls/deferred_call.h) for them. Drawing and input run on the
// window thread and take the lock too.
class RowList : public MPanel {
public:
    // Scroll-bar steps per wheel notch.
    static constexpr int kWheelSteps = 10;
    // What the deferred calls do.
    static constexpr uint32_t kDeferUpdateBars = 1;
    static constexpr uint32_t kDeferCloseEdit = 2;

    RowList(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, int rowHeight);
    ~RowList() override;

    int GetItemCount() const;
    int GetCurSel() const;
    int GetHoverItem() const;
    // Row height in pixels (at least 1); the content height follows.
    void SetItemHeight(int height);
    int GetItemHeight() const;
    // Drawing scale of the offsets inside a row (1 unless a page scales).
    void SetScaleValue(double scale);
    double GetScaleValue() const;
    // The row's rectangle in dialog coordinates, scrolled; empty outside the list.
    platform::Rect GetItemRect(int index) const;
    // The first and the last row that show; (-1, -1) when none does.
    int GetFirstVisibleRow() const;
    int GetLastVisibleRow() const;
    // Vertical scroll position and range (window thread).
    int GetScrollPos() const;
    int GetScrollRange() const;
    bool IsScrollBarVisible() const;
    // Scrolls the least that shows row `index` whole (window thread); false
    // when it already shows, or the index is outside the list.
    bool EnsureVisible(int index);

    // ---- In-place edit (window thread) ----
    InplaceEdit& GetInplaceEdit() { return m_edit; }
    bool IsEditVisible() const { return m_edit.IsOpen(); }
    // The row the open edit belongs to; -1 when none.
    int GetEditItem() const;

    // ---- MControl ----
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    void SetControlRect(const platform::Rect& rect) override;
    void SetControlVisible(bool visible) override;
    // A disabled list takes no mouse and closes its edit.
    void SetControlEnabled(bool enabled) override;
    int SetControlFocus(bool focus) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlScroll(int type, bool down, platform::Point p) override;
    // The bar's moves (code 8) repaint the rows; every notification goes on to the parent.
    platform::LResult OnMessage(uint32_t id, uint32_t code, platform::WParam w, platform::LParam l) override;
    platform::LResult OnWindowMessage(uint32_t message, platform::WParam w, platform::LParam l) override;

protected:
    // Number of items (lock held).
    virtual int CountLocked() const = 0;
    // Draws the rows into the face at `face` (the control's rectangle or its
    // place in the render cache); `offset` is the scroll offset in pixels.
    // Lock held.
    virtual void RenderLocked(platform::Painter& dc, const platform::Rect& face, int offset) = 0;
    // The open edit of `row` closed with `text`; the row exists. Lock not held.
    virtual void OnEditClosed(int /*row*/, const std::string& /*text*/) {}

    // The row count changed: the content height and the bar follow (now
    // on the window thread, else deferred), an edit whose row went away
    // closes, and the control repaints (or, without `repaint`, only marks
    // its render cache stale for the next paint). Lock not held.
    void RowsChanged(bool repaint = true);
    void Repaint() { UpdateControl(true); }
    bool OnUiThread() const;
    // Scroll offset in pixels (window thread).
    int ScrollOffset() const;
    // Row rectangle in dialog coordinates for a scroll offset.
    platform::Rect RowRect(int index, int offset) const;
    // The row under p (dialog coordinates), the bar excluded; -1 when none.
    int RowAt(platform::Point p) const;
    // Set hover / selection; true when it changed (the caller repaints).
    bool SetHoverLocked(int row);
    bool SetSelectedLocked(int row);
    // Selects the row (taking the lock) and repaints when that changed anything.
    void SelectRow(int row);
    // Keeps the hovered, selected and edited rows on their items when a row is
    // inserted at or removed from `index` (lock held). When the edited row
    // goes, its edit closes at the next RowsChanged without taking its text.
    void RowInsertedLocked(int index);
    void RowRemovedLocked(int index);
    void RowsClearedLocked();
    // Offsets in a row scaled by the drawing scale.
    int Scaled(int value) const;

    // Opens the edit over `rect` (dialog coordinates) for `row` with `text`.
    bool OpenEdit(int row, const platform::Rect& rect, const std::string& text, bool selectAll);
    // Closes an open edit; when it belongs to a row that still exists,
    // OnEditClosed gets the text. Window thread.
    void CloseEdit();

    mutable std::recursive_mutex m_lock;
    int m_rowHeight;
    int m_hovered = -1;
    int m_selected = -1;
    int m_edited = -1;
    double m_scale = 1.0;
    InplaceEdit m_edit;

private:
    void UpdateRowBars();
    bool m_editDropped = false;  // lock held
    bool m_closing = false;      // window thread
};

}  // namespace kestry::ui
