/*
 * Implements the windowless control base: state setters that send repaint requests to the parent
 * object, two owned child lists guarded by a recursive lock, and input routing that passes mouse,
 * scroll and key events down the tree before calling the control's own OnControl* handlers. Mouse
 * routing keeps an active child between calls: a move or press chooses it, and later button-up,
 * double-click and scroll events go to it first. Drawing goes lower children, then the face, then
 * children. Once SetManager has set the manager, it serves focus, cursor, tooltip, invalidation
 * and timer requests; without it most of those calls do nothing.
 */
#include "ui/controls/mcontrol.h"

#include <algorithm>

#include "ui/paint/paint_manager.h"

namespace kestry::ui {

using platform::Point;
using platform::Rect;

MControl::MControl(MObject* parent, uint32_t id, const Rect& rect, bool visible, bool enabled, bool response)
    : m_parent(parent), m_id(id), m_rect(rect), m_visible(visible), m_enabled(enabled), m_response(response)
{
}

MControl::~MControl()
{
    // Children are deleted before this control is forgotten by the manager, each through its own
    // destructor.
    RemoveAllControl();
    // Nothing of the manager may reach the control any more: hover, focus,
    // timer ticks (waits for a tick in progress) and timer records.
    if (m_manager) m_manager->ForgetControl(this);
}

// ---------------------------------------------------------------- overridables

bool MControl::PtInRect(Point p) const
{
    // Hidden controls never hit-test, so every routing path that checks PtInRect skips them.
    return m_visible && m_rect.Contains(p);
}

void MControl::DrawControl(platform::Painter&, const Rect&)
{
}

int MControl::DrawSubControls(platform::Painter& dc, const Rect& clip)
{
    // The lock is recursive, so handlers called from here may re-enter this control on the same
    // thread. Visibility is tested here and the clip test in each child's Draw.
    std::lock_guard lock(m_childLock);
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i]->IsVisible()) m_children[i]->Draw(dc, clip);
    return 1;
}

void MControl::SetUpdate(bool update, platform::ColorRef back)
{
    m_update = update;
    std::lock_guard lock(m_childLock);
    // Recurses into lower children and children alike, but only into those whose rectangle meets
    // this one, so children lying wholly outside keep their cache state.
    for (auto* list : {&m_lowerChildren, &m_children})
        for (MControl* c : *list)
            if (c->GetRect().Intersects(m_rect)) c->SetUpdate(update, back);
}

int MControl::SetControlFocus(bool focus)
{
    m_focused = focus;
    // Clearing focus walks down through each focused child, so the whole chain of focused
    // descendants loses it in one call; setting focus touches only this control.
    if (!focus) {
        std::lock_guard lock(m_childLock);
        for (MControl* c : m_children)
            if (c->IsFocused()) c->SetControlFocus(false);
    }
    return 0;
}

int MControl::OnCheckMouseResponse(uint32_t, Point)
{
    return 1;
}

int MControl::OnControlSetCursor(uint32_t, Point p)
{
    // Returns 1 only when it set the cursor, so callers can tell whether a control claimed it.
    if (!m_hasCursor || !PtInRect(p) || !m_manager) return 0;
    m_manager->SetControlCursor(m_cursor);
    return 1;
}

void MControl::InvalidateRect(const Rect* rect, bool erase)
{
    if (m_manager) m_manager->InvalidateRect(rect ? *rect : m_rect, erase);
}

// ---------------------------------------------------------------- geometry and state

void MControl::SetRect(const Rect& rect)
{
    // The old rectangle is kept before SetControlRect replaces it, so the union sent to the parent
    // covers both the vacated area and the new one.
    const Rect old = m_rect;
    SetControlRect(rect);
    if (m_visible && m_parent) m_parent->OnControlUpdate(old.Union(m_rect), true, this);
}

void MControl::SetRect(int x, int y, int width, int height)
{
    SetRect(Rect::FromXywh(x, y, width, height));
}

void MControl::SetVisible(bool visible)
{
    SetVisible(visible, true);
}

