#include "platform/window/edit_control.h"

#include <algorithm>

#include "platform/core/utf16.h"
#include "platform/window/keys.h"

namespace kestry::platform {
namespace {

Argb FromColorRef(uint32_t c)
{
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

void FillRect(Surface& s, const Rect& r, Argb colour)
{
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
    SetStyle(style);
}

void EditControl::SetStyle(uint32_t style)
{
    style_ = style;
    model_.SetMultiline((style & ES_MULTILINE) != 0);
    model_.SetNumberOnly((style & ES_NUMBER) != 0);
    if ((style & ES_PASSWORD) && passwordChar_ == 0) passwordChar_ = U'*';
}

std::string EditControl::Text() const
{
    return Utf16ToUtf8(model_.Text());
}

void EditControl::SetTextFromWindow(const std::string& utf8)
{
    model_.SetText(Utf8ToUtf16(utf8));
    scrollX_ = 0;
    firstLine_ = 0;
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
    size_t e = end < 0 ? std::u16string::npos : static_cast<size_t>(end);
    model_.SetSel(s, e);
    ScrollToCaret();
    Changed();
}

void EditControl::GetSel(int& start, int& end) const
{
    start = static_cast<int>(model_.SelStart());
    end = static_cast<int>(model_.SelEnd());
}

void EditControl::ReplaceSel(const std::string& utf8)
{
    AfterEdit(model_.Insert(Utf8ToUtf16(utf8)));
}

void EditControl::SetFont(const std::string& family, int pixelSize, bool bold, bool italic)
{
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
    ws_.SendMessage(parent, WM_COMMAND, MakeWParam(static_cast<int>(ws_.GetControlId(self_)), static_cast<int>(code)),
                    static_cast<LParam>(self_));
}

void EditControl::AfterEdit(EditModel::Result r)
{
    if (r == EditModel::Result::Refused) {
        Notify(EN_MAXTEXT);
        return;
    }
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
    switch (message) {
        case WM_CHAR:
            OnChar(static_cast<char32_t>(wParam));
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(static_cast<uint32_t>(wParam));
            return 0;
        case WM_LBUTTONDOWN: {
            if (ws_.GetFocus() != self_) ws_.SetFocus(self_);
            model_.MoveTo(PositionAt({SignedLo(lParam), SignedHi(lParam)}), (wParam & MK_SHIFT) != 0);
            selecting_ = true;
            ws_.SetCapture(self_);
            caretOn_ = true;
            ScrollToCaret();
            Changed();
            return 0;
        }
        case WM_LBUTTONDBLCLK:
            model_.SelectWordAt(PositionAt({SignedLo(lParam), SignedHi(lParam)}));
            Changed();
            return 0;
        case WM_MOUSEMOVE:
            if (selecting_ && ws_.GetCapture() == self_) {
                model_.MoveTo(PositionAt({SignedLo(lParam), SignedHi(lParam)}), true);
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
            selecting_ = false;
            return 0;
        case WM_SETFOCUS:
            caretOn_ = true;
            Notify(EN_SETFOCUS);
            Changed();
            return 0;
        case WM_KILLFOCUS:
            preedit_.clear();
            selecting_ = false;
            Notify(EN_KILLFOCUS);
            Changed();
            return 0;
        case WM_MOUSEWHEEL:
            if (Hwnd parent = ws_.GetParent(self_)) return ws_.SendMessage(parent, message, wParam, lParam);
            return 0;
        default:
            return 0;
    }
}

void EditControl::OnChar(char32_t ch)
{
    if (ReadOnly()) return;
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
            return moved();
        case VK_RIGHT:
            model_.MoveRight(ctrl, shift);
            return moved();
        case VK_HOME:
            if (ctrl)
                model_.MoveTo(0, shift);
            else
                model_.MoveHome(shift);
            return moved();
        case VK_END:
            if (ctrl)
                model_.MoveTo(model_.Text().size(), shift);
            else
                model_.MoveEnd(shift);
            return moved();
        case VK_UP:
        case VK_DOWN: {
            if (!model_.Multiline()) return false;
            size_t caret = model_.Caret();
            size_t start = model_.LineStart(caret);
            int x = text_.Width(Utf16ToUtf8(DisplayLine(start, caret)), font_);
            size_t target;
            if (vk == VK_UP) {
                if (start == 0) return moved();
                target = model_.LineStart(start - 1);
            } else {
                size_t end = model_.LineEnd(caret);
                if (end >= model_.Text().size()) return moved();
                target = end + (model_.Text()[end] == u'\r' ? 2 : 1);
            }
            size_t lineEnd = model_.LineEnd(target);
            size_t best = target;
            for (size_t p = target; p <= lineEnd; ++p) {
                if (text_.Width(Utf16ToUtf8(DisplayLine(target, p)), font_) > x) break;
                best = p;
            }
            model_.MoveTo(best, shift);
            return moved();
        }
        case VK_DELETE:
            if (ReadOnly()) return true;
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
            if (ctrl)
                Copy();
            else if (shift && !ReadOnly())
                Paste();
            return true;
        default:
            break;
    }
    if (!ctrl) return false;
    switch (vk) {
        case 'A':
            model_.SelectAll();
            return moved();
        case 'C':
            Copy();
            return true;
        case 'X':
            if (ReadOnly()) return true;
            Copy();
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
    ws_.SetClipboardText(Utf16ToUtf8(model_.SelectedText()));
}

void EditControl::Paste()
{
    std::string clip = ws_.GetClipboardText();
    if (clip.empty()) return;
    AfterEdit(model_.Insert(Utf8ToUtf16(clip)));
}

std::u16string EditControl::DisplayLine(size_t lineStart, size_t lineEnd) const
{
    std::u16string line = model_.Text().substr(lineStart, lineEnd - lineStart);
    if (passwordChar_ == 0) return line;
    std::u16string unit =
        passwordChar_ > 0xFFFF ? std::u16string(u"*") : std::u16string(1, static_cast<char16_t>(passwordChar_));
    std::u16string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] >= 0xDC00 && line[i] <= 0xDFFF && i > 0) continue;  // one mark per character
        out += unit;
    }
    return out;
}

int EditControl::XOfPos(size_t pos)
{
    size_t start = model_.LineStart(pos);
    size_t end = model_.LineEnd(pos);
    Rect client = ws_.GetClientRect(self_);
    int textWidth = client.Width() - marginLeft_ - marginRight_;
    int lineWidth = text_.Width(Utf16ToUtf8(DisplayLine(start, end)), font_);
    int prefix = text_.Width(Utf16ToUtf8(DisplayLine(start, pos)), font_);
    int origin = marginLeft_ - scrollX_;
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
    if (model_.Multiline()) {
        size_t visible = static_cast<size_t>(std::max(1, client.Height() / lh));
        size_t line = model_.LineIndex(model_.Caret());
        if (line < firstLine_)
            firstLine_ = line;
        else if (line >= firstLine_ + visible)
            firstLine_ = line - visible + 1;
    }
    size_t caret = model_.Caret();
    size_t start = model_.LineStart(caret);
    int textWidth = std::max(1, client.Width() - marginLeft_ - marginRight_);
    int lineWidth = text_.Width(Utf16ToUtf8(DisplayLine(start, model_.LineEnd(caret))), font_);
    if (lineWidth <= textWidth) {
        scrollX_ = 0;
        return;
    }
    int x = text_.Width(Utf16ToUtf8(DisplayLine(start, caret)), font_);
    if (x - scrollX_ > textWidth - 1)
        scrollX_ = x - textWidth + 1;
    else if (x < scrollX_)
        scrollX_ = std::max(0, x - textWidth / 3);
}

size_t EditControl::PositionAt(Point p)
{
    int lh = std::max(1, text_.LineHeight(font_));
    size_t pos = 0;
    if (model_.Multiline()) {
        int row = p.y < 0 ? -1 : p.y / lh;
        size_t line = row < 0 ? (firstLine_ > 0 ? firstLine_ - 1 : 0) : firstLine_ + static_cast<size_t>(row);
        const std::u16string& t = model_.Text();
        for (size_t i = 0; i < line && pos < t.size(); ++i) {
            size_t end = model_.LineEnd(pos);
            if (end >= t.size()) {
                pos = model_.LineStart(end);
                break;
            }
            pos = end + (t[end] == u'\r' ? 2 : 1);
        }
    }
    size_t start = model_.LineStart(pos);
    size_t end = model_.LineEnd(pos);
    size_t best = start;
    int origin = XOfPos(start);
    int prevX = origin;
    for (size_t q = start; q < end;) {
        size_t next = q + 1;
        if (next < end && model_.Text()[next] >= 0xDC00 && model_.Text()[next] <= 0xDFFF) ++next;
        int x = origin + text_.Width(Utf16ToUtf8(DisplayLine(start, next)), font_);
        if (p.x < (prevX + x) / 2) return best;
        best = next;
        prevX = x;
        q = next;
    }
    return best;
}

Rect EditControl::CaretRect()
{
    int lh = std::max(1, text_.LineHeight(font_));
    Rect client = ws_.GetClientRect(self_);
    int x = XOfPos(model_.Caret());
    int y = model_.Multiline() ? static_cast<int>(model_.LineIndex(model_.Caret()) - firstLine_) * lh
                               : (client.Height() - lh) / 2;
    return {x, y, x + 1, y + lh};
}

void EditControl::Paint(Surface& frame, const Rect& area)
{
    bool enabled = ws_.IsEnabled(self_);
    bool asStatic = ReadOnly() || !enabled;
    EditColours colours;
    if (asStatic) colours.backColour = 0xF0F0F0;
    if (!enabled) colours.textColour = 0x6D6D6D;
    EditColours asked = colours;
    Hwnd parent = ws_.GetParent(self_);
    LResult brush = parent ? ws_.SendMessage(parent, asStatic ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                             reinterpret_cast<WParam>(&asked), static_cast<LParam>(self_))
                           : 0;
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
    Rect textClip = Rect{area.left + marginLeft_, area.top, area.right - marginRight_, area.bottom}.Intersect(clip);

    const std::u16string& t = model_.Text();
    size_t lineStart = 0;
    size_t lineIndex = 0;
    while (true) {
        size_t lineEnd = model_.LineEnd(lineStart);
        if (lineIndex >= firstLine_) {
            int row = static_cast<int>(lineIndex - firstLine_);
            int y = model_.Multiline() ? area.top + row * lh : area.top + (area.Height() - lh) / 2;
            if (y >= area.bottom) break;
            std::string line = Utf16ToUtf8(DisplayLine(lineStart, lineEnd));
            int x = area.left + XOfPos(lineStart);
            text_.Draw(frame, textClip, x, y, line, font_, textColour);
            size_t s = std::max(model_.SelStart(), lineStart);
            size_t e = std::min(model_.SelEnd(), lineEnd);
            if (focused && s < e) {
                Rect sel{area.left + XOfPos(s), y, area.left + XOfPos(e), y + lh};
                sel = sel.Intersect(textClip);
                FillRect(frame, sel, kSelectionBack);
                text_.Draw(frame, sel, x, y, line, font_, kSelectionText);
            }
            if (focused && model_.Caret() >= lineStart && model_.Caret() <= lineEnd) {
                int cx = area.left + XOfPos(model_.Caret());
                if (!preedit_.empty()) {
                    int w = text_.Width(preedit_, font_);
                    FillRect(frame, Rect{cx, y, cx + w, y + lh}.Intersect(textClip), FromColorRef(colours.backColour));
                    text_.Draw(frame, textClip, cx, y, preedit_, font_, textColour);
                    FillRect(frame, Rect{cx, y + lh - 1, cx + w, y + lh}.Intersect(textClip), textColour);
                    cx += w;
                }
                if (caretOn_) FillRect(frame, Rect{cx, y, cx + 1, y + lh}.Intersect(clip), textColour);
            }
        }
        if (lineEnd >= t.size()) break;
        lineStart = lineEnd + (t[lineEnd] == u'\r' && lineEnd + 1 < t.size() ? 2 : 1);
        ++lineIndex;
    }
}

}  // namespace kestry::platform
