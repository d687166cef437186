#pragma once

#include <atomic>
#include <cstdint>

#include "ui/controls/mcontrol_font.h"

namespace kestry::ui {

// A panel's scroll bar: a track and a thumb whose length and place show the
// page and the position within a range. Dragging the thumb or pressing the
// track moves the position and reports it to the parent (code 8, wParam =
// position). The bar takes the mouse only while its thumb is shown (page
// below range) and it is enabled. Images: the library's scroll-bar
// resources (the manager's scroll ids), or the skin files when an id is 0.
class MScroll : public MControlFont {
public:
    // Thumb states.
    enum { kThumbIdle = 0, kThumbHover = 1, kThumbDragging = 2 };

    MScroll(MObject* parent, uint32_t id, const platform::Rect& rect, bool vertical);

    const char* GetClassNameW() const override { return "MScroll"; }
    void InitControl(PaintManager* manager) override;
    void SetControlRect(const platform::Rect& rect) override;
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    int OnCheckMouseResponse(uint32_t keys, platform::Point p) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;

    // Position (clamped to 0..range), then the thumb recomputed.
    void SetScrollCurrentPos(int pos);
    // Moves the thumb to the place of `pos` and takes the position back from it.
    void SetScrollCurrentPosEx(int pos);
    // A computed page is recomputed for the new range.
    void SetScrollMaxRange(int range);
    // A non-zero page replaces the page, a non-zero step the step.
    void SetScrollSize(int page, int step);
    void SetScrollInfo(int range, int pos, int page, int step);
    // Position + n x step, clamped to 0..range; true when it changed.
    bool ScrollRow(int n);
    // The position taken back from the thumb's place.
    void SetScrollFinalPos();
    int GetScrollMaxRange() const { return m_range; }
    int GetScrollCurrentPos() const { return m_pos; }
    int GetScrollPage() const { return m_page; }
    int GetScrollStep() const { return m_step; }
    // Set while a move is being reported to the parent.
    bool IsChangeing() const { return m_changing; }
    bool IsThumbVisible() const { return m_thumbVisible; }
    int GetThumbState() const { return m_thumbState; }
    // The thumb in dialog coordinates (empty while hidden).
    platform::Rect GetThumbRect() const;
    bool IsVertical() const { return m_vertical; }

protected:
    // Recomputes page (when automatic), thumb length and place.
    void SetRange();
    // Moves the thumb by up to delta pixels along the bar, keeping it on the
    // track; reports the new position. Returns the distance moved.
    int MoveRange(int delta);
    void SetThumbState(int state);

    int Start() const { return m_vertical ? m_rect.top : m_rect.left; }
    int End() const { return m_vertical ? m_rect.bottom : m_rect.right; }
    int Along(platform::Point p) const { return m_vertical ? p.y : p.x; }
    int Track() const { return End() - Start() - 2 * m_arrowSize; }
    bool OnThumb(platform::Point p) const;

    bool m_vertical;
    int m_thumbState = kThumbIdle;
    bool m_overBar = false;
    bool m_thumbVisible = false;
    int m_arrowSize = 0;
    int m_range = 1000;
    int m_pos = 0;
    int m_page = 0;
    int m_step = 10;
    int m_thumbStart = 0;  // along the bar, dialog coordinates
    int m_thumbLength = 0;
    int m_anchor = -1;
    bool m_autoPage = false;
    std::atomic<bool> m_changing{false};
    const ImgResInfo* m_parts = nullptr;
};

class CScrollVertical : public MScroll {
public:
    CScrollVertical(MObject* parent, uint32_t id, const platform::Rect& rect) : MScroll(parent, id, rect, true) {}
    const char* GetClassNameW() const override { return "CScrollVertical"; }
};

class CScrollHorizontal : public MScroll {
public:
    CScrollHorizontal(MObject* parent, uint32_t id, const platform::Rect& rect) : MScroll(parent, id, rect, false) {}
    const char* GetClassNameW() const override { return "CScrollHorizontal"; }
};

}  // namespace kestry::ui
