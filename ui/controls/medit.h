#pragma once

#include <cstdint>
#include <string>

#include "ui/controls/inplace_edit.h"
#include "ui/controls/mcontrol_font.h"

namespace kestry::ui {

// The text field: four cached faces (normal, hover, focused, disabled; cell
// i of the skin as a nine-grid with 10-pixel corners) showing the text, or
// the placeholder while the text is empty. While it has the focus a real
// edit window ("EditWindow") lies over its text rectangle: opening reports
// code 30, typing code 26, closing code 29 (the window's own focus loss
// reports 29 as well). A press reports code 1 and the release after it 2.
class MEdit : public MControlFont {
public:
    enum { kNormal = 0, kHover = 1, kFocused = 2, kDisabled = 3 };
    static constexpr int kFrameSize = 10;
    static constexpr uint32_t kPlaceholderColour = 0xB4B4B4;  // COLORREF
    static constexpr uint32_t kDisabledColour = 0x808080;     // COLORREF

    // The title is the placeholder; the text starts empty.
    MEdit(MObject* parent, uint32_t id, const platform::Rect& rect, const std::string& placeholder, bool visible,
          bool enabled);
    ~MEdit() override;

    const char* GetClassNameW() const override { return "MEdit"; }
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    int SetControlFocus(bool focus) override;
    void SetControlRect(const platform::Rect& rect) override;
    void SetControlVisible(bool visible) override;
    void SetControlWndVisible(bool visible) override;
    void SetControlEnabled(bool enabled) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;
    int OnControlKeyDown(uint32_t vk, uint32_t repeat, uint32_t modifiers) override;

    void SetTipInfo(const std::string& placeholder);
    const std::string& GetTipInfo() const { return m_placeholder; }
    // The edit window's text while it is open, else the stored text.
    std::string GetEditText() const;
    // The stored text.
    std::string GetTitleEx() const { return GetTitle(); }
    // Stores the text (no repaint; an open edit window keeps its text).
    void SetEditText(const std::string& text);
    bool IsEditFocused() const { return m_keyFocused; }
    int GetState() const { return m_state; }

    // Opens the edit window (nothing for read-only or disabled fields): code 30.
    void ShowEdit();
    // Closes it, storing a changed text: code 29.
    void HideEdit();
    InplaceEdit& GetInplaceEdit() { return m_edit; }

    void EnableCharMessage(bool enable) { m_charInput = enable; }
    bool GetCharMessage() const { return m_charInput; }
    // Limit in characters (UTF-16 units).
    void SetLimitText(int limit) { m_limit = limit < 0 ? 0 : limit; }
    int GetLimitText() const { return m_limit; }
    void EnablePassWord(bool enable);
    bool IsPassWordMode() const { return m_password; }
    void SetPassWordChar(char32_t ch);
    char32_t GetPassWordChar() const { return m_passwordChar; }
    void EnableMultLine(bool enable);
    bool IsMultLineMode() const { return m_multiLine; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsReadOnly() const { return m_readOnly; }
    void SetNumberOnly(bool numberOnly) { m_numberOnly = numberOnly; }
    bool IsNumberOnly() const { return m_numberOnly; }
    // COLORREF, or -1 for none.
    void SetEditBKColor(int64_t colour) { m_editBack = colour; }
    int64_t GetEditBKColor() const { return m_editBack; }
    platform::Color GetEditTextColor() const { return m_textColor; }
    void SetFrameSize(int size);
    // In dialog coordinates; empty = computed from the control and font.
    void SetTextRect(const platform::Rect& rect);
    // The rectangle the text (and the edit window) takes.
    platform::Rect GetTextRect() const;

protected:
    void SetState(int state);
    void RenderFace(platform::Painter& p, int face, const platform::Rect& faceRect);
    InplaceEditStyle EditStyle() const;

    std::string m_placeholder;
    bool m_charInput = true;
    int m_limit = 120;
    bool m_password = false;
    char32_t m_passwordChar = U'*';
    bool m_multiLine = false;
    bool m_readOnly = false;
    bool m_numberOnly = false;
    int64_t m_editBack = 0x222527;
    int m_frameSize = kFrameSize;
    platform::Rect m_textRect;
    int m_state = kNormal;
    bool m_keyFocused = false;
    InplaceEdit m_edit;
};

// The text band of a single-line field: 14 pixels high for font size 10,
// 18 for 12, size + 6 otherwise, vertically centred in `r`.
int FieldTextHeight(int fontSize);

}  // namespace kestry::ui
