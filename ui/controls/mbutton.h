#pragma once

#include <cstdint>
#include <string>

#include "ui/controls/button_group.h"
#include "ui/controls/button_state.h"
#include "ui/controls/mcontrol_font.h"

namespace kestry::ui {

// The push button: four faces (normal, hover, pressed, disabled) rendered
// once into the render cache, each cell i of the skin drawn as a nine-grid
// with corners of the frame size, the title centred (in the text rectangle
// when one is set). Press inside: code 1; release inside after that press:
// code 2. The other buttons of the family change only what they draw and
// what a press or release means (the Render/OnPress/OnRelease hooks).
class MButton : public MControlFont {
public:
    static constexpr platform::Color kDisabledText{0xFF808080};

    MButton(MObject* parent, uint32_t id, const platform::Rect& rect, const std::string& title, bool visible,
            bool enabled);

    const char* GetClassNameW() const override { return "MButton"; }
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    void SetControlEnabled(bool enabled) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;

    void SetFrameSize(int size);
    int GetFrameSize() const { return m_frameSize; }
    // In control-relative coordinates; an empty rectangle means the whole face.
    void SetTextRect(const platform::Rect& rect);
    // The icon strip (cells per state; a one-cell icon serves every state).
    bool SetIconImage(const std::string& file, int cells);
    int GetState() const { return m_machine.State(); }
    // The face shown now (index into the render cache).
    virtual int GetFace() const { return m_machine.State(); }

protected:
    MButton(MObject* parent, uint32_t id, const platform::Rect& rect, const std::string& title, bool visible,
            bool enabled, ButtonStateMachine::Options options);

    virtual int FaceCount() const { return 4; }
    // Draws face `face` into the cache at faceRect (which holds the background).
    virtual void RenderFace(platform::Painter& p, int face, const platform::Rect& faceRect);
    // A press inside (the state is already the pressed one).
    virtual void OnPress() { SendMessageW(1, 0, 0); }
    // A release inside that completes a click.
    virtual void OnClick() { SendMessageW(2, 0, 0); }
    // Repaint for a step: another face when the state changed.
    void Show(const ButtonStep& step);
    // The title centred in `rect`, moved 1,1 on the pressed face.
    void DrawCentredTitle(platform::Painter& p, const platform::Rect& rect, platform::Color colour, bool pressed) const;
    // The text rectangle inside a face (the whole face when none is set).
    platform::Rect FaceTextRect(const platform::Rect& faceRect) const;

    ButtonStateMachine m_machine;
    const ImgResInfo* m_icon = nullptr;
    int m_iconCells = 4;
    int m_frameSize = 8;
    platform::Rect m_textRect;
};

// Cell i of the skin at its own size at the face's top-left (not stretched);
// an icon, when set, centred and moved 2 right and 4 up. No text.
class CImageButton : public MButton {
public:
    using MButton::MButton;
    const char* GetClassNameW() const override { return "CImageButton"; }
    // The bubble mode (not used by this system's pages); stored only.
    void SetAlrBladderMode(int mode) { m_bladderMode = mode; }

protected:
    void RenderFace(platform::Painter& p, int face, const platform::Rect& faceRect) override;
    int m_bladderMode = 0;
};

// A push button with an icon at the left of its icon rectangle and the title
// in its text rectangle, in a colour per state.
class CIconButton : public MButton {
public:
    CIconButton(MObject* parent, uint32_t id, const platform::Rect& rect, const std::string& title, bool visible,
                bool enabled);
    const char* GetClassNameW() const override { return "CIconButton"; }
    // Both in control-relative coordinates.
    void SetTextRect(const platform::Rect& text, const platform::Rect& icon);
    void SetTextButtonColor(platform::Color normal, platform::Color hovered, platform::Color pressed,
                            platform::Color disabled);

protected:
    void RenderFace(platform::Painter& p, int face, const platform::Rect& faceRect) override;
    platform::Color m_colours[4];
    platform::Rect m_iconRect;
};

// A button of a group (group "MouseFunction" unless set): a release inside
// (no press needed) checks it and unchecks the others of its group (code 2);
// the checked button shows the pressed face. Nine-grid corners of 10.
class MButton2 : public MButton, public IGroupMember {
public:
    MButton2(MObject* parent, uint32_t id, const platform::Rect& rect, const std::string& title, bool visible,
             bool enabled);
    const char* GetClassNameW() const override { return "MButton2"; }
    int GetFace() const override;
    bool GetCheck() const { return m_check; }
    // Only while enabled; a change also clears the group. Returns the check.
    bool SetCheck(bool check);
    // Sets the check without touching the group.
    void SetControlCheck(bool check);
    void ResetGroupCheck();
    void SetGroupName(const std::string& name) { m_group = name; }
    const std::string& GetGroupName() const override { return m_group; }
    void ClearGroupCheck() override;

protected:
    void OnClick() override;
    bool m_check = false;
    std::string m_group = "MouseFunction";
};

// A toggle: a release inside (no press needed) toggles the check (code 2);
// the checked button shows the pressed face, whose text is dark.
class MButton3 : public MButton {
public:
    MButton3(MObject* parent, uint32_t id, const platform::Rect& rect, const std::string& title, bool visible,
             bool enabled);
    const char* GetClassNameW() const override { return "MButton3"; }
    int GetFace() const override;
    bool GetCheck() const { return m_check; }
    // Only while enabled and when it changes. Returns the check.
    bool SetCheck(bool check);

protected:
    void RenderFace(platform::Painter& p, int face, const platform::Rect& faceRect) override;
    void OnClick() override;
    bool m_check = false;
};

// Text only, no image: single line, centred, cut with an ellipsis, in a
// colour per state.
class CTextButton : public MButton {
public:
    CTextButton(MObject* parent, uint32_t id, const platform::Rect& rect, const std::string& title, bool visible,
                bool enabled);
    const char* GetClassNameW() const override { return "CTextButton"; }
    void SetTextButtonColor(platform::Color normal, platform::Color hovered, platform::Color pressed,
                            platform::Color disabled);

protected:
    void RenderFace(platform::Painter& p, int face, const platform::Rect& faceRect) override;
    platform::Color m_colours[4];
};

// A push button that repeats while held: after the press (code 1), a delay,
// then code 32 at every repeat interval until the release (code 2 when it
// ends inside). The repeats run on a window timer of the dialog.
class LongPressButton : public MButton {
public:
    static constexpr uint32_t kTimerKey = 1;
    static constexpr uint32_t kRepeatMs = 100;
    static constexpr int kDelayTicks = 4;  // the first repeat comes after 500 ms

    using MButton::MButton;
    const char* GetClassNameW() const override { return "LongPressButton"; }
    int OnControlTimer() override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;
    void SetControlEnabled(bool enabled) override;

protected:
    void OnPress() override;
    void StopRepeat();
    int m_ticks = 0;
};

// Push buttons of the factory's list that the pages use as plain buttons.
class CTimerButton : public MButton {
public:
    using MButton::MButton;
    const char* GetClassNameW() const override { return "CTimerButton"; }
};
class UpgradeButton : public MButton {
public:
    using MButton::MButton;
    const char* GetClassNameW() const override { return "UpgradeButton"; }
};
class DownloadButton : public MButton {
public:
    using MButton::MButton;
    const char* GetClassNameW() const override { return "DownloadButton"; }
};

}  // namespace kestry::ui
