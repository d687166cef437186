#pragma once

#include <cstdint>
#include <string>

#include "ui/controls/inplace_edit.h"
#include "ui/controls/mpanel.h"

namespace kestry::ui {

// A small number field with a minus button (21) at the left and a plus
// button (20) at the right. The buttons step the number within 1 .. 50 and
// report code 2; typing goes through an edit window ("CNumberEditWnd",
// centred digits, at most 2) with codes 30, 26 and 29 as for MEdit.
// Typed values are not clamped.
class NumberEdit : public MPanel {
public:
    enum { kNormal = 0, kHover = 1, kFocused = 2, kDisabled = 3 };
    static constexpr uint32_t kPlusId = 20;
    static constexpr uint32_t kMinusId = 21;
    static constexpr int kMinimum = 1;
    static constexpr int kMaximum = 50;
    static constexpr int kLimit = 2;
    static constexpr int kFrameSize = 6;

    NumberEdit(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, bool enabled);
    ~NumberEdit() override;

    const char* GetClassNameW() const override { return "NumberEdit"; }
    void InitControl(PaintManager* manager) override;
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    int SetControlFocus(bool focus) override;
    void SetControlRect(const platform::Rect& rect) override;
    void SetControlVisible(bool visible) override;
    void SetControlEnabled(bool enabled) override;
    int OnCheckMouseResponse(uint32_t, platform::Point p) override { return PtInRect(p) ? 1 : 0; }
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;
    int OnControlKeyDown(uint32_t vk, uint32_t repeat, uint32_t modifiers) override;
    // The buttons' clicks step the value; everything else passes to the parent.
    platform::LResult OnMessage(uint32_t id, uint32_t code, platform::WParam w, platform::LParam l) override;

    std::string GetEditText() const;
    std::string GetTitleEx() const { return GetTitle(); }
    void SetEditText(const std::string& text);
    void SetTextRect(const platform::Rect& rect);
    platform::Rect GetTextRect() const;
    void SetEditFont(const std::string& family, int size, uint32_t style);
    void SetEditBKColor(uint32_t colour) { m_editBack = colour; }
    uint32_t GetEditBKColor() const { return m_editBack; }
    platform::Color GetEditTextColor() const { return m_textColor; }
    bool IsEditFocused() const { return m_keyFocused; }
    int GetState() const { return m_state; }
    void ShowEdit();
    void HideEdit();
    InplaceEdit& GetInplaceEdit() { return m_edit; }

protected:
    void Layout();
    void SetState(int state);
    void Step(int delta);
    void RenderFace(platform::Painter& p, int face, const platform::Rect& faceRect);

    uint32_t m_editBack = 0x535837;
    platform::Rect m_textRect;
    int m_state = kNormal;
    bool m_keyFocused = false;
    bool m_buttonsMade = false;
    InplaceEdit m_edit;
};

}  // namespace kestry::ui