void MControl::SetVisible(bool visible, bool repaint)
{
    // An unchanged value returns early, so no repaint or tick request is made.
    if (visible == m_visible) return;
    SetControlVisible(visible);
    if (repaint && m_parent) m_parent->OnControlUpdate(m_rect, true, this);
    // Shown again, it (or a child) may animate; hiding needs nothing: the next tick notices.
    if (visible) RequestTicks();
}

void MControl::SetEnabled(bool enabled)
{
    if (enabled == m_enabled) return;
    SetControlEnabled(enabled);
    if (m_visible && m_parent) m_parent->OnControlUpdate(m_rect, true, this);
}

void MControl::UpdateControl(bool redraw, bool force)
{
    // The two overloads take redraw and force in opposite order; this one swaps them back when
    // forwarding.
    UpdateControl(m_rect, force, redraw);
}

void MControl::UpdateControl(const Rect& rect, bool force, bool redraw)
{
    if ((m_visible || force) && m_parent) m_parent->OnControlUpdate(rect, redraw, this);
}

// ---------------------------------------------------------------- tooltip, cursor, timers

void MControl::SetTooltip(const std::string& text, const Rect& rect)
{
    if (m_manager) m_manager->SetTooltip(text, rect);
}

void MControl::SetCursorEx(const std::string& name)
{
    platform::CursorKind kind;
    // An unknown name returns before either field changes, so an earlier cursor stays in effect.
    if (!platform::CursorFromName(name, kind)) return;
    m_cursor = kind;
    m_hasCursor = true;
}

void MControl::AddMTimer()
{
    // The flag makes registration happen once per control; a call before SetManager registers
    // nothing and leaves the flag clear, so it can be made again later.
    if (m_manager && !m_mtimerRegistered) {
        m_manager->AddMTimer(this);
        m_mtimerRegistered = true;
    }
}

void MControl::SetRunTimer(bool run)
{
    m_runTimer = run;
    if (run) RequestTicks();
}

void MControl::RequestTicks()
{
    if (m_manager) m_manager->RequestMTimerTicks();
}

void MControl::SetManager(PaintManager* manager)
{
    m_manager = manager;
    // InitControl runs on every call, also when the manager is replaced or set to null.
    InitControl(manager);
}

bool MControl::IsParentVisible() const
{
    // Walks up the chain: a dialog, or a parent that is not an MControl, ends the walk as visible,
    // a missing parent as not visible, and each MControl parent on the way must itself be visible.
    if (!m_parent) return false;
    if (m_parent->IsClass("MDialog")) return true;
    // A window that is not a dialog (a menu, a pop-up) is the top as well.
    const auto* control = dynamic_cast<const MControl*>(m_parent);
    if (!control) return true;
    return control->IsVisible() && control->IsParentVisible();
}

// ---------------------------------------------------------------- children

MControl* MControl::AddSubControl(std::unique_ptr<MControl> child)
{
    // A null child is ignored and returns null; otherwise the list takes ownership as a raw
    // pointer, freed by RemoveControl or RemoveAllControl.
    if (!child) return nullptr;
    std::lock_guard lock(m_childLock);
    m_children.push_back(child.release());
    return m_children.back();
}

MControl* MControl::AddLowerControl(std::unique_ptr<MControl> child)
{
    if (!child) return nullptr;
    std::lock_guard lock(m_childLock);
    m_lowerChildren.push_back(child.release());
    return m_lowerChildren.back();
}

MControl* MControl::GetControl(uint32_t id) const
{
    std::lock_guard lock(m_childLock);
    // Children are searched before lower children, and each child's subtree before its later
    // siblings, so with duplicate ids the first found in that order wins.
    for (auto* list : {&m_children, &m_lowerChildren}) {
        for (MControl* c : *list) {
            if (c->GetControlID() == id) return c;
            if (MControl* found = c->GetControl(id)) return found;
        }
    }
    return nullptr;
}

