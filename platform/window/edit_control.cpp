/*
 * Implements an edit control over an EditModel, which holds the UTF-16 text, selection and undo,
 * and an IEditText, which measures and draws. Proc turns window messages into model operations.
 * Each edit goes through AfterEdit, which scrolls the caret into view, invalidates the window and
 * notifies the parent with WM_COMMAND codes. Lines lays the text out into display lines, cached by
 * text, font, wrap width and password character. XOfPos, PositionInLine, ScrollToCaret, CaretRect
 * and Paint all work on those lines together with scrollX_ and firstLine_. In password mode, one
 * mark is drawn per character and nothing can be copied out.
 */
#include "platform/window/edit_control.h"

#include <algorithm>

#include "platform/core/utf16.h"
#include "platform/window/keys.h"

namespace kestry::platform {
namespace {

// The input keeps red in its low byte; the output is opaque ARGB. For example, 0x000000FF becomes
// 0xFFFF0000.
Argb FromColorRef(uint32_t c)
{
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

void FillRect(Surface& s, const Rect& r, Argb colour)
{
    // An area partly off the surface is clipped, and one entirely off draws nothing.
    Rect c = r.Intersect({0, 0, s.Width(), s.Height()});
    if (c.IsEmpty()) return;
    s.Flush();
    for (int y = c.top; y < c.bottom; ++y) std::fill(s.Row(y) + c.left, s.Row(y) + c.right, colour);
    s.MarkDirty();
}

constexpr Argb kSelectionBack = 0xFF3399FF;
constexpr Argb kSelectionText = 0xFFFFFFFF;

}  // namespace

EditControl::EditControl(IWindowSystem& ws, IEditText& text, Hwnd self, uint32_t style)
    : ws_(ws), text_(text), self_(self), style_(0)
{
    // style_ starts at 0 and SetStyle fills it, so the model's multiline and number-only modes
    // follow the style from the start.
    SetStyle(style);
}

void EditControl::SetStyle(uint32_t style)
{
    style_ = style;
    model_.SetMultiline((style & ES_MULTILINE) != 0);
    model_.SetNumberOnly((style & ES_NUMBER) != 0);
    // A password character chosen earlier through SetPasswordChar is kept; '*' applies only when
    // none is set.
    if ((style & ES_PASSWORD) && passwordChar_ == 0) passwordChar_ = U'*';
}

std::string EditControl::Text() const
{
    return Utf16ToUtf8(model_.Text());
}

// This replaces the text from outside and resets the scroll and modified_. No EN_CHANGE is sent,
// since only AfterEdit sends it.
void EditControl::SetTextFromWindow(const std::string& utf8)
{
    model_.SetText(Utf8ToUtf16(utf8));
    scrollX_ = 0;
    firstLine_ = 0;
    trailing_ = false;
    modified_ = false;
    ScrollToCaret();
    Changed();
}

void EditControl::SetPasswordChar(char32_t ch)
{
    passwordChar_ = ch;
    if (ch)
        style_ |= ES_PASSWORD;
    else
        style_ &= ~ES_PASSWORD;
    Changed();
}

void EditControl::SetReadOnly(bool readOnly)
{
    if (readOnly)
        style_ |= ES_READONLY;
    else
        style_ &= ~ES_READONLY;
    Changed();
}

void EditControl::SetSel(int start, int end)
{
    size_t s = start < 0 ? 0 : static_cast<size_t>(start);
    // A negative end is passed to the model as npos, the far end of the text.
    size_t e = end < 0 ? std::u16string::npos : static_cast<size_t>(end);
    model_.SetSel(s, e);
    trailing_ = false;
    ScrollToCaret();
    Changed();
}

void EditControl::GetSel(int& start, int& end) const
{
    // Positions are in UTF-16 code units, not characters.
    start = static_cast<int>(model_.SelStart());
    end = static_cast<int>(model_.SelEnd());
}

void EditControl::ReplaceSel(const std::string& utf8)
{
    // Goes through the same path as typing, so a Refused insert raises EN_MAXTEXT.
    AfterEdit(model_.Insert(Utf8ToUtf16(utf8)));
}

void EditControl::SetFont(const std::string& family, int pixelSize, bool bold, bool italic)
{
    // A size of zero or less falls back to 14 px.
    font_ = {family, pixelSize > 0 ? pixelSize : 14, bold, italic};
    ScrollToCaret();
    Changed();
}

void EditControl::SetMargins(int left, int right)
{
    marginLeft_ = std::max(0, left);
    marginRight_ = std::max(0, right);
    Changed();
}

void EditControl::Undo()
{
    if (ReadOnly()) return;
    AfterEdit(model_.Undo());
}

void EditControl::Notify(uint32_t code)
{
    Hwnd parent = ws_.GetParent(self_);
    if (parent == kNoWindow) return;
    // Control id in the low word and notification code in the high word, with the control's own
    // handle as lParam. Without a parent, nothing is sent.
    ws_.SendMessage(parent, WM_COMMAND, MakeWParam(static_cast<int>(ws_.GetControlId(self_)), static_cast<int>(code)),
                    static_cast<LParam>(self_));
}

// A Refused result only notifies and does not repaint. Changed marks the text modified and sends
// EN_CHANGE. Any other result still scrolls, shows the caret and repaints.
void EditControl::AfterEdit(EditModel::Result r)
{
    if (r == EditModel::Result::Refused) {
        Notify(EN_MAXTEXT);
        return;
    }
    // After an edit the caret sits at a logical position, so any end-of-wrapped-line placement is
    // dropped.
    trailing_ = false;
    ScrollToCaret();
    caretOn_ = true;
    Changed();
    if (r == EditModel::Result::Changed) {
        modified_ = true;
        Notify(EN_CHANGE);
    }
}

void EditControl::Changed()
{
    ws_.Invalidate(self_);
}

LResult EditControl::Proc(uint32_t message, WParam wParam, LParam lParam)
{
    // Every message returns 0 here. OnKeyDown's result, whether the key was used, is not passed
    // on.
    switch (message) {
        case WM_CHAR:
            OnChar(static_cast<char32_t>(wParam));
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(static_cast<uint32_t>(wParam));
            return 0;
        case WM_LBUTTONDOWN: {
            // The click focuses the control and places the caret, and Shift extends the selection.
            // Capturing the mouse lets a drag keep selecting outside the control.
            if (ws_.GetFocus() != self_) ws_.SetFocus(self_);
            bool trailing = false;
            size_t pos = PositionAt({SignedLo(lParam), SignedHi(lParam)}, trailing);
            MoveCaret(pos, (wParam & MK_SHIFT) != 0, trailing);
            selecting_ = true;
            ws_.SetCapture(self_);
            caretOn_ = true;
            ScrollToCaret();
            Changed();
            return 0;
        }
        case WM_LBUTTONDBLCLK: {
            bool trailing = false;
            // The trailing flag from PositionAt is ignored; the word selection replaces any caret
            // placement.
            model_.SelectWordAt(PositionAt({SignedLo(lParam), SignedHi(lParam)}, trailing));
            trailing_ = false;
            Changed();
            return 0;
        }
        case WM_MOUSEMOVE:
            // Only a drag that began here and still holds the capture extends the selection.
            if (selecting_ && ws_.GetCapture() == self_) {
                bool trailing = false;
                size_t pos = PositionAt({SignedLo(lParam), SignedHi(lParam)}, trailing);
                MoveCaret(pos, true, trailing);
                ScrollToCaret();
                Changed();
            }
            return 0;
        case WM_LBUTTONUP:
            if (selecting_) {
                selecting_ = false;
                if (ws_.GetCapture() == self_) ws_.ReleaseCapture();
            }
            return 0;
        case WM_CAPTURECHANGED:
            // Losing the capture to another window ends the drag without a button-up.
            selecting_ = false;
            return 0;
        case WM_SETFOCUS:
            caretOn_ = true;
            Notify(EN_SETFOCUS);
            Changed();
            return 0;
        case WM_KILLFOCUS:
            // An unfinished composition is discarded when focus leaves.
            preedit_.clear();
            selecting_ = false;
            Notify(EN_KILLFOCUS);
            Changed();
            return 0;
        case WM_MOUSEWHEEL:
            // Wheel events go to the parent, so an enclosing view scrolls.
            if (Hwnd parent = ws_.GetParent(self_)) return ws_.SendMessage(parent, message, wParam, lParam);
            return 0;
        default:
            return 0;
    }
}

void EditControl::OnChar(char32_t ch)
{
    if (ReadOnly()) return;
    // 8 is backspace. 13 inserts '\r' only in a multiline control. Tab, Escape and any other
    // control character below 0x20 are dropped.
    switch (ch) {
        case 8:
            AfterEdit(model_.Backspace(false));
            return;
        case 13:
            if (model_.Multiline()) AfterEdit(model_.TypeChar(U'\r'));
            return;
        case 9:
        case 27:
            return;
        default:
            if (ch < 0x20) return;
            AfterEdit(model_.TypeChar(ch));
    }
}

// Returns whether the key was used. Plain Backspace returns false because WM_CHAR 8 performs the
// deletion, and Up or Down in a single-line control also return false.
bool EditControl::OnKeyDown(uint32_t vk)
{
    bool shift = ws_.KeyDown(VK_SHIFT);
    bool ctrl = ws_.KeyDown(VK_CONTROL);
    auto moved = [this] {
        caretOn_ = true;
        ScrollToCaret();
        Changed();
        return true;
    };
    switch (vk) {
        case VK_LEFT:
            model_.MoveLeft(ctrl, shift);
            trailing_ = false;
            return moved();
        case VK_RIGHT:
            model_.MoveRight(ctrl, shift);
            trailing_ = false;
            return moved();
        case VK_HOME: {
            // Home and End go to the ends of the line as shown, wrapped or not.
            EditLine line = Lines()[CaretLine()];
            MoveCaret(ctrl ? 0 : line.start, shift, false);
            return moved();
        }
        case VK_END: {
            EditLine line = Lines()[CaretLine()];
            if (ctrl)
                MoveCaret(model_.Text().size(), shift, false);
            else
                MoveCaret(line.end, shift, line.soft);
            return moved();
        }
        case VK_UP:
        case VK_DOWN: {
            if (!model_.Multiline()) return false;
            size_t line = CaretLine();
            // Keeps the caret's pixel x and finds the nearest position at that x in the
            // neighbouring line. On the first or last line the caret stays put but is still
            // scrolled into view.
            int x = XOfPos(line, model_.Caret());
            if (vk == VK_UP) {
                if (line == 0) return moved();
                --line;
            } else {
                if (line + 1 >= Lines().size()) return moved();
                ++line;
            }
            bool trailing = false;
            size_t pos = PositionInLine(line, x, trailing);
            MoveCaret(pos, shift, trailing);
            return moved();
        }
        case VK_DELETE:
            if (ReadOnly()) return true;
            // Shift+Delete cuts and Ctrl+Delete deletes a word; the model decides the word extent.
            if (shift) {
                Copy();
                AfterEdit(model_.CutSelection());
            } else {
                AfterEdit(model_.Delete(ctrl));
            }
            return true;
        case VK_BACK:
            if (ctrl && !ReadOnly()) AfterEdit(model_.Backspace(true));
            return ctrl;
        case VK_INSERT:
            // Ctrl+Insert copies and Shift+Insert pastes. The key counts as used either way.
            if (ctrl)
                Copy();
            else if (shift && !ReadOnly())
                Paste();
            return true;
        default:
            break;
    }
    // The remaining shortcuts all need Ctrl.
    if (!ctrl) return false;
    switch (vk) {
        case 'A':
            model_.SelectAll();
            trailing_ = false;
            return moved();
        case 'C':
            Copy();
            return true;
        case 'X':
            if (ReadOnly()) return true;
            Copy();
            // In password mode nothing is copied, so nothing is cut either.
            if (passwordChar_ == 0) AfterEdit(model_.CutSelection());
            return true;
        case 'V':
            if (!ReadOnly()) Paste();
            return true;
        case 'Z':
            Undo();
            return true;
        default:
            return false;
    }
}

void EditControl::Copy()
{
    // A password edit never gives its text away.
    if (passwordChar_ != 0 || !model_.HasSelection()) return;
    // Copies only the selection; with no selection the clipboard is left as it was.
    ws_.SetClipboardText(Utf16ToUtf8(model_.SelectedText()));
}

void EditControl::Paste()
{
    std::string clip = ws_.GetClipboardText();
    // An empty clipboard changes nothing; otherwise the text is inserted as if typed.
    if (clip.empty()) return;
    AfterEdit(model_.Insert(Utf8ToUtf16(clip)));
}

std::u16string EditControl::DisplayLine(size_t lineStart, size_t lineEnd) const
{
    // Password mode draws one mark per character. A character above U+FFFF cannot be a single
    // char16_t, so '*' is used for it. For example, "a" followed by an emoji is 3 code units but
    // shows as "**".
    std::u16string line = model_.Text().substr(lineStart, lineEnd - lineStart);
    if (passwordChar_ == 0) return line;
    std::u16string unit =
        passwordChar_ > 0xFFFF ? std::u16string(u"*") : std::u16string(1, static_cast<char16_t>(passwordChar_));
    std::u16string out;
    for (size_t i = 0; i < line.size(); ++i) {
        // A low surrogate follows its high surrogate, so skipping it turns a pair into one mark.
        if (line[i] >= 0xDC00 && line[i] <= 0xDFFF && i > 0) continue;  // one mark per character
        out += unit;
    }
    return out;
}

bool EditControl::Wraps() const
{
    // Only a multiline control without ES_AUTOHSCROLL and without a password character wraps.
    return model_.Multiline() && !(style_ & ES_AUTOHSCROLL) && passwordChar_ == 0;
}

const std::vector<EditLine>& EditControl::Lines()
{
    Rect client = ws_.GetClientRect(self_);
    // A wrap width of 0 means no wrapping. A wrapping control gets at least 1 px, so narrow
    // margins cannot produce 0.
    LayoutKey key{model_.Text(), font_, Wraps() ? std::max(1, client.Width() - marginLeft_ - marginRight_) : 0,
                  passwordChar_};
    // A change of text, font, width or password character lays the lines out again; for example,
    // resizing a wrapping control changes the key.
    if (!layoutValid_ || !(key == layoutKey_)) {
        lines_ = LayoutEditLines(model_.Text(), text_, font_, key.wrapWidth);
        layoutKey_ = std::move(key);
        layoutValid_ = true;
    }
    return lines_;
}

size_t EditControl::CaretLine()
{
    // At a soft wrap one position ends one row and starts the next. trailing_ picks the earlier
    // row.
    return EditLineAt(Lines(), model_.Caret(), trailing_);
}

void EditControl::MoveCaret(size_t pos, bool extend, bool trailing)
{
    model_.MoveTo(pos, extend);
    // Callers pass trailing true only for the end of a soft-wrapped row.
    trailing_ = trailing;
}

int EditControl::XOfPos(size_t lineIndex, size_t pos)
{
    EditLine line = Lines()[lineIndex];
    pos = std::clamp(pos, line.start, line.end);
    Rect client = ws_.GetClientRect(self_);
    int textWidth = client.Width() - marginLeft_ - marginRight_;
    int lineWidth = text_.Width(Utf16ToUtf8(DisplayLine(line.start, line.end)), font_);
    int prefix = text_.Width(Utf16ToUtf8(DisplayLine(line.start, pos)), font_);
    int origin = marginLeft_ - scrollX_;
    // Alignment applies only when the line fits. A wider line follows scrollX_ instead. For
    // example, with textWidth 100, lineWidth 40 and ES_CENTER, origin is marginLeft_ + 30.
    if (lineWidth <= textWidth) {
        if (style_ & ES_CENTER)
            origin = marginLeft_ + (textWidth - lineWidth) / 2;
        else if (style_ & ES_RIGHT)
            origin = marginLeft_ + textWidth - lineWidth;
    }
    return origin + prefix;
}

void EditControl::ScrollToCaret()
{
    Rect client = ws_.GetClientRect(self_);
    int lh = std::max(1, text_.LineHeight(font_));
    size_t lineIndex = CaretLine();
    size_t count = Lines().size();
    if (model_.Multiline()) {
        // Vertically the caret's line comes into view, and no more lines
        // than needed stay hidden above.
        size_t visible = static_cast<size_t>(std::max(1, client.Height() / lh));
        if (lineIndex < firstLine_)
            firstLine_ = lineIndex;
        else if (lineIndex >= firstLine_ + visible)
            firstLine_ = lineIndex - visible + 1;
        // When lines were removed, this pulls the view up so that no empty rows show below the
        // last line.
        if (firstLine_ + visible > count) firstLine_ = count > visible ? count - visible : 0;
    }
    EditLine line = Lines()[lineIndex];
    size_t caret = std::clamp(model_.Caret(), line.start, line.end);
    int textWidth = std::max(1, client.Width() - marginLeft_ - marginRight_);
    int lineWidth = text_.Width(Utf16ToUtf8(DisplayLine(line.start, line.end)), font_);
    // Only the caret's line sets the horizontal scroll, and a line that fits resets it to 0.
    if (lineWidth <= textWidth) {
        scrollX_ = 0;
        return;
    }
    int x = text_.Width(Utf16ToUtf8(DisplayLine(line.start, caret)), font_);
    // Past the right edge, the caret is put on the last pixel. Left of the view, scrolling goes
    // back a third of the width further. For example, with textWidth 90, x 20 and scrollX_ 50, the
    // new scrollX_ is max(0, 20 - 30) = 0.
    if (x - scrollX_ > textWidth - 1)
        scrollX_ = x - textWidth + 1;
    else if (x < scrollX_)
        scrollX_ = std::max(0, x - textWidth / 3);
}

size_t EditControl::PositionAt(Point p, bool& trailing)
{
    size_t lineIndex = 0;
    if (model_.Multiline()) {
        int lh = std::max(1, text_.LineHeight(font_));
        int row = p.y < 0 ? -1 : p.y / lh;
        // A point above the top picks the line before the first visible one, and rows past the end
        // are clamped to the last line. A single-line control ignores y.
        lineIndex = row < 0 ? (firstLine_ > 0 ? firstLine_ - 1 : 0) : firstLine_ + static_cast<size_t>(row);
        lineIndex = std::min(lineIndex, Lines().size() - 1);
    }
    return PositionInLine(lineIndex, p.x, trailing);
}

size_t EditControl::PositionInLine(size_t lineIndex, int x, bool& trailing)
{
    EditLine line = Lines()[lineIndex];
    const std::u16string& t = model_.Text();
    size_t best = line.start;
    int origin = XOfPos(lineIndex, line.start);
    int prevX = origin;
    for (size_t q = line.start; q < line.end;) {
        size_t next = q + 1;
        // A surrogate pair is one step, so the caret never lands between its halves.
        if (next < line.end && t[next] >= 0xDC00 && t[next] <= 0xDFFF) ++next;
        int nx = origin + text_.Width(Utf16ToUtf8(DisplayLine(line.start, next)), font_);
        // Stops before the first character whose midpoint lies right of x. For example, with prevX
        // 10 and nx 20, x = 14 puts the caret before the character and x = 16 puts it after.
        if (x < (prevX + nx) / 2) break;
        best = next;
        prevX = nx;
        q = next;
    }
    trailing = line.soft && best == line.end;
    return best;
}

Rect EditControl::CaretRect()
{
    int lh = std::max(1, text_.LineHeight(font_));
    Rect client = ws_.GetClientRect(self_);
    size_t lineIndex = CaretLine();
    int x = XOfPos(lineIndex, model_.Caret());
    // Multiline rows count down from firstLine_. A single line is centred vertically in the client
    // area.
    int y = model_.Multiline() ? (static_cast<int>(lineIndex) - static_cast<int>(firstLine_)) * lh
                               : (client.Height() - lh) / 2;
    return {x, y, x + 1, y + lh};
}

void EditControl::Paint(Surface& frame, const Rect& area)
{
    bool enabled = ws_.IsEnabled(self_);
    // Read-only and disabled controls ask the parent with WM_CTLCOLORSTATIC instead of
    // WM_CTLCOLOREDIT.
    bool asStatic = ReadOnly() || !enabled;
    EditColours colours;
    if (asStatic) colours.backColour = 0xF0F0F0;
    if (!enabled) colours.textColour = 0x6D6D6D;
    EditColours asked = colours;
    Hwnd parent = ws_.GetParent(self_);
    LResult brush = parent ? ws_.SendMessage(parent, asStatic ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                             reinterpret_cast<WParam>(&asked), static_cast<LParam>(self_))
                           : 0;
    // A nonzero reply or a transparent request takes every colour the parent set; otherwise only
    // its text colour is used.
    if (brush != 0 || asked.transparent)
        colours = asked;
    else
        colours.textColour = asked.textColour;

    Rect clip = area.Intersect({0, 0, frame.Width(), frame.Height()});
    if (clip.IsEmpty()) return;
    if (!colours.transparent) FillRect(frame, clip, FromColorRef(colours.backColour));
    Argb textColour = FromColorRef(colours.textColour);
    bool focused = ws_.GetFocus() == self_;
    int lh = std::max(1, text_.LineHeight(font_));
    // Text stays inside the margins as well as the repaint area.
    Rect textClip = Rect{area.left + marginLeft_, area.top, area.right - marginRight_, area.bottom}.Intersect(clip);

    // A copy, so the loop is unaffected when XOfPos and CaretLine call Lines again.
    const std::vector<EditLine> lines = Lines();
    size_t caretLine = CaretLine();
    size_t first = std::min(firstLine_, lines.size() - 1);
    for (size_t li = first; li < lines.size(); ++li) {
        const EditLine& l = lines[li];
        int row = static_cast<int>(li - first);
        int y = model_.Multiline() ? area.top + row * lh : area.top + (area.Height() - lh) / 2;
        // Rows below the repaint area are not drawn.
        if (y >= area.bottom) break;
        std::string line = Utf16ToUtf8(DisplayLine(l.start, l.end));
        int x = area.left + XOfPos(li, l.start);
        text_.Draw(frame, textClip, x, y, line, font_, textColour);
        size_t s = std::max(model_.SelStart(), l.start);
        size_t e = std::min(model_.SelEnd(), l.end);
        // The selection shows only while focused. Its background is filled, then the line is
        // redrawn clipped to it in the selection text colour.
        if (focused && s < e) {
            Rect sel{area.left + XOfPos(li, s), y, area.left + XOfPos(li, e), y + lh};
            sel = sel.Intersect(textClip);
            FillRect(frame, sel, kSelectionBack);
            text_.Draw(frame, sel, x, y, line, font_, kSelectionText);
        }
        if (focused && li == caretLine) {
            int cx = area.left + XOfPos(li, model_.Caret());
            // The composition string is drawn at the caret over the background with a 1 px
            // underline, and the caret moves past it.
            if (!preedit_.empty()) {
                int w = text_.Width(preedit_, font_);
                FillRect(frame, Rect{cx, y, cx + w, y + lh}.Intersect(textClip), FromColorRef(colours.backColour));
                text_.Draw(frame, textClip, cx, y, preedit_, font_, textColour);
                FillRect(frame, Rect{cx, y + lh - 1, cx + w, y + lh}.Intersect(textClip), textColour);
                cx += w;
            }
            // The caret is clipped to the whole area rather than the margins, so it stays visible
            // at the edges.
            if (caretOn_) FillRect(frame, Rect{cx, y, cx + 1, y + lh}.Intersect(clip), textColour);
        }
    }
}

}  // namespace kestry::platform
