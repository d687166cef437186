// The paint manager's timers (the dialog's multimedia timer and the window
// timers of controls), its tooltip and its bubble.

#include <algorithm>

#include "platform/locale/locale.h"
#include "platform/window/tooltip.h"
#include "platform/window/window_system.h"
#include "ui/controls/mcontrol.h"
#include "ui/paint/paint_manager.h"
#include "ui/popup/mair_bladder.h"

namespace kestry::ui {

using namespace platform;

namespace {

// Ids kept for the manager itself (0, the caret timer and the overlay timers); SetTimer never
// gives these to a control and OnTimerMessage ignores them.
bool IsReservedTimerId(uint32_t id)
{
    if (id == 0 || id == PaintManager::kCaretTimerId) return true;
    for (uint32_t r : PaintManager::kOverlayTimerIds)
        if (id == r) return true;
    return false;
}

// The code page whose tooltips get extra margins (left 2, top 3).
constexpr int kWideMarginCodePage = 936;

}  // namespace

// ---------------------------------------------------------------- multimedia timer

uint32_t PaintManager::SetMTimer(uint32_t elapseMs)
{
    // Only one multimedia timer exists at a time; an earlier one is killed first.
    KillMTimer();
    const uint32_t id = SetTimer(elapseMs, "PaintManager", false);
    // It starts running; its first tick suspends it when nothing needs ticks.
    std::lock_guard lock(m_demandLock);
    m_mtimerId = id;
    // An id of 0 means the start failed, so the timer is not counted as ticking.
    m_mtimerTicking = id != 0;
    return id;
}

// The id is swapped to 0 under the lock, so OnMTimer's id check rejects any tick still arriving;
// the timer itself is killed outside the lock.
void PaintManager::KillMTimer()
{
    uint32_t id;
    {
        std::lock_guard lock(m_demandLock);
        id = m_mtimerId.exchange(0);
        m_mtimerTicking = false;
    }
    if (id) CMTimer::KillTimer(id);
}

// The counter goes up on every call, even while the timer is already ticking, so OnMTimer can see
// that a request arrived during its tick. A suspended timer is reactivated here.
void PaintManager::RequestMTimerTicks()
{
    std::lock_guard lock(m_demandLock);
    ++m_demandRequests;
    const uint32_t id = m_mtimerId;
    if (id == 0 || m_mtimerTicking) return;
    m_mtimerTicking = true;
    SetTimerActive(id, true);
}

// A control already in the list is not added twice; ticks are requested every time, so adding a
// control wakes a suspended timer.
void PaintManager::AddMTimer(MControl* control)
{
    if (!control) return;
    {
        std::lock_guard lock(m_mtimerLock);
        if (std::find(m_mtimerControls.begin(), m_mtimerControls.end(), control) == m_mtimerControls.end())
            m_mtimerControls.push_back(control);
    }
    RequestMTimerTicks();
}

void PaintManager::RemoveMTimer(MControl* control)
{
    // Taking the lock waits for a tick in progress.
    std::lock_guard lock(m_mtimerLock);
    m_mtimerControls.erase(std::remove(m_mtimerControls.begin(), m_mtimerControls.end(), control),
                           m_mtimerControls.end());
}

// Ticks each timer control that is running and shown. The timer is suspended when no control still
// needs ticks, or when the window is hidden or minimised, unless a request arrived after the tick
// began or the timer was killed or replaced. For example, if the count is 7 at the start and a
// control calls AddMTimer during the tick (making it 8), the timer keeps running.
void PaintManager::OnMTimer(uint32_t id)
{
    if (id == 0 || id != m_mtimerId) return;
    // Requests made from here on keep the timer running.
    const uint64_t requests = m_demandRequests;
    bool needed = false;
    {
        std::lock_guard lock(m_mtimerLock);
        for (MControl* c : m_mtimerControls) {
            // A control that is hidden, or whose parent is hidden, is neither ticked nor counted
            // as needing ticks.
            if (!c->IsRunTimer() || !c->IsVisible() || !c->IsParentVisible()) continue;
            c->OnTimer();
            // Asked after the tick, which may have ended an animation.
            if (c->NeedsTicks()) needed = true;
        }
    }
    // Even when ticks are needed, a hidden or minimised window lets the timer suspend;
    // OnWindowState requests ticks again once the window is shown.
    if (needed && m_windowVisible && !m_windowMinimized) return;
    std::lock_guard lock(m_demandLock);
    // Checked again under m_demandLock, so a concurrent RequestMTimerTicks either changes the
    // count first or runs afterwards, finds the timer not ticking and reactivates it.
    if (m_demandRequests != requests || !m_mtimerTicking || m_mtimerId != id) return;
    m_mtimerTicking = false;
    SetTimerActive(id, false);
}

void PaintManager::OnWindowState(uint32_t message, WParam wParam)
{
    if (message == WM_SHOWWINDOW) {
        m_windowVisible = wParam != 0;
    } else if (message == WM_SIZE) {
        // Any other WM_SIZE kind, such as restore or maximise, clears the minimised flag.
        m_windowMinimized = wParam == SIZE_MINIMIZED;
    } else {
        return;
    }
    // Requests ticks whenever the window is shown and not minimised, so a timer suspended while it
    // was hidden resumes.
    if (m_windowVisible && !m_windowMinimized) RequestMTimerTicks();
}

// ---------------------------------------------------------------- window timers of controls

uint32_t PaintManager::SetTimer(MControl* control, uint32_t key, uint32_t elapseMs)
{
    IWindowSystem* ws = Ws();
    if (!control || !ws || !ws->IsWindow(m_hwnd)) return 0;
    std::lock_guard lock(m_timerLock);
    // One record exists per control and key. A record that is still running is left alone and 0 is
    // returned; a killed one is restarted with its old window and id.
    for (TimerRecord& t : m_timers) {
        if (t.control != control || t.key != key) continue;
        if (!t.killed) return 0;
        if (!ws->SetTimer(t.hwnd, t.id, elapseMs)) return 0;
        t.killed = false;
        return t.id;
    }
    // The next id after the last one that neither a record nor the manager uses.
    uint32_t id = 0;
    for (uint32_t n = 0; n < kControlTimerIds; ++n) {
        // The search starts just after the last id handed out and wraps modulo kControlTimerIds.
        // For example, with m_lastTimerId at kControlTimerIds - 1 the first candidate is 0, which
        // is reserved, so 1 is tried next.
        const uint32_t candidate = (m_lastTimerId + 1 + n) % kControlTimerIds;
        if (IsReservedTimerId(candidate)) continue;
        const bool used = std::any_of(m_timers.begin(), m_timers.end(),
                                      [&](const TimerRecord& t) { return t.hwnd == m_hwnd && t.id == candidate; });
        if (used) continue;
        id = candidate;
        break;
    }
    if (id == 0) return 0;
    // Recorded even if the system timer then fails to start, so the next search begins after this
    // id.
    m_lastTimerId = id;
    if (!ws->SetTimer(m_hwnd, id, elapseMs)) return 0;
    m_timers.push_back(TimerRecord{m_hwnd, key, id, false, control});
    return id;
}

// The record is kept and marked killed rather than removed, so a later SetTimer for the same
// control and key reuses its id.
bool PaintManager::KillTimer(MControl* control, uint32_t key)
{
    IWindowSystem* ws = Ws();
    std::lock_guard lock(m_timerLock);
    for (TimerRecord& t : m_timers) {
        if (t.control != control || t.key != key || t.killed) continue;
        if (ws) ws->KillTimer(t.hwnd, t.id);
        t.killed = true;
        return true;
    }
    return false;
}

uint32_t PaintManager::GetTimerId(const MControl* control, uint32_t key) const
{
    std::lock_guard lock(m_timerLock);
    // Also returns the id of a killed record.
    for (const TimerRecord& t : m_timers)
        if (t.control == control && t.key == key) return t.id;
    return 0;
}

LResult PaintManager::OnTimerMessage(uint32_t id)
{
    if (IsReservedTimerId(id)) return 0;
    std::vector<MControl*> due;
    {
        std::lock_guard lock(m_timerLock);
        for (const TimerRecord& t : m_timers)
            if (t.hwnd == m_hwnd && t.id == id && !t.killed) due.push_back(t.control);
    }
    // Called outside the lock: a control may kill or restart its timer.
    for (MControl* c : due) {
        bool live;
        {
            std::lock_guard lock(m_timerLock);
            live = std::any_of(m_timers.begin(), m_timers.end(),
                               [&](const TimerRecord& t) { return t.control == c && t.id == id && !t.killed; });
        }
        if (live) c->OnTimer();
    }
    return 0;
}

// ---------------------------------------------------------------- tooltip

void PaintManager::SetTooltip(const std::string& text, const Rect&)
{
    // The tooltip is made once, on first use. Its tool rect is the whole client area, so the text
    // applies anywhere in the window; empty text deactivates it.
    IWindowSystem* ws = Ws();
    if (!ws || !ws->IsWindow(m_hwnd)) return;
    if (!m_tooltip) {
        m_tooltip = std::make_unique<Tooltip>(*ws, m_hwnd);
        m_tooltip->SetMaxTipWidth(kTooltipMaxWidth);
        m_tooltip->SetTipBkColor(ColorRef{kTooltipBackColour});
        if (AnsiCodePage() == kWideMarginCodePage) m_tooltip->SetMargins(2, 3, 0, 0);
    }
    m_tooltip->SetToolRect(ws->GetClientRect(m_hwnd));
    m_tooltip->UpdateTipText(text);
    m_tooltip->Activate(!text.empty());
}

void PaintManager::ClearTooltip()
{
    // The owner is cleared even when no tooltip has been made yet.
    m_tooltipOwner = nullptr;
    if (!m_tooltip) return;
    m_tooltip->UpdateTipText(std::string());
    m_tooltip->Activate(false);
}

// ---------------------------------------------------------------- bubble

int PaintManager::SetAirBladderMsg(const std::string& text, Point anchor, int type, int mode)
{
    IWindowSystem* ws = Ws();
    if (!ws || !ws->IsWindow(m_hwnd)) return 0;
    // Made on first use. If creation fails the object is dropped and 0 returned, so the next call
    // tries again; the skin images are loaded once and their load results are ignored.
    if (!m_airBladder) {
        m_airBladder = std::make_unique<MAirBladder>();
        if (!m_airBladder->Create(m_hwnd)) {
            m_airBladder.reset();
            return 0;
        }
        m_airBladder->LoadBKImage("img_tip_bk.png");
        m_airBladder->LoadArrowLImage("img_tip_arrow_left.png");
        m_airBladder->LoadArrowRImage("img_tip_arrow_right.png");
        m_airBladder->LoadArrowTImage("img_tip_arrow_top.png");
    }
    return m_airBladder->SetMessage(text, anchor, type, mode);
}

void PaintManager::ShowAirBladder(int cmd, uint32_t ownerId)
{
    if (!m_airBladder) return;
    // A show with a nonzero owner records that owner. A hide with a nonzero owner works only for
    // the owner that last showed the bubble; for example, if owner 5 shows it, a hide from owner 7
    // is ignored. Owner 0 shows or hides without recording or checking.
    if (ownerId != 0) {
        if (cmd != 0) {
            m_airBladderOwner = ownerId;
        } else if (ownerId != m_airBladderOwner) {
            return;
        }
    }
    m_airBladder->ShowWindow(cmd != 0 ? SW_SHOWNA : SW_HIDE);
}

}  // namespace kestry::ui
