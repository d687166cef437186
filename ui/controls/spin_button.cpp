/*
 * Steps an integer value with two stacked arrow halves of one control. Both halves share one
 * ButtonStateMachine, and m_half records which half its state belongs to, so only one half hovers
 * or presses at a time. A press changes the value at once, clamped to m_min..m_max, and notifies
 * the parent. Render draws each half from that shared state, from a stretched skin cell when an
 * image exists or as a plain chevron otherwise.
 */
#include "ui/controls/spin_button.h"

#include <algorithm>

#include "ui/controls/skin_draw.h"

namespace kestry::ui {

using namespace platform;

namespace {
constexpr Color kArrow{0xFFFFFFFF};
constexpr Color kArrowHover{0xFFFF4B00};
constexpr Color kArrowDisabled{0xFF808080};
constexpr Color kHalfBack{0x40FFFFFF};
}  // namespace

MSpinButton::MSpinButton(MObject* parent, uint32_t id, const Rect& rect, bool visible, bool enabled)
    : MControlFont(parent, id, rect, std::string(), visible, enabled, true)
{
    SetCursorEx("hand");
    if (!enabled) m_machine.Enable(false);
}

int MSpinButton::Half(Point p) const
{
    if (!PtInRect(p)) return -1;
    // Integer halving: with top 0 and height 21, y 0..9 is the upper half and y 10..20 the lower.
    return p.y < m_rect.top + m_rect.Height() / 2 ? 0 : 1;
}

void MSpinButton::SetRange(int minimum, int maximum)
{
    m_min = minimum;
    m_max = std::max(minimum, maximum);
    // Re-clamps the current value into the new range; SetValue repaints only if that moved it.
    SetValue(m_value);
}

void MSpinButton::SetValue(int value)
{
    value = std::clamp(value, m_min, m_max);
    if (value == m_value) return;
    m_value = value;
    UpdateControl(false);
}

void MSpinButton::SetControlEnabled(bool enabled)
{
    m_enabled = enabled;
    m_machine.Enable(enabled);
}

int MSpinButton::OnControlMouseMove(uint32_t, Point p)
{
    const int half = Half(p);
    // While a press is pending the pressed half stays fixed; otherwise moving to the other half
    // restarts the machine at normal, so the new half does not inherit the old half's state before
    // Move re-evaluates it.
    if (!m_machine.PressPending() && half != m_half && m_enabled) {
        m_half = half;
        m_machine.Reset(kButtonNormal);
        UpdateControl(false);
    }
    m_machine.Move(m_enabled, half >= 0);
    return half >= 0 ? 1 : 0;
}

int MSpinButton::OnControlLButtonDown(uint32_t, Point p)
{
    const int half = Half(p);
    const ButtonStep step = m_machine.Press(m_enabled, half >= 0);
    if (!step.pressed) return 0;
    m_half = half;
    // Summed in 64 bits so a large step cannot overflow int before clamping; value 95, step 10,
    // max 100 gives 105, clamped to 100.
    const int64_t wanted = static_cast<int64_t>(m_value) + (half == 0 ? m_step : -m_step);
    const int value = static_cast<int>(std::clamp<int64_t>(wanted, m_min, m_max));
    if (value != m_value) {
        m_value = value;
        // Code 28 goes out only on a real change; a press at a limit just repaints the pressed
        // face.
        SendMessageW(28, 0, 0);
    }
    UpdateControl(false);
    return 1;
}

int MSpinButton::OnControlLButtonUp(uint32_t, Point p)
{
    if (m_machine.Release(m_enabled, Half(p) == m_half).changed) UpdateControl(false);
    return 1;
}

void MSpinButton::Render(Painter& p, const Rect& r) const
{
    const int mid = r.top + r.Height() / 2;
    const Rect halves[2] = {{r.left, r.top, r.right, mid}, {r.left, mid, r.right, r.bottom}};
    for (int i = 0; i < 2; ++i) {
        const Rect& h = halves[i];
        const bool active = i == m_half && m_enabled;
        const int state = m_machine.State();
        if (HasSkin(m_image)) {
            // Disabled control shows the disabled cell in both halves; otherwise the active half
            // shows the machine's state and the other half the normal cell.
            DrawSkinStretched(p, m_image, !m_enabled ? kButtonDisabled : active ? state : kButtonNormal, h);
        } else if (active && state == kButtonPressed) {
            p.Fill(h, kHalfBack);
        }
        const Color c = !m_enabled ? kArrowDisabled : active && state != kButtonNormal ? kArrowHover : kArrow;
        const double cx = h.left + h.Width() / 2.0, cy = h.top + h.Height() / 2.0;
        // Arrow half-width is a quarter of the half's shorter side, at least 2 pixels: a 40x20
        // half gives s = 5.
        const double s = std::max(2.0, std::min(h.Width(), h.Height()) / 4.0);
        // dir -1 puts the apex above the centre for the upper arrow, +1 below it for the lower
        // one.
        const double dir = i == 0 ? -1.0 : 1.0;
        p.Line(cx - s, cy - dir * s / 2, cx, cy + dir * s / 2, c, 2.0);
        p.Line(cx, cy + dir * s / 2, cx + s, cy - dir * s / 2, c, 2.0);
    }
}

void MSpinButton::DrawControl(Painter& dc, const Rect&)
{
    // Two independent halves: drawn directly rather than from cached faces.
    Render(dc, m_rect);
}

}  // namespace kestry::ui
