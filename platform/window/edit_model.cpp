/*
 * Keeps an edit's UTF-16 text, caret, anchor and a single undo snapshot, applying typing, pasting,
 * deletion and caret moves. Every edit funnels into ReplaceSelection, which saves undo and places
 * the caret after the inserted text. Movement helpers use Snap, PrevStop and NextStop so positions
 * skip whole surrogate pairs and CRLF pairs. lastWasTyping_ links SaveUndo to consecutive TypeChar
 * calls; any move or selection change clears it so the next keystroke starts a new undo step.
 */
#include "platform/window/edit_model.h"

#include <algorithm>

namespace kestry::platform {
namespace {

bool IsHigh(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}
bool IsWordChar(char16_t c)
{
    if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') return false;
    // Spaces, tabs, line breaks and these ASCII punctuation marks end a word; every other unit,
    // including non-ASCII ones, counts as a word character.
    static constexpr std::u16string_view kPunct = u".,;:!?\"'()[]{}<>/\\|-+=*&^%$#@~`";
    return kPunct.find(c) == std::u16string_view::npos;
}

}  // namespace

void EditModel::SetText(std::u16string text)
{
    text_ = std::move(text);
    // Caret and anchor are equal, so nothing is selected.
    caret_ = anchor_ = text_.size();
    hasUndo_ = false;
    lastWasTyping_ = false;
}

size_t EditModel::Snap(size_t pos) const
{
    pos = std::min(pos, text_.size());
    // Moves a position that splits a pair back to the pair's start, e.g. in "a\r\nb" position 2
    // becomes 1.
    if (pos > 0 && pos < text_.size()) {
        if (IsLow(text_[pos]) && IsHigh(text_[pos - 1]))
            --pos;
        else if (text_[pos] == u'\n' && text_[pos - 1] == u'\r')
            --pos;
    }
    return pos;
}

size_t EditModel::PrevStop(size_t pos) const
{
    if (pos == 0) return 0;
    --pos;
    // Steps one unit back, then a second one if that landed inside a surrogate pair or CRLF, so
    // from 3 in "a\r\nb" the result is 1.
    if (pos > 0 && ((IsLow(text_[pos]) && IsHigh(text_[pos - 1])) || (text_[pos] == u'\n' && text_[pos - 1] == u'\r')))
        --pos;
    return pos;
}

size_t EditModel::NextStop(size_t pos) const
{
    if (pos >= text_.size()) return text_.size();
    ++pos;
    if (pos < text_.size() &&
        ((IsLow(text_[pos]) && IsHigh(text_[pos - 1])) || (text_[pos] == u'\n' && text_[pos - 1] == u'\r')))
        ++pos;
    return pos;
}

size_t EditModel::PrevWord(size_t pos) const
{
    while (pos > 0 && !IsWordChar(text_[pos - 1])) pos = PrevStop(pos);
    while (pos > 0 && IsWordChar(text_[pos - 1])) pos = PrevStop(pos);
    return pos;
}

size_t EditModel::NextWord(size_t pos) const
{
    while (pos < text_.size() && IsWordChar(text_[pos])) pos = NextStop(pos);
    while (pos < text_.size() && !IsWordChar(text_[pos])) pos = NextStop(pos);
    return pos;
}

void EditModel::SetSel(size_t start, size_t end)
{
    anchor_ = Snap(start);
    caret_ = Snap(end == std::u16string::npos ? text_.size() : end);
    lastWasTyping_ = false;
}

void EditModel::SelectWordAt(size_t pos)
{
    pos = Snap(pos);
    size_t a = pos, b = pos;
    while (a > 0 && IsWordChar(text_[a - 1])) --a;
    while (b < text_.size() && IsWordChar(text_[b])) ++b;
    SetSel(a, b);
}

void EditModel::SaveUndo(bool typing)
{
    // Only one snapshot is kept; while typing continues the first one stays, so Undo restores the
    // text from before the run.
    if (typing && lastWasTyping_) return;  // a run of typing undoes as one step
    undoText_ = text_;
    undoCaret_ = caret_;
    undoAnchor_ = anchor_;
    hasUndo_ = true;
}

EditModel::Result EditModel::ReplaceSelection(const std::u16string& text, bool typing)
{
    // Inserting nothing with no selection would change nothing, so no undo is recorded.
    if (text.empty() && !HasSelection()) return Result::Unchanged;
    SaveUndo(typing);
    size_t start = SelStart();
    text_.replace(start, SelEnd() - start, text);
    caret_ = anchor_ = start + text.size();
    lastWasTyping_ = typing;
    return Result::Changed;
}

EditModel::Result EditModel::TypeChar(char32_t ch)
{
    std::u16string unit;
    if (ch == U'\r' || ch == U'\n') {
        if (!multiline_ || numberOnly_) return Result::Refused;
        unit = u"\r\n";
    } else if (ch < 0x20 || ch == 0x7F || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        return Result::Refused;
    } else if (numberOnly_ && !(ch >= U'0' && ch <= U'9')) {
        return Result::Refused;
    } else if (ch > 0xFFFF) {
        ch -= 0x10000;
        // Encodes a code point above U+FFFF as a surrogate pair: U+1F600 gives 0xF600, then 0xD83D
        // and 0xDE00.
        unit = {static_cast<char16_t>(0xD800 + (ch >> 10)), static_cast<char16_t>(0xDC00 + (ch & 0x3FF))};
    } else {
        unit = std::u16string(1, static_cast<char16_t>(ch));
    }
    // The length after replacing the selection; the limit is checked against this, not the current
    // length.
    size_t after = text_.size() - (SelEnd() - SelStart()) + unit.size();
    if (after > limit_) return Result::Refused;
    return ReplaceSelection(unit, true);
}

EditModel::Result EditModel::Insert(std::u16string_view in)
{
    std::u16string text;
    for (size_t i = 0; i < in.size(); ++i) {
        char16_t c = in[i];
        if (c == u'\r' || c == u'\n') {
            if (!multiline_) break;
            // A CRLF pair collapses into one break, and each lone CR or LF also becomes "\r\n".
            if (c == u'\r' && i + 1 < in.size() && in[i + 1] == u'\n') ++i;
            if (!numberOnly_) text += u"\r\n";
            continue;
        }
        if (numberOnly_ && !(c >= u'0' && c <= u'9')) continue;
        if (c < 0x20 && c != u'\t') continue;
        text += c;
    }
    // The inner min keeps room at 0 instead of wrapping around when SetText left the text longer
    // than the limit.
    size_t room = limit_ - std::min(limit_, text_.size() - (SelEnd() - SelStart()));
    if (text.size() > room) {
        size_t n = room;
        // Cutting must not split a surrogate pair or CRLF, so n backs off one unit.
        if (n > 0 && n < text.size() &&
            ((IsLow(text[n]) && IsHigh(text[n - 1])) || (text[n] == u'\n' && text[n - 1] == u'\r')))
            --n;
        text.resize(n);
        // With a selection an empty insert still deletes it; without one the paste is refused.
        if (text.empty()) return HasSelection() ? ReplaceSelection(text, false) : Result::Refused;
    }
    return ReplaceSelection(text, false);
}

EditModel::Result EditModel::Backspace(bool word)
{
    if (!HasSelection()) {
        if (caret_ == 0) return Result::Unchanged;
        anchor_ = caret_;
        // Anchor and caret now span the unit or word to remove, so the empty replacement deletes
        // it.
        caret_ = word ? PrevWord(caret_) : PrevStop(caret_);
    }
    return ReplaceSelection(u"", false);
}

EditModel::Result EditModel::Delete(bool word)
{
    if (!HasSelection()) {
        if (caret_ >= text_.size()) return Result::Unchanged;
        anchor_ = caret_;
        caret_ = word ? NextWord(caret_) : NextStop(caret_);
    }
    return ReplaceSelection(u"", false);
}

EditModel::Result EditModel::CutSelection()
{
    return HasSelection() ? ReplaceSelection(u"", false) : Result::Unchanged;
}

EditModel::Result EditModel::Undo()
{
    if (!hasUndo_) return Result::Unchanged;
    // Swapping keeps the replaced state as the snapshot, so a second Undo restores it.
    std::swap(text_, undoText_);
    std::swap(caret_, undoCaret_);
    std::swap(anchor_, undoAnchor_);
    caret_ = Snap(caret_);
    anchor_ = Snap(anchor_);
    lastWasTyping_ = false;
    return text_ == undoText_ ? Result::Unchanged : Result::Changed;
}

void EditModel::MoveTo(size_t pos, bool extend)
{
    caret_ = Snap(pos);
    if (!extend) anchor_ = caret_;
    lastWasTyping_ = false;
}

void EditModel::MoveLeft(bool word, bool extend)
{
    // Without extend, a plain arrow collapses a selection to its left edge instead of moving the
    // caret.
    if (!extend && HasSelection() && !word) return MoveTo(SelStart(), false);
    MoveTo(word ? PrevWord(caret_) : PrevStop(caret_), extend);
}

void EditModel::MoveRight(bool word, bool extend)
{
    if (!extend && HasSelection() && !word) return MoveTo(SelEnd(), false);
    MoveTo(word ? NextWord(caret_) : NextStop(caret_), extend);
}

void EditModel::MoveHome(bool extend)
{
    MoveTo(LineStart(caret_), extend);
}
void EditModel::MoveEnd(bool extend)
{
    MoveTo(LineEnd(caret_), extend);
}

size_t EditModel::LineStart(size_t pos) const
{
    pos = std::min(pos, text_.size());
    while (pos > 0 && text_[pos - 1] != u'\n') --pos;
    return pos;
}

size_t EditModel::LineEnd(size_t pos) const
{
    pos = std::min(pos, text_.size());
    while (pos < text_.size() && text_[pos] != u'\r' && text_[pos] != u'\n') ++pos;
    return pos;
}

size_t EditModel::LineIndex(size_t pos) const
{
    pos = std::min(pos, text_.size());
    // The line number is the count of LF units before pos.
    return static_cast<size_t>(std::count(text_.begin(), text_.begin() + static_cast<ptrdiff_t>(pos), u'\n'));
}

size_t EditModel::LineCount() const
{
    return static_cast<size_t>(std::count(text_.begin(), text_.end(), u'\n')) + 1;
}

}  // namespace kestry::platform
