#pragma once

#include <string>

#include "ui/controls/medit.h"

namespace kestry::app {

// The keys page's key field: a text field whose edit window only shows the
// captured key. Opening it (code 30) and closing it (code 29) work as for any
// text field, but its edit window is read-only and takes no characters, so
// the keys pressed while it is open change nothing but the captured key. The
// edit window losing the focus because another program took it reports code
// 29 with the field still open.
class KeyCaptureField : public ui::MEdit {
public:
    using ui::MEdit::MEdit;

    const char* GetClassNameW() const override { return "MEdit"; }
    int SetControlFocus(bool focus) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;

    // Whether the field's edit window is open (capturing).
    bool IsOpen() { return GetInplaceEdit().IsOpen(); }
    // Shows the text in the field and in its open edit window.
    void ShowText(const std::string& text);

private:
    void Open();
};

}  // namespace kestry::app
