#pragma once

#include "ui/window/mdialog.h"

namespace kestry::app {

inline constexpr char kWaitDlgTitle[] = "WaitDlg";

// A small borderless window with a loading animation that keeps the user
// waiting while the device worker does a long task.
class WaitDlg : public ui::MDialog {
public:
    static constexpr int kSize = 102;

    int OnInitDialog() override;
    void InitUI(const ui::Rect& client) override;
    ui::LResult OnMessage(uint32_t, uint32_t, ui::WParam, ui::LParam) override { return 0; }

    // Creates the window centred on the owner's window rectangle. False when
    // it cannot be made.
    bool CreateCentredOn(ui::Hwnd owner);
};

}  // namespace kestry::app
