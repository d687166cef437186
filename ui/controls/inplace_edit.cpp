/*
 * InplaceEdit owns a Window, a superclass of "Edit" made as a child of the field's dialog on the
 * first Open and then reused while hidden. Its procedure sends focus loss, Enter, reflected change
 * notices and colour requests to the owner's style and hooks, and reports its destruction through
 * OnWindowGone. Open and Close show and hide the window. OpenFieldEdit and CloseFieldEdit bind it
 * to a field's title and to codes 30 and 29, and SaturatingAtoi converts digit text without
 * overflow.
 */
#include "ui/controls/inplace_edit.h"

#include <cctype>
#include <climits>

#include "platform/core/utf16.h"
#include "ui/controls/mcontrol.h"
#include "ui/controls/mcontrol_font.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/manager.h"
#include "ui/window/mwindow.h"

namespace kestry::ui {

using namespace platform;

// The edit window itself: a super-class of "Edit" whose procedure adds the
// field's colours, the focus-loss notice, the change relay and the
// character filter, and passes everything else to the edit underneath.
class InplaceEdit::Window : public MWindow {
public:
    Window(InplaceEdit& owner, std::string className) : m_owner(owner), m_className(std::move(className)) {}

    const char* GetWindowClassName() const override { return m_className.c_str(); }
    const char* GetSuperClassName() const override { return "Edit"; }
    platform::WindowKind GetWindowKind() const override { return platform::WindowKind::Child; }

    LResult OnWindowMessage(uint32_t message, WParam wParam, LParam lParam) override
    {
        const InplaceEditStyle& style = m_owner.m_style;
        switch (message) {
            case WM_KILLFOCUS: {
                // The edit's own focus handling runs first; code 29 then goes out before the
                // onKillFocus hook.
                const LResult r = CallPrevProc(message, wParam, lParam);
                if (style.notifyOnKillFocus) m_owner.m_field.SendMessageW(29, 0, 0);
                if (m_owner.m_hooks.onKillFocus) m_owner.m_hooks.onKillFocus();
                return r;
            }
            case WM_CHAR:
                // With charInput off, every character is swallowed, Enter included.
                if (!style.charInput) return 0;
                // Enter is taken only in a single-line edit that has the hook; otherwise it
                // reaches the edit, which in multiline mode handles it itself.
                if (wParam == '\r' && !(style.style & ES_MULTILINE) && m_owner.m_hooks.onEnter) {
                    m_owner.m_hooks.onEnter();
                    return 0;
                }
                break;
            case WM_COMMAND + kReflectOffset:
                // The high word of wParam carries the notification code. Every reflected command
                // returns 0 without reaching the edit; only EN_CHANGE with a hook reads the text.
                if (static_cast<uint32_t>(HiWord(static_cast<uintptr_t>(wParam))) == EN_CHANGE &&
                    m_owner.m_hooks.onChange) {
                    std::string text;
                    GetWindowTextW(text);
                    m_owner.m_hooks.onChange(text);
                }
                return 0;
            case WM_CTLCOLOREDIT + kReflectOffset:
            case WM_CTLCOLORSTATIC + kReflectOffset: {
                // A negative background (such as -1) or a null colours pointer returns 0, leaving
                // the edit's own colours.
                if (style.backColour < 0 || wParam == 0) return 0;
                auto* colours = reinterpret_cast<EditColours*>(wParam);
                colours->textColour = style.textColour;
                colours->backColour = static_cast<uint32_t>(style.backColour);
                return 1;
            }
            case WM_PRINT: {
                PaintManager* pm = m_owner.m_field.GetManager();
                // On a layered dialog, WM_PRINT is answered with 0 and never reaches the edit.
                if (pm && pm->IsLayered()) return 0;
                break;
            }
            default:
                break;
        }
        return CallPrevProc(message, wParam, lParam);
    }

