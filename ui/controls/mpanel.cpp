/*
 * Implements a container control that keeps its children in lock-guarded lists, draws them clipped
 * to its rectangle with its two scroll bars on top, and passes every child notification and
 * repaint request up to its own parent. SetControlRect lays the bars along the right and bottom
 * edges and measures the content extent from the children. UpdateBars then shows each bar only
 * while that extent exceeds the panel. Mouse points are shifted by the bars' positions, so
 * children see content coordinates. MTabLayout reuses it as a page that keeps no content size and
 * answers the mouse only over a visible child.
 */
#include "ui/controls/mpanel.h"

#include <algorithm>

#include "ui/controls/control_factory.h"
#include "ui/paint/paint_manager.h"

namespace kestry::ui {

using namespace platform;

// The bars are added before any other child, so they are always the first two in the list. The
// SetControlRect call then moves them to their edges and sets the initial content size and bar
// visibility.
MPanel::MPanel(MObject* parent, uint32_t id, const Rect& rect, bool visible, bool enabled)
    : MControlFont(parent, id, rect, std::string(), visible, enabled, true)
{
    m_vbar =
        static_cast<CScrollVertical*>(AddSubControl(std::make_unique<CScrollVertical>(this, kVerticalBarId, rect)));
    m_hbar = static_cast<CScrollHorizontal*>(
        AddSubControl(std::make_unique<CScrollHorizontal>(this, kHorizontalBarId, rect)));
    MPanel::SetControlRect(rect);
}

// A child counts as a bar only when its id is 1 or 2 and its class matches that id. A content
// control that happens to use id 1 or 2 is therefore still drawn and measured as content.
bool MPanel::IsBar(const MControl* c)
{
    const uint32_t id = c->GetControlID();
    return (id == kVerticalBarId || id == kHorizontalBarId) &&
           c->IsClass(id == 1 ? "CScrollVertical" : "CScrollHorizontal");
}

// Children report through OnBaseMessage. The panel hands each report to the virtual OnMessage, so
// a derived panel can handle it before it reaches the parent.
LResult MPanel::OnBaseMessage(uint32_t id, uint32_t code, WParam w, LParam l)
{
    return OnMessage(id, code, w, l);
}

LResult MPanel::OnMessage(uint32_t id, uint32_t code, WParam w, LParam l)
{
    // With no parent the notification is dropped and 0 is returned.
    return m_parent ? m_parent->OnBaseMessage(id, code, w, l) : 0;
}

// With redraw set, the requesting child is marked for update. Once the panel is initialised, every
// visible child after it in the list that overlaps rect is marked too, since those are drawn over
// it. For example, with children A, B, C and B asking, only C can be marked besides B.
LResult MPanel::OnControlUpdate(const Rect& rect, bool redraw, MControl* child)
{
    if (!child) return 0;
    if (redraw) child->SetUpdate(false, ColorRef{0});
    if (m_initialised) {
        std::lock_guard lock(m_childLock);
        bool after = false;
        for (MControl* c : m_children) {
            if (after && c->IsVisible() && c->GetRect().Intersects(rect)) c->SetUpdate(false, ColorRef{0});
            if (c == child) after = true;
        }
    }
    // Only the requested part is repainted; what lies on top of the panel
    // in the window is brought up to date by the parent.
    if (m_parent) return m_parent->OnControlUpdate(rect, false, this);
    return 0;
}

// Hands the manager to every child in both lists, skipping any that already has it. A null manager
// is passed on too and leaves the panel uninitialised, which turns off the overlap marking in
// OnControlUpdate.
void MPanel::InitControl(PaintManager* manager)
{
    std::lock_guard lock(m_childLock);
    for (auto* list : {&m_lowerChildren, &m_children})
        for (MControl* c : *list)
            if (c->GetManager() != manager) c->SetManager(manager);
    m_initialised = manager != nullptr;
}

int MPanel::DrawSubControls(Painter& dc, const Rect& clip)
{
    // The content first, cut at the panel's edges, the bars over it.
    std::lock_guard lock(m_childLock);
    dc.PushClip(m_rect);
    const Rect inside = clip.Intersect(m_rect);
    // The bars are the first children, so a single pass in list order would paint them under the
    // content; the second loop puts them on top.
    for (MControl* c : m_children)
        if (c->IsVisible() && !IsBar(c)) c->Draw(dc, inside);
    for (MControl* c : m_children)
        if (c->IsVisible() && IsBar(c)) c->Draw(dc, inside);
    dc.PopClip();
    return 1;
}

int MPanel::OnMousePointChange(Point& p)
{
    if (!m_scrollEnabled) return 0;
    const bool tall = m_contentHeight > m_rect.Height();
    const bool wide = m_contentWidth > m_rect.Width();
    if (!tall && !wide) return 0;
    if (tall && m_vbar->GetScrollMaxRange() > 0)
        p.y += static_cast<int>(static_cast<int64_t>(m_contentHeight - m_rect.Height()) *
                                m_vbar->GetScrollCurrentPos() / m_vbar->GetScrollMaxRange());
    if (wide && m_hbar->GetScrollMaxRange() > 0)
        p.x += static_cast<int>(static_cast<int64_t>(m_contentWidth - m_rect.Width()) * m_hbar->GetScrollCurrentPos() /
                                m_hbar->GetScrollMaxRange());
    return 1;
}

LResult MPanel::OnWindowMessage(uint32_t msg, WParam w, LParam l)
{
    std::lock_guard lock(m_childLock);
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i]->OnWindowMessage(msg, w, l)) return 1;
    return 0;
}

