/*
 * Each input method checks the enabled and pending flags, then passes the new state to SetState,
 * which reports whether it differs.
 */
#include "ui/controls/button_state.h"

namespace kestry::ui {

ButtonStep ButtonStateMachine::SetState(int state)
{
    ButtonStep step;
    // Compared before assigning, so setting the same state again reports no change and no repaint.
    step.changed = state != m_state;
    m_state = state;
    return step;
}

ButtonStep ButtonStateMachine::Move(bool enabled, bool inside)
{
    if (!enabled || m_pending) return {};
    return SetState(inside ? kButtonHover : kButtonNormal);
}

ButtonStep ButtonStateMachine::Press(bool enabled, bool inside)
{
    if (!enabled || !inside) return {};
    m_pending = true;
    ButtonStep step = SetState(m_options.pressedState);
    step.pressed = true;
    return step;
}

ButtonStep ButtonStateMachine::Release(bool enabled, bool inside)
{
    if (!enabled) {
        m_pending = false;
        return {};
    }
    const bool wasPending = m_pending;
    m_pending = false;
    if (!inside) return SetState(kButtonNormal);
    ButtonStep step = SetState(kButtonHover);
    // With clickNeedsPress false, a release inside counts as a click even with no press pending.
    step.clicked = wasPending || !m_options.clickNeedsPress;
    return step;
}

ButtonStep ButtonStateMachine::Enable(bool enabled)
{
    m_pending = false;
    return SetState(enabled ? kButtonNormal : kButtonDisabled);
}

ButtonStep ButtonStateMachine::Reset(int state)
{
    m_pending = false;
    return SetState(state);
}

}  // namespace kestry::ui
