#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestry::platform {

// The text, caret and selection of an edit, with no drawing. Positions and the
// limit count UTF-16 units; the caret never stops inside a surrogate pair or
// between the CR and LF of a line break. Multi-line text uses "\r\n".
class EditModel {
public:
    static constexpr size_t kDefaultLimit = 30000;

    void SetMultiline(bool on) { multiline_ = on; }
    bool Multiline() const { return multiline_; }
    void SetNumberOnly(bool on) { numberOnly_ = on; }
    bool NumberOnly() const { return numberOnly_; }
    void SetLimit(size_t units) { limit_ = units == 0 ? kDefaultLimit : units; }
    size_t Limit() const { return limit_; }

    const std::u16string& Text() const { return text_; }
    // Replaces the text (not bound by the limit, as a program may set any text);
    // caret at the end, no selection, undo cleared.
    void SetText(std::u16string text);

    size_t Caret() const { return caret_; }
    size_t Anchor() const { return anchor_; }
    size_t SelStart() const { return std::min(caret_, anchor_); }
    size_t SelEnd() const { return std::max(caret_, anchor_); }
    bool HasSelection() const { return caret_ != anchor_; }
    std::u16string SelectedText() const { return text_.substr(SelStart(), SelEnd() - SelStart()); }
    // end == npos means the end of the text; positions are clamped and snapped.
    void SetSel(size_t start, size_t end);
    void SelectAll() { SetSel(0, std::u16string::npos); }
    void SelectWordAt(size_t pos);

    enum class Result { Unchanged, Changed, Refused };
    // A typed character: refused for control characters, a non-digit in
    // number-only mode, a line break in single-line mode, or when the limit is reached.
    Result TypeChar(char32_t ch);
    // Inserted text (paste): line breaks become "\r\n" (single-line: cut at the
    // first break); number-only keeps the digits; cut to fit the limit.
    Result Insert(std::u16string_view text);
    Result Backspace(bool word);
    Result Delete(bool word);
    Result CutSelection();
    Result Undo();
    bool CanUndo() const { return hasUndo_; }

    void MoveLeft(bool word, bool extend);
    void MoveRight(bool word, bool extend);
    void MoveHome(bool extend);  // start of the line
    void MoveEnd(bool extend);   // end of the line
    void MoveTo(size_t pos, bool extend);

    // Lines (multi-line): start and end (before the CR) of the line holding pos.
    size_t LineStart(size_t pos) const;
    size_t LineEnd(size_t pos) const;
    size_t LineIndex(size_t pos) const;
    size_t LineCount() const;

private:
    size_t Snap(size_t pos) const;
    size_t PrevStop(size_t pos) const;
    size_t NextStop(size_t pos) const;
    size_t PrevWord(size_t pos) const;
    size_t NextWord(size_t pos) const;
    void SaveUndo(bool typing);
    Result ReplaceSelection(const std::u16string& text, bool typing);

    std::u16string text_;
    size_t caret_ = 0;
    size_t anchor_ = 0;
    size_t limit_ = kDefaultLimit;
    bool multiline_ = false;
    bool numberOnly_ = false;

    std::u16string undoText_;
    size_t undoCaret_ = 0;
    size_t undoAnchor_ = 0;
    bool hasUndo_ = false;
    bool lastWasTyping_ = false;
};

}  // namespace kestry::platform