// Each bar becomes a strip m_barWidth wide along the right or bottom edge. The content extent is
// taken from the last non-bar child in list order, measured from the panel's top-left. For
// example, a panel with top 100 whose last child ends at bottom 700 gets a content height of 600.
void MPanel::SetControlRect(const Rect& rect)
{
    m_rect = rect;
    // A panel holding only its bars thus ends with no content and both bars hidden. Any size set
    // earlier by SetVirtualHeight/Width is replaced here.
    m_contentHeight = m_contentWidth = 0;
    // The parent hears of the moved bars after the child lock is let go:
    // painting takes the parent's lock before this one.
    std::vector<Rect> moved;
    {
        std::lock_guard lock(m_childLock);
        for (MControl* c : m_children) {
            if (c == m_vbar || c == m_hbar) {
                Rect bar = rect;
                if (c == m_vbar)
                    bar.left = rect.right - m_barWidth;
                else
                    bar.top = rect.bottom - m_barWidth;
                const Rect old = c->GetRect();
                c->SetControlRect(bar);
                // Only a visible bar that actually moved needs a repaint. The area covers both its
                // old and new place, so no trace of the old position is left.
                if (c->IsVisible() && old != bar) moved.push_back(old.Union(bar));
                continue;
            }
            m_contentHeight = c->GetRect().bottom - rect.top;
            m_contentWidth = c->GetRect().right - rect.left;
        }
    }
    if (m_parent)
        for (const Rect& r : moved) m_parent->OnControlUpdate(r, true, this);
    UpdateBars();
}

// Each bar's range is the full content size. A bar shows only while the content strictly exceeds
// the panel, so an equal size hides it.
void MPanel::UpdateBars()
{
    // Guards a call made before both bars exist.
    if (!m_vbar || !m_hbar) return;
    m_vbar->SetControlVisible(m_rect.Height() < m_contentHeight);
    m_vbar->SetScrollMaxRange(m_contentHeight);
    m_hbar->SetControlVisible(m_rect.Width() < m_contentWidth);
    m_hbar->SetScrollMaxRange(m_contentWidth);
}

void MPanel::SetVirtualHeight(int height)
{
    m_contentHeight = height;
    UpdateBars();
}