bool MControl::RemoveControl(MControl* child)
{
    {
        std::lock_guard lock(m_childLock);
        bool found = false;
        // The search stops at the first list that holds the pointer.
        for (auto* list : {&m_children, &m_lowerChildren}) {
            auto it = std::find(list->begin(), list->end(), child);
            if (it != list->end()) {
                list->erase(it);
                found = true;
                break;
            }
        }
        if (!found) return false;
        // The active child is cleared so mouse routing never reaches the deleted control.
        if (m_activeChild == child) m_activeChild = nullptr;
    }
    // Deleted outside the lock: the destructor waits for a timer tick in
    // progress, and a tick takes this lock while it walks the children.
    delete child;
    return true;
}

void MControl::RemoveAllControl()
{
    std::vector<MControl*> doomed;
    {
        std::lock_guard lock(m_childLock);
        // The lists are emptied under the lock and the controls deleted after it is released, for
        // the same reason RemoveControl gives; the clears leave the moved-from vector empty.
        doomed = std::move(m_children);
        doomed.insert(doomed.end(), m_lowerChildren.begin(), m_lowerChildren.end());
        m_children.clear();
        m_lowerChildren.clear();
        m_activeChild = nullptr;
    }
    for (MControl* c : doomed) delete c;
}

platform::LResult MControl::SendMessageW(uint32_t code, platform::WParam wParam, platform::LParam lParam)
{
    // With no parent the message is dropped and 0 returned.
    return m_parent ? m_parent->OnBaseMessage(m_id, code, wParam, lParam) : 0;
}

// ---------------------------------------------------------------- input routing

Point MControl::ChildPoint(const MControl* child, Point raw, Point translated)
{
    const uint32_t id = child->GetControlID();
    // Children with id 1 or 2 get the point from before OnMousePointChange, every other child the
    // translated one.
    return id == 1 || id == 2 ? raw : translated;
}

void MControl::TakeFocus()
{
    // Without a manager only this control's own focus flag is set.
    if (m_manager)
        m_manager->TakeFocus(this);
    else
        SetControlFocus(true);
}

int MControl::OnMouseMove(uint32_t keys, Point p)
{
    // Hidden or non-responsive controls return 0 without touching the active child or their own
    // handlers.
    if (!m_visible || !m_response) return 0;
    Point tp = p;
    OnMousePointChange(tp);
    {
        std::lock_guard lock(m_childLock);
        if (MControl* active = m_activeChild) {
            const Point cp = ChildPoint(active, p, tp);
            // The active child keeps every move while the point stays on it and it accepts the
            // mouse, or while a left press began inside this control, so a drag still reaches it
            // outside its rectangle; otherwise it is dropped and the children are tested again.
            if ((active->PtInRect(cp) && active->OnCheckMouseResponse(keys, cp)) || m_pressedInside) {
                active->OnMouseMove(keys, cp);
                return 1;
            }
            m_activeChild = nullptr;
        }
    }
    const bool inside = PtInRect(p);
    // IsTooltipOf stops repeated moves inside the control from setting the tooltip again.
    if (!m_tooltip.empty() && inside && m_manager && OnCheckMouseResponse(keys, p) && !m_manager->IsTooltipOf(this)) {
        m_manager->SetTooltip(m_tooltip, m_rect);
        m_manager->SetTooltipOwner(this);
    }
    OnControlSetCursor(keys, p);
    OnControlMouseMove(keys, p);
    // During a press the children are not tested again, so the active child cannot change
    // mid-drag. Otherwise every child sees the move, and the last one that took it and lies under
    // the point becomes active.
    if (!m_pressedInside) {
        std::lock_guard lock(m_childLock);
        for (size_t i = 0; i < m_children.size(); ++i) {
            MControl* c = m_children[i];
            const Point cp = ChildPoint(c, p, tp);
            if (c->OnMouseMove(keys, cp) && c->PtInRect(cp)) m_activeChild = c;
        }
    }
    // Returns 1 only for a point inside this control, whatever the children or handlers did.
    return inside ? 1 : 0;
}