    // After destruction, Exists turns false through IsLive, so the next Open makes a new window.
    void OnDestroyMessage(Hwnd) override { m_owner.OnWindowGone(); }

private:
    InplaceEdit& m_owner;
    std::string m_className;
};

InplaceEdit::InplaceEdit(MControl& field, InplaceEditHooks hooks) : m_field(field), m_hooks(std::move(hooks))
{
}

InplaceEdit::~InplaceEdit()
{
    // No hook may run for a field that is going away.
    m_hooks = {};
    // The hooks are cleared before this, so if resetting destroys the window, OnWindowGone finds
    // no onDestroyed hook.
    m_window.reset();
}

void InplaceEdit::OnWindowGone()
{
    m_field.UpdateControl(true);
    if (m_hooks.onDestroyed) m_hooks.onDestroyed();
}

bool InplaceEdit::Exists() const
{
    return m_window && m_window->IsLive();
}

bool InplaceEdit::IsOpen() const
{
    return Exists() && m_window->IsWindowVisible();
}

Hwnd InplaceEdit::GetHwnd() const
{
    return Exists() ? m_window->GetSafeHwnd() : kNoWindow;
}

bool InplaceEdit::HasFocus() const
{
    IWindowSystem* ws = Manager::GetWindowSystem();
    return ws && Exists() && ws->GetFocus() == m_window->GetSafeHwnd();
}

std::string InplaceEdit::GetText() const
{
    std::string text;
    if (Exists()) m_window->GetWindowTextW(text);
    return text;
}

void InplaceEdit::SetText(const std::string& text)
{
    if (Exists()) m_window->SetWindowTextW(text);
}

void InplaceEdit::Move(const Rect& rect)
{
    if (Exists()) m_window->MoveWindow(rect, true);
}

void InplaceEdit::Destroy()
{
    if (Exists()) m_window->DestroyWindow();
    m_window.reset();
}

bool InplaceEdit::Open(const Rect& rect, const std::string& text, bool selectAll)
{
    PaintManager* pm = m_field.GetManager();
    IWindowSystem* ws = Manager::GetWindowSystem();
    if (!pm || !ws) return false;
    const Hwnd dialog = pm->GetPaintWnd();
    if (dialog == kNoWindow || !ws->IsWindow(dialog)) return false;

    // A new window is made when none exists or when the old one belongs to a different dialog;
    // otherwise the existing one is just moved.
    if (!Exists() || m_window->GetParentHwnd() != dialog) {
        m_window = std::make_unique<Window>(*this, m_style.className);
        // The field's control id becomes the window id.
        const Hwnd h = m_window->Create(dialog, "", WS_CHILD | m_style.style, 0, rect, m_field.GetControlID());
        if (h == kNoWindow) {
            m_window.reset();
            return false;
        }
    } else {
        m_window->MoveWindow(rect, true);
    }

    const Hwnd h = m_window->GetSafeHwnd();
    if (IEmbeddedEdit* edit = ws->Edit(h)) {
        const FontSpec& f = m_style.font;
        edit->SetFont(f.family, f.pixelSize, (f.style & 1) != 0, (f.style & 2) != 0);
        edit->SetLimit(m_style.limit);
        edit->SetPasswordChar(m_style.passwordChar);
        edit->SetReadOnly(m_style.readOnly);
        edit->SetMargins(0, 0);
    }
    m_window->EnableWindow(m_field.IsEnabled());
    // A nonzero limit cuts the text to that many UTF-16 units before it is set.
    m_window->SetWindowTextW(m_style.limit ? TruncateUtf16(text, m_style.limit) : text);
    if (IEmbeddedEdit* edit = ws->Edit(h)) {
        edit->SetModify(false);
        if (selectAll)
            edit->SetSel(0, -1);
        else {
            // The caret position counts UTF-16 units of the window's actual text, which may be
            // shorter than `text` after truncation.
            const int end = static_cast<int>(Utf16Length(m_window->IsLive() ? GetText() : text));
            edit->SetSel(end, end);
        }
    }
    // The window is shown without activation, and the focus is then given explicitly.
    m_window->ShowWindow(SW_SHOWNOACTIVATE);
    m_window->SetFocus();
    return true;
}

bool InplaceEdit::Close(std::string* text)
{
    // On a missing or hidden window, *text is left untouched.
    if (!IsOpen()) return false;
    if (text) *text = GetText();
    m_window->ShowWindow(SW_HIDE);
    return true;
}

int SaturatingAtoi(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // Only one sign is accepted; "--5" stops at the second sign and gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at INT_MAX + 1 keeps long digit strings from overflowing and lets "-2147483648"
        // reach INT_MIN exactly, while "99999999999" gives INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

bool OpenFieldEdit(InplaceEdit& edit, MControlFont& field, const platform::Rect& textRect, bool& keyFocused)
{
    // If Open fails, keyFocused stays unchanged and no code 30 is sent.
    if (!edit.Open(textRect, field.GetTitle())) return false;
    keyFocused = true;
    field.SendMessageW(30, 0, 0);
    return true;
}

void CloseFieldEdit(InplaceEdit& edit, MControlFont& field, bool& keyFocused)
{
    // keyFocused is cleared even when the edit is not open, and in that case no code 29 is sent.
    keyFocused = false;
    if (!edit.IsOpen()) return;
    const std::string text = edit.GetText();
    // The title is replaced and repainted only when the text differs; code 29 follows in either
    // case.
    if (text != field.GetTitle()) {
        field.SetControlTitle(text);
        field.UpdateControl(true);
    }
    edit.Close();
    field.SendMessageW(29, 0, 0);
}

}  // namespace kestry::ui
