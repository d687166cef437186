/*
 * Implements a scroll bar that maps a position in 0 .. range onto a thumb along the track.
 * SetRange recomputes the thumb's length and start from range, page and position after every
 * change to any of these or to the rectangle. MoveRange works the other way: it moves the thumb by
 * pixels, derives the position from it and sends the new position through SendMessageW. The mouse
 * handlers drag the thumb from an anchor or page by clicks on the track. DrawControl draws the
 * track and thumb from one skin image whose cells or rows hold the thumb states.
 */
#include "ui/controls/mscroll.h"

#include <algorithm>

#include "ui/controls/skin_draw.h"
#include "ui/paint/paint_manager.h"

namespace kestry::ui {

using namespace platform;

namespace {

// Every piece is drawn as a fixed end, a stretched middle and a fixed end.
constexpr int kPieceEnd = 6;
// Columns of the vertical image: track, hovered thumb, normal thumb.
constexpr int kVerticalCells = 3;
// Rows of the horizontal image: track, idle, hovered, dragged thumb.
constexpr int kHorizontalRows = 4;
// kMinThumb is the thumb length floor, and kThumbShortening is what is kept off a track too short
// for that floor; both are used in SetRange.
constexpr int kMinThumb = 100;
constexpr int kThumbShortening = 50;

// Computes a x b / c in 64 bits, returning 0 for a zero divisor so an empty track or range never
// divides by zero.
int MulDivSafe(int a, int b, int c)
{
    if (c == 0) return 0;
    return static_cast<int>(static_cast<int64_t>(a) * b / c);
}

}  // namespace

// The bar starts hidden and enabled.
MScroll::MScroll(MObject* parent, uint32_t id, const Rect& rect, bool vertical)
    : MControlFont(parent, id, rect, std::string(), false, true, true), m_vertical(vertical)
{
}

// A skin id from the manager wins over the default file name. The vertical image is split into
// three cells; the horizontal one stays a single cell that DrawControl slices into rows itself.
void MScroll::InitControl(PaintManager* manager)
{
    if (!manager) return;
    const uint32_t id = m_vertical ? manager->GetScrollVID() : manager->GetScrollHID();
    const int cells = m_vertical ? kVerticalCells : 1;
    if (id != 0)
        m_parts = manager->AddImgResInfo(id, "PNG", cells, true);
    else
        m_parts = manager->AddImgResInfo(m_vertical ? "img_scroll_v.png" : "img_scroll_h.png", cells);
}

void MScroll::SetControlRect(const Rect& rect)
{
    m_rect = rect;
    SetRange();
}

Rect MScroll::GetThumbRect() const
{
    if (!m_thumbVisible) return {};
    if (m_vertical) return {m_rect.left, m_thumbStart, m_rect.right, m_thumbStart + m_thumbLength};
    return {m_thumbStart, m_rect.top, m_thumbStart + m_thumbLength, m_rect.bottom};
}

bool MScroll::OnThumb(Point p) const
{
    return m_thumbVisible && GetThumbRect().Contains(p);
}

// With automatic paging, the page is the bar's length, raised to a tenth of the range when
// smaller. For example, with length 200, Track() 200 and range 5000, the page becomes 500. The
// thumb is 500 x 200 / 5000 = 20, then lifted to kMinThumb (100), since 200 - 50 = 150 exceeds it.
// Position 2500 then puts the thumb 2500 x 100 / 5000 = 50 pixels past the first arrow.
void MScroll::SetRange()
{
    const int length = End() - Start();
    const int track = Track();
    if (m_range <= 0 || track <= 0) {
        // No content (or no room): no thumb, and no geometry from a zero range.
        m_thumbVisible = false;
        m_thumbLength = 0;
        m_thumbStart = Start() + m_arrowSize;
        return;
    }
    // A page set by SetScrollSize clears m_autoPage and is kept. An automatic page follows every
    // resize.
    if (m_page == 0 || m_autoPage) {
        m_page = length;
        if (static_cast<int64_t>(m_page) * 10 < m_range) m_page = m_range / 10;
        m_autoPage = true;
    }
    int thumb = std::max(m_arrowSize / 2, MulDivSafe(m_page, track, m_range));
    if (thumb < kMinThumb) thumb = track - kThumbShortening <= kMinThumb ? track - kThumbShortening : kMinThumb;
    // A bar shorter than the shortening would give no thumb at all.
    thumb = std::clamp(thumb, std::min(track, 8), track);
    m_thumbLength = thumb;

    const int lo = Start() + m_arrowSize;
    const int hi = End() - m_arrowSize;
    int start = lo + MulDivSafe(m_pos, track - thumb, m_range);
    start = std::clamp(start, lo, std::max(lo, End() - m_arrowSize - m_arrowSize / 2));
    // A thumb that would run past the last arrow is pulled back. The position is then recomputed
    // from where the thumb now sits, so the two stay consistent.
    if (start + thumb > hi) {
        start = std::max(lo, hi - thumb);
        m_pos = MulDivSafe(start - lo, m_range, track - thumb);
    }
    m_thumbStart = start;
    // The thumb shows only when a page is less than the whole range. A range that fits in one page
    // hides it, which also turns off the mouse handlers.
    m_thumbVisible = m_page < m_range;
}

// Moves the thumb by delta pixels within the track, derives the position from the new start,
// repaints and notifies. It returns the pixels actually moved, which the drag handler adds to its
// anchor so thumb and pointer stay together at the ends.
int MScroll::MoveRange(int delta)
{
    if (delta == 0 || !m_thumbVisible) return 0;
    const int lo = Start() + m_arrowSize;
    const int hi = std::max(lo, End() - m_arrowSize - m_thumbLength);
    const int start = std::clamp(m_thumbStart + delta, lo, hi);
    const int moved = start - m_thumbStart;
    if (moved == 0) return 0;
    m_thumbStart = start;
    m_pos = std::clamp(MulDivSafe(start - lo, m_range, Track() - m_thumbLength), 0, m_range);
    UpdateControl(true);
    // m_changing is set only for the duration of the send, so anything reached during it sees the
    // flag set.
    m_changing = true;
    SendMessageW(8, static_cast<WParam>(m_pos), 0);
    m_changing = false;
    return moved;
}

void MScroll::SetThumbState(int state)
{
    if (state == m_thumbState) return;
    m_thumbState = state;
    UpdateControl(true);
}

void MScroll::SetScrollCurrentPos(int pos)
{
    // The position is clamped to 0 .. range before the thumb is placed.
    m_pos = std::clamp(pos, 0, std::max(0, m_range));
    SetRange();
}

void MScroll::SetScrollCurrentPosEx(int pos)
{
    SetScrollCurrentPos(pos);
    SetScrollFinalPos();
}

// Derives the position back from the thumb's pixel start. After SetScrollCurrentPosEx, the
// position is therefore the one the thumb can show, not necessarily the one asked for.
void MScroll::SetScrollFinalPos()
{
    if (!m_thumbVisible) return;
    m_pos = std::clamp(MulDivSafe(m_thumbStart - Start() - m_arrowSize, m_range, Track() - m_thumbLength), 0, m_range);
}

void MScroll::SetScrollMaxRange(int range)
{
    m_range = std::max(0, range);
    m_pos = std::clamp(m_pos, 0, m_range);
    SetRange();
}

void MScroll::SetScrollSize(int page, int step)
{
    if (page != 0) {
        m_page = page;
        m_autoPage = false;
    }
    if (step != 0) m_step = step;
    SetRange();
}

void MScroll::SetScrollInfo(int range, int pos, int page, int step)
{
    m_range = std::max(0, range);
    m_pos = std::clamp(pos, 0, m_range);
    SetScrollSize(page, step);
}

// Moves by n steps in 64 bits, clamped to 0 .. range. For example, step 20, position 90 and n = -5
// give -10, which is held at 0. Returns whether the position changed.
bool MScroll::ScrollRow(int n)
{
    const int64_t wanted = static_cast<int64_t>(m_pos) + static_cast<int64_t>(n) * m_step;
    const int pos = static_cast<int>(std::clamp<int64_t>(wanted, 0, m_range));
    const bool changed = pos != m_pos;
    m_pos = pos;
    SetRange();
    return changed;
}

int MScroll::OnCheckMouseResponse(uint32_t, Point)
{
    return m_thumbVisible && m_enabled ? 1 : 0;
}

int MScroll::OnControlMouseMove(uint32_t, Point p)
{
    if (!m_thumbVisible || !m_enabled) return 0;
    // While dragging, the thumb follows the pointer's offset from the anchor.
    if (m_thumbState == kThumbDragging && m_anchor >= 0) {
        m_anchor += MoveRange(Along(p) - m_anchor);
        return 1;
    }
    if (m_pressedInside) return 1;
    m_overBar = PtInRect(p);
    SetThumbState(OnThumb(p) ? kThumbHover : kThumbIdle);
    return m_overBar ? 1 : 0;
}

int MScroll::OnControlLButtonDown(uint32_t, Point p)
{
    if (!m_thumbVisible || !m_enabled || !PtInRect(p)) return 0;
    if (OnThumb(p)) {
        m_anchor = Along(p);
        SetThumbState(kThumbDragging);
        return 1;
    }
    // A click on the track pages toward the click side. One page in pixels is track x page /
    // range, with a minimum of 1.
    const int pagePixels = std::max(1, MulDivSafe(Track(), m_page, m_range));
    MoveRange(Along(p) < m_thumbStart ? -pagePixels : pagePixels);
    return 1;
}

int MScroll::OnControlLButtonUp(uint32_t, Point p)
{
    // The anchor is cleared even when the bar is hidden or disabled, so no drag outlives the
    // release.
    m_anchor = -1;
    if (!m_thumbVisible || !m_enabled) return 0;
    SetThumbState(OnThumb(p) ? kThumbHover : kThumbIdle);
    return 1;
}

void MScroll::DrawControl(Painter& dc, const Rect&)
{
    if (!m_thumbVisible || !HasSkin(m_parts)) return;
    const Surface& src = m_parts->Bitmap();
    const Rect thumb = GetThumbRect();
    if (m_vertical) {
        const Insets ends{0, kPieceEnd, 0, kPieceEnd};
        // In the vertical image, cell 0 is the track, cell 1 the hovered thumb, and cell 2 every
        // other state, dragging included.
        const int thumbCell = m_thumbState == kThumbHover ? 1 : 2;
        dc.NineGrid(src, m_parts->Cell(0), m_rect, ends);
        dc.NineGrid(src, m_parts->Cell(thumbCell), thumb, ends);
    } else {
        const Insets ends{kPieceEnd, 0, kPieceEnd, 0};
        // The horizontal image is cut into four equal rows. Row 0 is the track, and the thumb
        // takes the row after it offset by its state.
        const int rowHeight = m_parts->height / kHorizontalRows;
        if (rowHeight <= 0) return;
        auto row = [&](int i) { return Rect::FromXywh(0, i * rowHeight, m_parts->cellWidth, rowHeight); };
        dc.NineGrid(src, row(0), m_rect, ends);
        dc.NineGrid(src, row(1 + m_thumbState), thumb, ends);
    }
}

}  // namespace kestry::ui
