#pragma once

#include <string>

#include "ui/window/mdialog.h"

namespace kestry::app {

// Kinds of the program's message box.
enum MessageBoxKind : int {
    kMessageInfo = 0,      // one button (text 20); result 1
    kMessageQuestion = 4,  // confirm (text 23, result 1) and cancel (text 25, result 2)
};

// Results of ShowMessageBox.
inline constexpr int kMessageConfirmed = 1;
inline constexpr int kMessageCancelled = 2;  // also when the box was closed from outside

// The window title every message box has; transient-window closing finds boxes by it.
inline constexpr char kMessageBoxTitle[] = "MessageBox";

// The program's own message box: a title, a message of one or more lines and
// one or two buttons on the prompt skin.
class CUIMessageBox : public ui::MDialog {
public:
    CUIMessageBox(std::string message, std::string title, int kind);

    int OnInitDialog() override;
    void InitUI(const ui::Rect& client) override;
    ui::LResult OnMessage(uint32_t id, uint32_t code, ui::WParam wParam, ui::LParam lParam) override;
    ui::LResult OnDestroy() override { return 0; }

    static constexpr int kWidth = 430;
    static constexpr int kHeight = 230;

private:
    std::string message_;
    std::string title_;
    int kind_;
};

// Creates, runs and deletes a message box owned by `owner`. Returns 1 for the
// first button, 2 for the second or when the box was closed from outside.
int ShowMessageBox(ui::Hwnd owner, const std::string& message, const std::string& title, int kind);

}  // namespace kestry::app