int MControl::ButtonDown(bool left, uint32_t keys, Point p)
{
    if (!m_visible || !m_response) return 0;
    Point tp = p;
    OnMousePointChange(tp);
    // Only the left button records whether the press began inside; ButtonUp clears it.
    if (left) m_pressedInside = PtInRect(p);
    {
        std::lock_guard lock(m_childLock);
        m_activeChild = nullptr;
        for (MControl* c : m_children) {
            const Point cp = ChildPoint(c, p, tp);
            // Every child is tested and the last match kept, so among overlapping children the one
            // later in the list, drawn on top, gets the press.
            if (c->PtInRect(cp) && c->IsVisible() && c->IsEnabled() && c->GetRresponse()) m_activeChild = c;
        }
        if (MControl* active = m_activeChild) {
            const Point cp = ChildPoint(active, p, tp);
            // A press that a child takes returns the child's result without focusing this control
            // or calling its own handler.
            return left ? active->OnLButtonDown(keys, cp) : active->OnRButtonDown(keys, cp);
        }
    }
    TakeFocus();
    return left ? OnControlLButtonDown(keys, p) : OnControlRButtonDown(keys, p);
}

int MControl::ButtonUp(bool left, uint32_t keys, Point p)
{
    if (!m_visible || !m_response) return 0;
    Point tp = p;
    OnMousePointChange(tp);
    if (left) m_pressedInside = false;
    {
        std::lock_guard lock(m_childLock);
        if (MControl* active = m_activeChild) {
            const Point cp = ChildPoint(active, p, tp);
            // The release goes to whichever child the press chose, even when the point has left
            // it.
            return left ? active->OnLButtonUp(keys, cp) : active->OnRButtonUp(keys, cp);
        }
    }
    return left ? OnControlLButtonUp(keys, p) : OnControlRButtonUp(keys, p);
}

int MControl::ButtonDblClk(bool left, uint32_t keys, Point p)
{
    if (!m_visible || !m_response) return 0;
    Point tp = p;
    OnMousePointChange(tp);
    m_pressedInside = false;
    {
        std::lock_guard lock(m_childLock);
        if (MControl* active = m_activeChild) {
            const Point cp = ChildPoint(active, p, tp);
            return left ? active->OnLButtonDblClk(keys, cp) : active->OnRButtonDblClk(keys, cp);
        }
    }
    // With double clicks off, the second click reaches the control as another press.
    if (!m_dblClk) return left ? OnControlLButtonDown(keys, p) : OnControlRButtonDown(keys, p);
    return left ? OnControlLButtonDblClk(keys, p) : OnControlRButtonDblClk(keys, p);
}

int MControl::OnLButtonDown(uint32_t keys, Point p)
{
    return ButtonDown(true, keys, p);
}

int MControl::OnLButtonUp(uint32_t keys, Point p)
{
    return ButtonUp(true, keys, p);
}

int MControl::OnLButtonDblClk(uint32_t keys, Point p)
{
    return ButtonDblClk(true, keys, p);
}

int MControl::OnRButtonDown(uint32_t keys, Point p)
{
    return ButtonDown(false, keys, p);
}

int MControl::OnRButtonUp(uint32_t keys, Point p)
{
    return ButtonUp(false, keys, p);
}

int MControl::OnRButtonDblClk(uint32_t keys, Point p)
{
    return ButtonDblClk(false, keys, p);
}

int MControl::OnScroll(int type, bool down, Point p)
{
    // Unlike the other entry points, a disabled control takes no scroll.
    if (!m_visible || !m_response || !m_enabled) return 0;
    Point tp = p;
    OnMousePointChange(tp);
    // The lock is held for the whole routing, including the recursive calls into children.
    std::lock_guard lock(m_childLock);
    if (MControl* active = m_activeChild) {
        const Point cp = ChildPoint(active, p, tp);
        // The active child gets the first chance. If it declines, this control goes on only when
        // the point is inside: first its own handler, then each child under the point in list
        // order.
        if (active->PtInRect(cp) && active->OnCheckMouseResponse(0, cp) && active->OnScroll(type, down, cp)) return 1;
    }
    if (!PtInRect(p)) return 0;
    if (OnControlScroll(type, down, p)) return 1;
    for (size_t i = 0; i < m_children.size(); ++i) {
        MControl* c = m_children[i];
        const Point cp = ChildPoint(c, p, tp);
        if (c->PtInRect(cp) && c->OnScroll(type, down, cp)) return 1;
    }
    return 0;
}

