#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gfx/colour.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/painter.h"
#include "platform/gfx/surface.h"
#include "platform/window/window_types.h"
#include "ui/controls/mobject.h"

namespace kestry::ui {

class PaintManager;

// A coordinate given relative to a span: see MControl::PositionItem2Value.
struct POSITION_ITEM {
    int mode = 0;          // 0 offset, 1 from the middle, 2 percent
    bool fromEnd = false;  // measured from the end (mode 0) or towards the start (mode 1)
    int value = 0;
};

// A windowless control: a rectangle in the dialog's client coordinates, a
// few state flags, a render cache, input routing into child controls,
// tooltips, a cursor and timers. Drawn and fed input by the dialog's paint
// manager; reports to its parent object.
//
// Input entry points (OnMouseMove, OnLButtonDown, ...) route into the
// children and then call the OnControl* virtuals, which subclasses override.
// They return non-zero when the control (or a child) took the input.
//
// Children: "children" are drawn after the control's own face and
// hit-tested; "lower children" are drawn before the face only. Both lists
// are owned (deleted with the control) and guarded by the control's lock.
class MControl : public MObject {
public:
    MControl(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, bool enabled, bool response);
    ~MControl() override;
    MControl(const MControl&) = delete;
    MControl& operator=(const MControl&) = delete;

    const char* GetClassNameW() const override { return "MControl"; }

    // ---- Overridables ----
    // Called by SetManager once the manager is known.
    virtual void InitControl(PaintManager*) {}
    // Visible and the point inside the rectangle.
    virtual bool PtInRect(platform::Point p) const;
    // The control's face, drawn into the back buffer `dc` limited to `clip`.
    virtual void DrawControl(platform::Painter& dc, const platform::Rect& clip);
    // Draws every visible child; returns 1.
    virtual int DrawSubControls(platform::Painter& dc, const platform::Rect& clip);
    virtual int IsDraw(platform::Point) { return 0; }
    // Marks the render cache valid (true) or stale (false); children that
    // meet the control's rectangle get the same mark.
    virtual void SetUpdate(bool update, platform::ColorRef back);
    // Focus on or off; losing it takes it from every child too. Returns 0.
    virtual int SetControlFocus(bool focus);
    virtual void InitUI(const platform::Rect&) {}
    // Translates a point into the coordinates of the children (panels add
    // their scroll position). Children with id 1 or 2 get the point untranslated.
    virtual int OnMousePointChange(platform::Point&) { return 0; }
    // Whether the control takes the mouse at this point (1 by default).
    virtual int OnCheckMouseResponse(uint32_t keys, platform::Point p);
    // Sees every window message of the dialog before the paint manager; non-zero stops it.
    virtual platform::LResult OnWindowMessage(uint32_t, platform::WParam, platform::LParam) { return 0; }
    virtual platform::LResult OnMessage(uint32_t, uint32_t, platform::WParam, platform::LParam) { return 0; }
    virtual void SetControlRect(const platform::Rect& rect) { m_rect = rect; }
    virtual void SetControlVisible(bool visible) { m_visible = visible; }
    // Controls with an in-place window show or hide it here.
    virtual void SetControlWndVisible(bool) {}
    virtual void SetControlEnabled(bool enabled) { m_enabled = enabled; }
    // The control's own multimedia-timer (or window-timer) tick.
    virtual int OnControlTimer() { return 0; }
    // Whether the control has something to do on multimedia ticks now (an
    // animation running, a drag being tracked); asked on the timer thread.
    // The dialog's timer keeps ticking only while a registered control that
    // runs timers and is visible says so. A control whose answer can turn to
    // true calls RequestTicks() when it does.
    virtual bool NeedsTicks() const { return true; }
    virtual int OnControlMouseMove(uint32_t, platform::Point) { return 0; }
    // Sets the control's cursor when it has one and the point is inside.
    virtual int OnControlSetCursor(uint32_t keys, platform::Point p);
    virtual int OnControlLButtonDown(uint32_t, platform::Point) { return 0; }
    virtual int OnControlLButtonUp(uint32_t, platform::Point) { return 0; }
    virtual int OnControlLButtonDblClk(uint32_t, platform::Point) { return 0; }
    // One scroll step: type 1 is the wheel; down is the direction.
    virtual int OnControlScroll(int, bool, platform::Point) { return 0; }
    virtual int OnControlRButtonDown(uint32_t, platform::Point) { return 0; }
    virtual int OnControlRButtonUp(uint32_t, platform::Point) { return 0; }
    virtual int OnControlRButtonDblClk(uint32_t, platform::Point) { return 0; }
    // A key; modifiers are VK_MENU or VK_SHIFT, OR'ed with VK_CONTROL.
    virtual int OnControlKeyDown(uint32_t, uint32_t, uint32_t) { return 0; }
    virtual void OnPositionChange() {}
    // Invalidates `rect` (the control's rectangle when null) in the dialog window.
    virtual void InvalidateRect(const platform::Rect* rect, bool erase);

