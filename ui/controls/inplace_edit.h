#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/geometry.h"
#include "platform/gfx/text_renderer.h"
#include "platform/window/window_types.h"

namespace kestry::ui {

class MControl;
class MControlFont;

// The window classes of the in-place editors (each extends "Edit").
inline constexpr const char* kValueEditWnd = "ValueEditWnd";
inline constexpr const char* kValueEditWnd2 = "ValueEditWnd2";
inline constexpr const char* kEditWindow = "EditWindow";
inline constexpr const char* kNumberEditWnd = "CNumberEditWnd";
inline constexpr const char* kNumberEditWnd2 = "CNumberEditWnd2";

// How an in-place edit window looks and behaves. Everything but the class
// name is applied again at every opening; the class is fixed once the
// window exists.
struct InplaceEditStyle {
    std::string className = kEditWindow;
    // ES_* styles (ES_AUTOHSCROLL, ES_CENTER, ES_NUMBER, ...); WS_CHILD is added.
    uint32_t style = 0x0080;  // ES_AUTOHSCROLL
    platform::FontSpec font;
    // Maximum length in UTF-16 units; 0 = the edit's default.
    size_t limit = 0;
    char32_t passwordChar = 0;  // 0 = plain text
    bool readOnly = false;
    uint32_t textColour = 0x050505;  // COLORREF (red in the low byte)
    // COLORREF of the background, or -1 to leave the edit's own colours.
    int64_t backColour = 0xFFFFFF;
    // When false, typed characters (WM_CHAR) are swallowed.
    bool charInput = true;
    // When set, the window's focus loss notifies the field's parent with
    // (field id, 29, 0, 0).
    bool notifyOnKillFocus = true;
};

// What the field wants to hear from its edit window. All optional; all on
// the UI thread.
struct InplaceEditHooks {
    // The user changed the text (reflected EN_CHANGE); the window's text.
    std::function<void(const std::string& text)> onChange;
    // The window lost the keyboard focus (after the code 29 notification).
    std::function<void()> onKillFocus;
    // The window is gone (destroyed with the dialog); it is made again at
    // the next opening.
    std::function<void()> onDestroyed;
    // Enter was pressed in a single-line window (the key is taken; without
    // this hook a single-line edit ignores it).
    std::function<void()> onEnter = nullptr;
};

// A real edit window that a windowless control (the "field") places over
// itself while it is being edited. The window is a child of the field's
// dialog window (rectangles are in dialog client coordinates, layered
// dialogs included), made on the first opening and kept, hidden, afterwards;
// it dies with the dialog window or with this object. UI thread only.
//
//   InplaceEdit edit(field, hooks);
//   edit.Style().className = kEditWindow; edit.Style().limit = 120; ...
//   edit.Open(textRect, text);          // shown, caret at the end, focused
//   std::string t; edit.Close(&t);      // hidden; t = the window's text
class InplaceEdit {
public:
    explicit InplaceEdit(MControl& field, InplaceEditHooks hooks = {});
    ~InplaceEdit();
    InplaceEdit(const InplaceEdit&) = delete;
    InplaceEdit& operator=(const InplaceEdit&) = delete;

    InplaceEditStyle& Style() { return m_style; }
    const InplaceEditStyle& Style() const { return m_style; }
    void SetHooks(InplaceEditHooks hooks) { m_hooks = std::move(hooks); }

    // Opens the window over `rect` (dialog client coordinates) with `text`:
    // made on first use, else moved; the style applied (font, limit,
    // password, read-only, enabled state, zero margins, not modified), the
    // text set (truncated to the limit), shown, the caret after the last
    // character (or all selected), and the keyboard focus given to it.
    // False when the field has no manager or dialog window, or the window
    // cannot be made.
    bool Open(const platform::Rect& rect, const std::string& text, bool selectAll = false);
    // Hides a visible window; `text` (when given) receives its text. False,
    // and nothing done, when the window does not exist or is hidden.
    bool Close(std::string* text = nullptr);
    // The window exists and is visible.
    bool IsOpen() const;
    // The window exists (visible or not).
    bool Exists() const;
    // The window's text; empty when there is no window.
    std::string GetText() const;
    // Sets the window's text (sends no change notification).
    void SetText(const std::string& text);
    // Moves an existing window (dialog client coordinates).
    void Move(const platform::Rect& rect);
    // Whether the edit window has the keyboard focus.
    bool HasFocus() const;
    platform::Hwnd GetHwnd() const;
    // Destroys the window now (it is made again at the next opening).
    void Destroy();

private:
    class Window;
    void OnWindowGone();

    MControl& m_field;
    InplaceEditHooks m_hooks;
    InplaceEditStyle m_style;
    std::unique_ptr<Window> m_window;
};

// Decimal text to int, saturating at the int range; leading blanks and a
// sign are accepted, conversion stops at the first non-digit; no digits
// gives 0 (as the classic wide-to-int conversion does, without overflow).
int SaturatingAtoi(const std::string& text);

// How a text field uses its edit. Opening shows the edit over textRect with the
// field's title, marks the keys as the edit's and reports code 30. Closing
// takes a changed text as the field's new title, hides the edit and reports 29.
bool OpenFieldEdit(InplaceEdit& edit, MControlFont& field, const platform::Rect& textRect, bool& keyFocused);
void CloseFieldEdit(InplaceEdit& edit, MControlFont& field, bool& keyFocused);

}  // namespace kestry::ui
