/*
 * Implements the program's modal message box. ShowMessageBox builds a CUIMessageBox on its own
 * stack with the prompt skin, creates and centres it, and runs it modally. It then maps the modal
 * result to confirmed or cancelled. The box draws a title, a multi-line message and, depending on
 * its kind, one or two styled buttons. The first button ends the dialog with OK and the second
 * with cancel.
 */
#include "app/dialogs/message_box.h"

#include "platform/gfx/text_renderer.h"
#include "resources/language.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/mtext.h"

namespace kestry::app {

using namespace platform;

namespace {

enum : uint32_t { kIdTitle = 31, kIdMessage = 32, kIdFirst = 33, kIdSecond = 34 };
constexpr Color kWhite{0xFFFFFFFF};
constexpr int kFontSize = 16;

// Gives a created button the shared button image, white text in the box's font size and a frame
// size of 8. A null control, or one that is not a button, is ignored.
void StyleButton(ui::MControl* control)
{
    auto* button = dynamic_cast<ui::MButton*>(control);
    if (!button) return;
    button->SetImage("img_button.png", 4);
    button->SetFont(button->GetFontName(), kFontSize, kFontRegular);
    button->SetTextColor(kWhite);
    button->SetFrameSize(8);
}

}  // namespace

CUIMessageBox::CUIMessageBox(std::string message, std::string title, int kind)
    : message_(std::move(message)), title_(std::move(title)), kind_(kind)
{
}

int CUIMessageBox::OnInitDialog()
{
    MDialog::OnInitDialog();
    // Keeps the box above other windows without moving or resizing it.
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return 1;
}

void CUIMessageBox::InitUI(const ui::Rect& client)
{
    SetLayeredWindow(true);
    const int w = client.Width(), h = client.Height(), m = w / 2;
    if (auto* title = dynamic_cast<ui::MText*>(CreateArea("MText", kIdTitle, Rect{20, 15, w - 20, 45}, title_))) {
        title->SetFont(title->GetFontName(), kFontSize, kFontRegular);
        title->SetTextColor(kWhite);
        title->SetAlignment(1, 4);
    }
    if (auto* text =
            dynamic_cast<ui::MText*>(CreateArea("MText", kIdMessage, Rect{20, 50, w - 20, h - 50}, message_))) {
        text->SetFont(text->GetFontName(), kFontSize, kFontRegular);
        text->SetTextColor(kWhite);
        text->SetAlignment(1, 4);
        text->EnableMultiLine(true);
    }
    // Info gets one button spanning 60 px in from each side. Question gets two 100 px buttons, 20
    // px either side of the centre; with the width of 430, m is 215, so they cover 95–195 and
    // 235–335. Any other kind gets no button.
    if (kind_ == kMessageInfo) {
        StyleButton(
            CreateControl("MButton", kIdFirst, Rect{60, h - 50, w - 60, h - 14}, resources::LanguageString(20)));
    } else if (kind_ == kMessageQuestion) {
        StyleButton(
            CreateControl("MButton", kIdFirst, Rect{m - 120, h - 50, m - 20, h - 14}, resources::LanguageString(23)));
        StyleButton(
            CreateControl("MButton", kIdSecond, Rect{m + 20, h - 50, m + 120, h - 14}, resources::LanguageString(25)));
    }
}

ui::LResult CUIMessageBox::OnMessage(uint32_t id, uint32_t code, ui::WParam, ui::LParam)
{
    // Only clicks count, and a click on anything other than the two buttons is left unhandled.
    if (code != ui::kNotifyClick) return 0;
    if (id == kIdFirst) {
        DoOK();
        return 1;
    }
    if (id == kIdSecond) {
        DoCancel();
        return 1;
    }
    return 0;
}

int ShowMessageBox(ui::Hwnd owner, const std::string& message, const std::string& title, int kind)
{
    // The box lives in this stack frame and is gone when the function returns.
    CUIMessageBox box(message, title, kind);
    box.LoadBKImage("bk_prompt.png");
    box.SetBackMode(ui::BACK_MODE_NINE_GRID, 30);
    if (!box.Create(owner, kMessageBoxTitle, WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                    WS_EX_TOOLWINDOW, Rect{0, 0, CUIMessageBox::kWidth, CUIMessageBox::kHeight}))
        return kMessageCancelled;
    box.CenterWindow();
    const uint32_t result = box.ShowModal(SW_SHOWNORMAL);
    // Every result other than IDOK becomes kMessageCancelled, including a box closed from outside.
    return result == ui::IDOK ? kMessageConfirmed : kMessageCancelled;
}

}  // namespace kestry::app