void MPanel::SetVirtualWidth(int width)
{
    m_contentWidth = width;
    UpdateBars();
}

void MPanel::SetControlEnabled(bool enabled)
{
    // The panel's own flag is set without the lock. Children, bars included, are only touched when
    // their flag differs.
    m_enabled = enabled;
    std::lock_guard lock(m_childLock);
    for (MControl* c : m_children)
        if (c->IsEnabled() != enabled) c->SetEnabled(enabled);
}

// Only the vertical bar scrolls, one row per wheel step. The panel, and the bar if shown, are
// repainted only when the position moved. Once scrolling is possible, 1 is returned either way, so
// a step at the end of the range is still consumed.
int MPanel::OnControlScroll(int, bool down, Point)
{
    if (!m_scrollEnabled || m_contentHeight <= m_rect.Height()) return 0;
    const int before = m_vbar->GetScrollCurrentPos();
    m_vbar->ScrollRow(down ? 1 : -1);
    if (m_vbar->GetScrollCurrentPos() != before) {
        UpdateControl(true);
        if (m_vbar->IsVisible()) m_vbar->UpdateControl(true);
    }
    return 1;
}

bool MPanel::NeedsTicks() const
{
    std::lock_guard lock(m_childLock);
    return std::any_of(m_children.begin(), m_children.end(),
                       [](const MControl* c) { return c->IsRunTimer() && c->IsVisible() && c->NeedsTicks(); });
}

// A null parent means the panel itself. The new control gets the panel's current manager before it
// joins a list, so a control added after InitControl still has the manager InitControl would have
// given it.
MControl* MPanel::CreateControl(int kind, MObject* parent, const std::string& className, uint32_t id, const Rect& rect,
                                const std::string& title, bool visible, bool enabled)
{
    std::unique_ptr<MControl> made =
        MakeControl(FactoryKind::Panel, className, parent ? parent : this, id, rect, title, visible, enabled);
    if (!made) return nullptr;
    made->SetManager(m_manager);
    return kind == 0 ? AddLowerControl(std::move(made)) : AddSubControl(std::move(made));
}

MControl* MPanel::CreateArea(const std::string& className, uint32_t id, const Rect& rect, const std::string& title,
                             bool visible, bool enabled)
{
    return CreateControl(0, this, className, id, rect, title, visible, enabled);
}

MControl* MPanel::CreateControl(const std::string& className, uint32_t id, const Rect& rect, const std::string& title,
                                bool visible, bool enabled)
{
    return CreateControl(1, this, className, id, rect, title, visible, enabled);
}

MControl* MPanel::AddPanelControl(std::unique_ptr<MControl> control)
{
    if (!control) return nullptr;
    control->SetParent(this);
    control->SetManager(m_manager);
    return AddSubControl(std::move(control));
}

// ---------------------------------------------------------------- MTabLayout

MTabLayout::MTabLayout(MObject* parent, uint32_t id, const Rect& rect, bool visible, bool enabled)
    : MPanel(parent, id, rect, visible, enabled)
{
    // The base constructor measured a content size through MPanel::SetControlRect. Zeroing it and
    // calling UpdateBars hides both bars, and this class's SetControlRect never measures again.
    m_imageCount = 1;
    SetRunTimer(true);
    m_contentHeight = m_contentWidth = 0;
    UpdateBars();
}

bool MTabLayout::PtInRect(Point p) const
{
    // The page's own rectangle is checked first, so a child reaching past the page does not make
    // points outside it count.
    if (!m_visible || !m_rect.Contains(p)) return false;
    std::lock_guard lock(m_childLock);
    for (const MControl* c : m_children)
        if (c->IsVisible() && c->PtInRect(p)) return true;
    return false;
}

// Answers the mouse exactly where PtInRect does, instead of the base panel's unconditional 1.
int MTabLayout::OnCheckMouseResponse(uint32_t, Point p)
{
    return PtInRect(p) ? 1 : 0;
}

}  // namespace kestry::ui