    // ---- Geometry and state (repaint requests go to the parent) ----
    // Moves the control; a visible one has the union of old and new repainted.
    void SetRect(const platform::Rect& rect);
    void SetRect(int x, int y, int width, int height);
    // Nothing when unchanged; otherwise stores it and repaints.
    void SetVisible(bool visible);
    // The same; repaints only when `repaint` is set.
    void SetVisible(bool visible, bool repaint);
    void SetEnabled(bool enabled);
    // Asks the parent to repaint the control's rectangle (when visible or forced).
    void UpdateControl(bool redraw, bool force = false);
    void UpdateControl(const platform::Rect& rect, bool force, bool redraw);

    // ---- Tooltip and cursor ----
    // The text the dialog shows while the mouse is over the control ("" = none).
    void SetTooltip(const std::string& text) { m_tooltip = text; }
    // Shows `text` at once for `rect` through the manager.
    void SetTooltip(const std::string& text, const platform::Rect& rect);
    const std::string& GetTooltip() const { return m_tooltip; }
    // "arrow", "wait", "cross", "sizewe", "sizens", "hand", "help"; other names change nothing.
    void SetCursorEx(const std::string& name);
    bool HasCursor() const { return m_hasCursor; }
    platform::CursorKind GetCursor() const { return m_cursor; }

    // ---- Timers ----
    // Registers the control with the dialog's multimedia timer.
    void AddMTimer();
    // Whether multimedia-timer ticks reach the control.
    void SetRunTimer(bool run);
    bool IsRunTimer() const { return m_runTimer; }
    // The control needs ticks again: a suspended multimedia timer resumes.
    // Any thread.
    void RequestTicks();

    // ---- Flags ----
    void SetTabStop(bool tabStop) { m_tabStop = tabStop; }
    void SetRresponse(bool response) { m_response = response; }
    void SetDragDrop(bool dragDrop) { m_dragDrop = dragDrop; }
    // Whether double clicks arrive as such (else as a second press).
    void SetDblClk(bool dblClk) { m_dblClk = dblClk; }
    void SetParent(MObject* parent) { m_parent = parent; }
    // Sets the manager and calls InitControl.
    void SetManager(PaintManager* manager);

    PaintManager* GetManager() const { return m_manager; }
    MObject* GetParantObject() const { return m_parent; }
    uint32_t GetControlID() const { return m_id; }
    const platform::Rect& GetRect() const { return m_rect; }
    bool IsVisible() const { return m_visible; }
    bool IsEnabled() const { return m_enabled; }
    bool IsFocused() const { return m_focused; }
    bool GetRresponse() const { return m_response; }
    bool IsTabStop() const { return m_tabStop; }
    bool GetDblClk() const { return m_dblClk; }
    bool GetUpdate() const { return m_update; }
    // False when a parent on the way up to the dialog is hidden (or missing).
    bool IsParentVisible() const;

