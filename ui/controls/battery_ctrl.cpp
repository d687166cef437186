/*
 * Draws the battery gauge and the charge symbol and runs the charging animation. SetBatteryInfo
 * may run on another thread, OnControlTimer on the timer thread, and painting on the UI thread. So
 * every read and write of the shared state takes m_lock, while UpdateControl and RequestTicks are
 * called only after the lock is released.
 */
#include "ui/controls/battery_ctrl.h"

#include <algorithm>

#include "ui/controls/device_draw.h"
#include "ui/controls/skin_draw.h"

namespace kestry::ui {

using namespace platform;

BatteryCtrl::BatteryCtrl(MObject* parent, uint32_t id, const Rect& rect, bool visible)
    : MControlFont(parent, id, rect, std::string(), visible, true, true)
{
    m_fontWidth = 14;
}

bool BatteryCtrl::SetImage(const std::string& file, int)
{
    // Loaded before taking the lock; on failure, the previous background and its cached size stay.
    auto image = LoadSkinPicture(file);
    if (!image) return false;
    {
        std::lock_guard lock(m_lock);
        m_background = std::move(image);
        m_imagePath = file;
        m_imageWidth = m_background->Width();
        m_imageHeight = m_background->Height();
    }
    UpdateControl(true);
    return true;
}

bool BatteryCtrl::SetBatteryIcon(const std::string& valueFile, const std::string& chargeFile)
{
    auto value = LoadSkinPicture(valueFile);
    auto charge = LoadSkinPicture(chargeFile);
    const bool both = value && charge;
    {
        std::lock_guard lock(m_lock);
        // Each image is replaced only if it loaded, so one failure still updates the other but
        // reports false.
        if (value) m_value = std::move(value);
        if (charge) m_charge = std::move(charge);
    }
    UpdateControl(true);
    return both;
}

void BatteryCtrl::SetBatteryInfo(int level, int charging)
{
    {
        std::lock_guard lock(m_lock);
        // An unchanged report returns without a repaint; a change restarts the animation from the
        // plain gauge.
        if (level == m_level && charging == m_charging) return;
        m_level = level;
        m_charging = charging;
        m_ticks = 0;
        m_animStep = 0;
    }
    UpdateControl(true);
    // NeedsTicks takes m_lock itself, so it must come after the scope above has released the
    // non-recursive mutex.
    if (NeedsTicks()) RequestTicks();
}

bool BatteryCtrl::NeedsTicks() const
{
    std::lock_guard lock(m_lock);
    return Animates();
}

int BatteryCtrl::GetBatteryLevel() const
{
    std::lock_guard lock(m_lock);
    return m_level;
}

int BatteryCtrl::GetCharging() const
{
    std::lock_guard lock(m_lock);
    return m_charging;
}

int BatteryCtrl::ShownSegments() const
{
    std::lock_guard lock(m_lock);
    return ShownSegmentsLocked();
}

int BatteryCtrl::ShownSegmentsLocked() const
{
    // The caller must hold m_lock.
    const int base = BatterySegments(m_level);
    // A low battery keeps its red bar; charging fills the rest step by step.
    if (m_charging != 1 || m_level < 25) return base;
    return std::min(5, base + m_animStep);
}

int BatteryCtrl::OnControlTimer()
{
    {
        std::lock_guard lock(m_lock);
        if (!Animates()) return 0;
        if (++m_ticks < kChargeStepTicks) return 0;
        m_ticks = 0;
        // Light one more segment each step; after the full gauge start over.
        m_animStep = BatterySegments(m_level) + m_animStep >= 5 ? 0 : m_animStep + 1;
    }
    UpdateControl(true);
    return 1;
}

void BatteryCtrl::DrawControl(Painter& dc, const Rect&)
{
    // One face, rendered again only when the control asked for a redraw.
    DrawCachedFaces(*this, dc, 1, 0, [this](Painter& p, int, const Rect& face) { Render(p, face); });
}

void BatteryCtrl::Render(Painter& dc, const Rect& r)
{
    std::lock_guard lock(m_lock);
    // -1 is passed instead of a segment count when not charging or below 25 %.
    const int lit = m_charging == 1 && m_level >= 25 ? ShownSegmentsLocked() : -1;
    DrawBatteryGauge(dc, m_background.get(), m_value.get(), {r.left, r.top}, m_level, lit);
    if (m_charging == 1 && m_charge && !m_charge->Empty()) {
        const Surface& c = m_charge->Frame(0);
        const int bkWidth = m_background ? m_background->Width() : 0;
        // The symbol sits 1 pixel right of the background and is centred vertically; for example,
        // a 12-pixel symbol in a 20-pixel face starts 4 pixels down.
        const Point at{r.left + bkWidth + 1, r.top + (r.Height() - c.Height()) / 2};
        dc.Blit(c, Rect{0, 0, c.Width(), c.Height()}, at, BlendMode::SourceOver);
    }
}

}  // namespace kestry::ui