int MControl::OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t modifiers)
{
    if (!m_visible || !m_response) return 0;
    std::lock_guard lock(m_childLock);
    for (MControl* c : m_children)
        if (c->IsFocused()) return c->OnKeyDown(vk, repeat, modifiers);
    // With no focused child, the active child is tried, then this control's own handler, then
    // every child in order, stopping at the first that takes the key.
    if (m_activeChild && m_activeChild->OnKeyDown(vk, repeat, modifiers)) return 1;
    if (OnControlKeyDown(vk, repeat, modifiers)) return 1;
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i]->OnKeyDown(vk, repeat, modifiers)) return 1;
    return 0;
}

int MControl::OnKeyUp(uint32_t vk, uint32_t repeat, uint32_t modifiers)
{
    if (!m_visible || !m_response) return 0;
    std::lock_guard lock(m_childLock);
    // Key releases go only to a focused direct child; with none the result is 0 and no handler of
    // this control runs.
    for (MControl* c : m_children)
        if (c->IsFocused()) return c->OnKeyUp(vk, repeat, modifiers);
    return 0;
}

int MControl::OnTimer()
{
    // The control's own tick always runs; a child is ticked only while it runs timers and is
    // visible, and any one taking the tick makes the result 1.
    int took = OnControlTimer() ? 1 : 0;
    std::lock_guard lock(m_childLock);
    for (size_t i = 0; i < m_children.size(); ++i) {
        MControl* c = m_children[i];
        if (c->IsRunTimer() && c->IsVisible() && c->OnTimer()) took = 1;
    }
    return took;
}

void MControl::Draw(platform::Painter& dc, const Rect& clip)
{
    if (!m_visible || !m_rect.Intersects(clip)) return;
    {
        std::lock_guard lock(m_childLock);
        for (MControl* c : m_lowerChildren)
            if (c->GetRect().Intersects(m_rect)) c->Draw(dc, clip);
    }
    DrawControl(dc, clip);
    DrawSubControls(dc, clip);
}

// ---------------------------------------------------------------- caches

platform::Surface& MControl::UpdateMemDC(int cx, int cy)
{
    // The surface is recreated only when the size changes, but the face bits are cleared on every
    // call, so each face is drawn again.
    if (m_memDC.Width() != cx || m_memDC.Height() != cy) m_memDC = platform::Surface(cx, cy);
    m_update = true;
    m_cachedFaces = 0;
    return m_memDC;
}

platform::Surface& MControl::UpdateAnimateDC(int cx, int cy)
{
    if (m_animateDC.Width() != cx || m_animateDC.Height() != cy) m_animateDC = platform::Surface(cx, cy);
    return m_animateDC;
}

int MControl::PositionItem2Value(const POSITION_ITEM& item, int from, int to)
{
    // Mode 0 offsets from either end, mode 1 from the integer midpoint, mode 2 by a percentage of
    // the span; any other mode gives 0. From 100 to 300 with value 20: mode 0 gives 120, or 280
    // from the end; mode 1 gives 220, or 180.
    switch (item.mode) {
        case 0:
            return item.fromEnd ? to - item.value : from + item.value;
        case 1: {
            const int middle = from + (to - from) / 2;
            return item.fromEnd ? middle - item.value : middle + item.value;
        }
        case 2:
            // From 10 to 110 at 50 gives 10 + 100 * 50 / 100 = 60; at 150 the result 160 is capped
            // to 110. Integer division truncates, and only the upper bound is capped.
            return std::min(to, from + (to - from) * item.value / 100);
        default:
            return 0;
    }
}

}  // namespace kestry::ui
