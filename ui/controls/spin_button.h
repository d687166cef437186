#pragma once

#include <cstdint>

#include "ui/controls/button_state.h"
#include "ui/controls/mcontrol_font.h"

namespace kestry::ui {

// Up and down arrows stacked in one control that step a value: a press on
// the upper half adds the step, on the lower half subtracts it, within the
// range; a change sends code 28. The halves hover and press on their own.
class MSpinButton : public MControlFont {
public:
    MSpinButton(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, bool enabled);

    const char* GetClassNameW() const override { return "MSpinButton"; }
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    void SetControlEnabled(bool enabled) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;

    // The value is kept within min..max (max below min is taken as min).
    void SetRange(int minimum, int maximum);
    void SetStep(int step) { m_step = step > 0 ? step : 1; }
    void SetValue(int value);
    int GetValue() const { return m_value; }

protected:
    // 0 upper half, 1 lower half, -1 outside.
    int Half(platform::Point p) const;
    void Render(platform::Painter& p, const platform::Rect& r) const;

    ButtonStateMachine m_machine;
    int m_half = -1;  // the half the state applies to
    int m_value = 0;
    int m_min = 0;
    int m_max = 100;
    int m_step = 1;
};

class CSpinButton : public MSpinButton {
public:
    using MSpinButton::MSpinButton;
    const char* GetClassNameW() const override { return "CSpinButton"; }
};

}  // namespace kestry::ui
