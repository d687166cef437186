#pragma once

#include <cstdint>
#include <string>

#include "ui/controls/button_group.h"
#include "ui/controls/button_state.h"
#include "ui/controls/mcontrol_font.h"

namespace kestry::ui {

// A check box: eight faces (the four button states unchecked, then checked),
// the skin cell at its own size at the left, vertically centred, the title
// after it. A click (press and release inside) toggles the check and sends
// code 2; Space (no modifiers) while focused toggles it and sends code 7
// with lParam = the new check. A tab stop.
class CCheckButton : public MControlFont {
public:
    static constexpr platform::Color kDisabledText{0xFF808080};
    // Gap between the cell and the text.
    static constexpr int kTextGap = 8;

    CCheckButton(MObject* parent, uint32_t id, const platform::Rect& rect, const std::string& title, bool visible,
                 bool enabled);

    const char* GetClassNameW() const override { return "CCheckButton"; }
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    void SetControlEnabled(bool enabled) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;
    int OnControlKeyDown(uint32_t vk, uint32_t repeat, uint32_t modifiers) override;

    bool GetCheck() const { return m_check; }
    // Only while enabled; repaints when it changes. Returns the check.
    virtual bool SetCheck(bool check);
    // The face shown now: 0-3 unchecked, 4-7 checked.
    int GetFace() const { return CheckFace(m_machine.State(), m_check); }
    void SetCheckedTextColor(platform::Color colour);

protected:
    // A completed click: toggles (check boxes) or sets (radio buttons) the check.
    virtual void OnClick();
    // Space while focused.
    virtual void OnSpace();
    void RenderFace(platform::Painter& p, int face, const platform::Rect& faceRect);
    void Show(const ButtonStep& step);

    ButtonStateMachine m_machine;
    bool m_check = false;
    platform::Color m_checkedText;
};

// A radio button: as the check box, but a click and Space set the check
// (never clear it), uncheck the others of its group and notify.
class CRadioButton : public CCheckButton, public IGroupMember {
public:
    using CCheckButton::CCheckButton;
    const char* GetClassNameW() const override { return "CRadioButton"; }
    // Only while enabled; a change also clears the group. Returns the check.
    bool SetCheck(bool check) override;
    // Sets the check without touching the group.
    void SetControlCheck(bool check);
    void ResetGroupCheck();
    void SetGroupName(const std::string& name) { m_group = name; }
    const std::string& GetGroupName() const override { return m_group; }
    void ClearGroupCheck() override;

protected:
    void OnClick() override;
    void OnSpace() override;
    std::string m_group;
};

// A check box under the names the pages create it with.
class CSelectButton : public CCheckButton {
public:
    using CCheckButton::CCheckButton;
    const char* GetClassNameW() const override { return "CSelectButton"; }
};
class TextCheckButton : public CCheckButton {
public:
    using CCheckButton::CCheckButton;
    const char* GetClassNameW() const override { return "TextCheckButton"; }
};

}  // namespace kestry::ui
