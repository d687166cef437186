#pragma once

#include <string>

#include "platform/window/edit_layout.h"
#include "platform/window/edit_model.h"
#include "platform/window/edit_text.h"
#include "platform/window/window_system.h"

namespace kestry::platform {

// The standard edit: the built-in behaviour of windows of BaseClass::Edit.
// It edits its EditModel from keys, characters and the mouse, notifies its
// parent (WM_COMMAND with EN_CHANGE, EN_SETFOCUS, EN_KILLFOCUS, EN_MAXTEXT),
// asks the parent for colours (WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC) and draws
// itself into the parent's frame.
class EditControl : public IEmbeddedEdit {
public:
    EditControl(IWindowSystem& ws, IEditText& text, Hwnd self, uint32_t style);

    // The default procedure of the edit window.
    LResult Proc(uint32_t message, WParam wParam, LParam lParam);
    // Draws the edit; `area` is its rectangle inside `frame`.
    void Paint(Surface& frame, const Rect& area);
    // Caret blinking and IME pre-edit, driven by the window system.
    void ToggleCaret() { caretOn_ = !caretOn_; }
    void ShowCaretNow() { caretOn_ = true; }
    void SetPreedit(const std::string& utf8) { preedit_ = utf8; }
    // Caret rectangle in edit client coordinates (for the IME window).
    Rect CaretRect();

    std::string Text() const;
    void SetTextFromWindow(const std::string& utf8);
    const EditModel& Model() const { return model_; }
    uint32_t Style() const { return style_; }
    void SetStyle(uint32_t style);

    // IEmbeddedEdit
    void SetLimit(size_t units) override { model_.SetLimit(units); }
    size_t Limit() const override { return model_.Limit(); }
    void SetPasswordChar(char32_t ch) override;
    void SetReadOnly(bool readOnly) override;
    void SetSel(int start, int end) override;
    void GetSel(int& start, int& end) const override;
    void ReplaceSel(const std::string& utf8) override;
    void SetModify(bool modified) override { modified_ = modified; }
    bool Modified() const override { return modified_; }
    void SetFont(const std::string& family, int pixelSize, bool bold, bool italic) override;
    void SetMargins(int left, int right) override;
    bool CanUndo() const override { return model_.CanUndo(); }
    void Undo() override;
    std::string Preedit() const override { return preedit_; }

private:
    bool ReadOnly() const { return (style_ & ES_READONLY) != 0; }
    void Notify(uint32_t code);
    void AfterEdit(EditModel::Result r);
    void Changed();  // redraw
    bool OnKeyDown(uint32_t vk);
    void OnChar(char32_t ch);
    // Multi-line edits without horizontal scrolling wrap at words.
    bool Wraps() const;
    const std::vector<EditLine>& Lines();
    size_t CaretLine();
    // The position under a client point; `trailing` tells whether it is the
    // end of a wrapped line rather than the start of the next.
    size_t PositionAt(Point client, bool& trailing);
    size_t PositionInLine(size_t line, int x, bool& trailing);
    std::u16string DisplayLine(size_t lineStart, size_t lineEnd) const;
    // x of pos (client coordinates) on the given line.
    int XOfPos(size_t line, size_t pos);
    void MoveCaret(size_t pos, bool extend, bool trailing);
    void ScrollToCaret();
    void Copy();
    void Paste();

    IWindowSystem& ws_;
    IEditText& text_;
    Hwnd self_;
    uint32_t style_;
    EditModel model_;
    EditFont font_;
    char32_t passwordChar_ = 0;
    int marginLeft_ = 1;
    int marginRight_ = 1;
    int scrollX_ = 0;
    size_t firstLine_ = 0;
    bool trailing_ = false;  // the caret shows at the end of a wrapped line
    struct LayoutKey {
        std::u16string text;
        EditFont font;
        int wrapWidth = 0;
        char32_t passwordChar = 0;
        bool operator==(const LayoutKey& o) const
        {
            return text == o.text && font.family == o.font.family && font.pixelSize == o.font.pixelSize &&
                   font.bold == o.font.bold && font.italic == o.font.italic && wrapWidth == o.wrapWidth &&
                   passwordChar == o.passwordChar;
        }
    };
    LayoutKey layoutKey_;
    std::vector<EditLine> lines_;
    bool layoutValid_ = false;
    bool modified_ = false;
    bool caretOn_ = true;
    bool selecting_ = false;
    std::string preedit_;
};

}  // namespace kestry::platform