    // ---- Children ----
    // Appends a child drawn after the face (and hit-tested) / before it.
    MControl* AddSubControl(std::unique_ptr<MControl> child);
    MControl* AddLowerControl(std::unique_ptr<MControl> child);
    const std::vector<MControl*>& GetControls() const { return m_children; }
    const std::vector<MControl*>& GetLowerControls() const { return m_lowerChildren; }
    std::recursive_mutex& ChildLock() const { return m_childLock; }
    // Depth-first search of the children, then of the lower children.
    MControl* GetControl(uint32_t id) const;
    // Deletes a child (of either list); false when it is not one.
    bool RemoveControl(MControl* child);
    void RemoveAllControl();
    MControl* GetActiveChild() const { return m_activeChild; }

    // ---- Notification ----
    // The parent's OnBaseMessage(id, code, wParam, lParam).
    platform::LResult SendMessageW(uint32_t code, platform::WParam wParam = 0, platform::LParam lParam = 0);
    void OnFocus(bool focus) { SetControlFocus(focus); }

    // ---- Input entry points (paint manager or parent control) ----
    int OnMouseMove(uint32_t keys, platform::Point p);
    int OnLButtonDown(uint32_t keys, platform::Point p);
    int OnLButtonUp(uint32_t keys, platform::Point p);
    int OnLButtonDblClk(uint32_t keys, platform::Point p);
    int OnRButtonDown(uint32_t keys, platform::Point p);
    int OnRButtonUp(uint32_t keys, platform::Point p);
    int OnRButtonDblClk(uint32_t keys, platform::Point p);
    int OnScroll(int type, bool down, platform::Point p);
    int OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t modifiers);
    int OnKeyUp(uint32_t vk, uint32_t repeat, uint32_t modifiers);
    // A timer tick: OnControlTimer, then every visible child that runs timers.
    int OnTimer();
    // Lower children, the face, the children; nothing when hidden or outside clip.
    void Draw(platform::Painter& dc, const platform::Rect& clip);

    // ---- Render caches ----
    // The render cache of cx x cy, recreated when the size changed; marks it valid.
    platform::Surface& UpdateMemDC(int cx, int cy);
    // The second cache of animated controls (the update flag is not touched).
    platform::Surface& UpdateAnimateDC(int cx, int cy);
    platform::Surface& GetMemDC() { return m_memDC; }
    platform::Surface& GetAnimateDC() { return m_animateDC; }
    // Which faces of a many-faced render cache are drawn (bit i = face i);
    // cleared whenever UpdateMemDC rebuilds the cache.
    uint32_t& CachedFaces() { return m_cachedFaces; }

    // Resolves a POSITION_ITEM to a coordinate between from and to.
    static int PositionItem2Value(const POSITION_ITEM& item, int from, int to);

protected:
    // The point a child gets: untranslated for ids 1 and 2 (scroll bars).
    static platform::Point ChildPoint(const MControl* child, platform::Point raw, platform::Point translated);
    // Takes the dialog's focus for this control.
    void TakeFocus();
    int ButtonDown(bool left, uint32_t keys, platform::Point p);
    int ButtonUp(bool left, uint32_t keys, platform::Point p);
    int ButtonDblClk(bool left, uint32_t keys, platform::Point p);

    MObject* m_parent = nullptr;
    PaintManager* m_manager = nullptr;
    uint32_t m_id = 0;
    platform::Rect m_rect;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_dragDrop = false;
    bool m_response = true;
    bool m_tabStop = false;
    bool m_dblClk = false;
    bool m_pressedInside = false;
    bool m_keyDown = false;
    bool m_focused = false;
    // Whether the render cache is valid; cleared from any thread by repaint requests.
    std::atomic<bool> m_update{false};
    std::atomic<bool> m_runTimer{false};
    bool m_useImageECM = false;
    bool m_mtimerRegistered = false;

    mutable std::recursive_mutex m_childLock;
    std::vector<MControl*> m_lowerChildren;
    std::vector<MControl*> m_children;
    MControl* m_activeChild = nullptr;

    platform::Surface m_memDC;  // the render cache
    uint32_t m_cachedFaces = 0;
    platform::Surface m_animateDC;  // the animation cache

    std::string m_tooltip;
    bool m_hasCursor = false;
    platform::CursorKind m_cursor = platform::CursorKind::Arrow;
    bool m_outside = true;  // the mouse is outside (for controls that track leaving)
};

}  // namespace kestry::ui
