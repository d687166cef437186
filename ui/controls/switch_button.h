#pragma once

#include <cstdint>
#include <string>

#include "ui/controls/button_state.h"
#include "ui/controls/mcontrol_font.h"

namespace kestry::ui {

// An on/off switch: four faces, each cell i of the checked or the unchecked
// image stretched over the control. A click toggles it and sends code 2 with
// lParam = the new check. A press shows the hover face. A tab stop.
class CSwitchButton : public MControlFont {
public:
    CSwitchButton(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, bool enabled);

    const char* GetClassNameW() const override { return "CSwitchButton"; }
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    void SetControlEnabled(bool enabled) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;

    // Skin files of the two looks, `cells` cells each. False when either fails.
    bool SetImage(const std::string& checkedFile, const std::string& uncheckedFile, int cells);
    using MControlFont::SetImage;
    bool GetCheck() const { return m_check; }
    // Also while disabled. A change repaints and returns an enabled switch
    // to the normal state (a disabled one keeps its disabled face).
    bool SetCheck(bool check);
    int GetState() const { return m_machine.State(); }

protected:
    ButtonStateMachine m_machine{ButtonStateMachine::Options{kButtonHover, true}};
    bool m_check = false;
    const ImgResInfo* m_checkedImage = nullptr;
    const ImgResInfo* m_uncheckedImage = nullptr;
};

}  // namespace kestry::ui
