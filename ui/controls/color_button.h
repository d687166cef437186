#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/colour.h"
#include "ui/controls/button_group.h"
#include "ui/controls/button_state.h"
#include "ui/controls/mcontrol_font.h"

namespace kestry::ui {

// A colour swatch of a group: the face filled with its colour, a white
// frame when hovered or pressed (grey when disabled). A press checks it,
// unchecks its group and sends code 1; the release inside then sends code 2.
// The checked swatch shows the pressed face.
class CColorButton : public MControlFont, public IGroupMember {
public:
    CColorButton(MObject* parent, uint32_t id, const platform::Rect& rect, const std::string& title, bool visible,
                 bool enabled);

    const char* GetClassNameW() const override { return "CColorButton"; }
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    void SetControlEnabled(bool enabled) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;

    // Repaints when it changes.
    void SetColor(platform::ColorRef colour);
    platform::ColorRef GetColor() const { return m_colour; }
    void SetVisibleBorder(bool visible);
    bool GetCheck() const { return m_check; }
    // Only while enabled; a change also clears the group. Returns the check.
    bool SetCheck(bool check);
    void SetControlCheck(bool check);
    void ResetGroupCheck();
    void SetGroupName(const std::string& name) { m_group = name; }
    const std::string& GetGroupName() const override { return m_group; }
    void ClearGroupCheck() override;
    int GetFace() const;

protected:
    virtual void RenderFace(platform::Painter& p, int face, const platform::Rect& faceRect);

    ButtonStateMachine m_machine;
    platform::ColorRef m_colour{0xFFFFFF};
    bool m_check = false;
    std::string m_group;
    bool m_border = true;
};

// A colour swatch with its title drawn over it.
class ColorButtonEx : public CColorButton {
public:
    using CColorButton::CColorButton;
    const char* GetClassNameW() const override { return "ColorButtonEx"; }

protected:
    void RenderFace(platform::Painter& p, int face, const platform::Rect& faceRect) override;
};

}  // namespace kestry::ui
