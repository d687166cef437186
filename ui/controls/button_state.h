#pragma once

namespace kestry::ui {

// Face states of button-like controls, in the order of their skin cells.
enum ButtonState : int {
    kButtonNormal = 0,
    kButtonHover = 1,
    kButtonPressed = 2,
    kButtonDisabled = 3,
};

// Checkable buttons (check, radio, select) use eight faces: the four states
// unchecked, then the four checked.
constexpr int kCheckedFaceOffset = 4;
constexpr int CheckFace(int state, bool checked)
{
    return state + (checked ? kCheckedFaceOffset : 0);
}

// What one input event did to a button.
struct ButtonStep {
    bool changed = false;  // the state changed: show another cached face (repaint, redraw 0)
    bool pressed = false;  // a press inside an enabled button (code 1 for the classes that send it)
    bool clicked = false;  // a release inside that completes a click (code 2, toggles, ...)
};

// The hover / press / click state machine shared by every button-like
// control. It knows nothing of drawing or notifications: the control feeds
// it "inside" / "enabled" facts and acts on the returned step.
//
//   move      (enabled, no press pending): hover inside, normal outside
//   press     (enabled, inside): the pressed state; a press is pending
//   release   (enabled): inside -> hover, and a click when a press was
//             pending (or always, for classes whose click needs no press);
//             outside -> normal. The pending press ends either way.
//   enable    disabled -> the disabled state; enabled -> normal
//
// A disabled button ignores the mouse and keeps the disabled state.
class ButtonStateMachine {
public:
    struct Options {
        int pressedState = kButtonPressed;  // the state a press shows (the switch shows hover)
        bool clickNeedsPress = true;        // false: any release inside is a click
    };

    ButtonStateMachine() = default;
    explicit ButtonStateMachine(Options options) : m_options(options) {}

    int State() const { return m_state; }
    // A press inside is waiting for its release.
    bool PressPending() const { return m_pending; }

    ButtonStep Move(bool enabled, bool inside);
    ButtonStep Press(bool enabled, bool inside);
    ButtonStep Release(bool enabled, bool inside);
    // SetEnabled: the disabled state, or back to normal.
    ButtonStep Enable(bool enabled);
    // Sets the state directly (check setters returning to normal, group
    // clearing); ends a pending press.
    ButtonStep Reset(int state = kButtonNormal);

private:
    ButtonStep SetState(int state);

    Options m_options;
    int m_state = kButtonNormal;
    bool m_pending = false;
};

}  // namespace kestry::ui
