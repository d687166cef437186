#pragma once

#include <memory>
#include <string>

#include "ui/controls/control_factory.h"
#include "ui/controls/mcontrol_font.h"

namespace kestry::ui {

class MenuWnd;

// One entry of a context menu: a title with an optional icon, a check mark
// for checkable items, or a separator line. Hover and press change its
// state; a release inside reports code 2 to the menu.
class MenuItem : public MControlFont {
public:
    enum State { kNormal = 0, kHover = 1, kPressed = 2 };

    MenuItem(MObject* parent, uint32_t id, const platform::Rect& rect, const std::string& title, bool visible,
             bool enabled);

    const char* GetClassNameW() const override { return "MenuItem"; }

    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;

    int GetState() const { return m_state; }
    bool IsHover() const { return m_state == kHover; }
    bool GetCheck() const { return m_check; }
    // Only checkable, enabled items take a check (and show the pressed state then).
    void SetCheck(bool check);
    // Sets the check of a checkable item without the enabled condition.
    void SetControlCheck(bool check);
    void SetCheckable(bool checkable) { m_checkable = checkable; }
    bool IsCheckable() const { return m_checkable; }
    // Does nothing (items of a group are not exclusive).
    void ResetGroupCheck() {}
    const std::string& GetGroupName() const { return m_groupName; }
    void SetGroupName(const std::string& name) { m_groupName = name; }
    int GetGroupValue() const { return m_groupValue; }
    void SetGroupValue(int value) { m_groupValue = value; }
    int GetValue() const { return m_groupValue; }
    void SetSeparator(bool separator) { m_separator = separator; }
    bool IsSeparator() const { return m_separator; }
    bool IsPopup() const { return m_popup != nullptr; }
    MenuWnd* GetPopupMenu() const { return m_popup; }
    void SetPopupMenu(MenuWnd* menu) { m_popup = menu; }
    // Sub-menus are not shown by this library; returns false.
    bool ShowPopupMenu() { return false; }
    MObject* GetParentMenu() const { return m_parent; }
    void SetFrameWidth(int width) { m_frameWidth = width; }
    void SetTextIndent(int indent) { m_textIndent = indent; }
    int GetTextIndent() const { return m_textIndent; }
    // The highlight: an image stretched over the item, else a colour.
    void SetHighlightImage(const ImgResInfo* image) { m_highlightImage = image; }
    void SetHighlightColor(platform::Color colour) { m_highlightColor = colour; }
    platform::Color GetHighlightColor() const { return m_highlightColor; }
    void SetCheckImage(const ImgResInfo* image) { m_checkImage = image; }

private:
    void SetState(int state);

    int m_state = kNormal;
    bool m_check = false;
    bool m_checkable = false;
    bool m_separator = false;
    std::string m_groupName = "Menu Group";
    int m_groupValue = 0;
    MenuWnd* m_popup = nullptr;
    int m_frameWidth = 0;
    int m_textIndent = 0;
    const ImgResInfo* m_highlightImage = nullptr;
    platform::Color m_highlightColor{0xDCDCDCDC};
    const ImgResInfo* m_checkImage = nullptr;
};

// The factory's maker of "MenuItem".
std::unique_ptr<MControl> MakeMenuItem(const ControlArgs& args);

}  // namespace kestry::ui
