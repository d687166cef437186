/*
 * Runs the receiver-pairing dialog. It builds the title, step, hint and success controls and owns
 * a PairingWorker, which it starts on init and stops on close or destruction. The worker's
 * callbacks only post window messages, so every control change happens on the UI thread in
 * OnWindowMessage. Device arrivals and removals are passed on to the worker until closing begins.
 * Closing has two steps: BeginClose stops the worker and arms a one-second timer, and that timer's
 * expiry cancels the dialog. The closing_ flag blocks a second close and any late news.
 */
#include "app/dialogs/dongle_pair_dlg.h"

#include "platform/core/trace.h"
#include "platform/gfx/text_renderer.h"
#include "resources/language.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/mtext.h"
#include "ui/window/manager.h"

namespace kestry::app {

using namespace platform;

namespace {

// Window timers of the dialog (above the ids the paint manager hands out).
constexpr uint32_t kCloseTimer = 7001;
constexpr uint32_t kHintTimer = 7002;
// The worker's news, handed to the UI thread.
constexpr uint32_t kMsgPairingSucceeded = WM_USER + 0x180;
constexpr uint32_t kMsgReceiverGone = WM_USER + 0x181;
constexpr uint32_t kMsgReceiverBack = WM_USER + 0x182;

constexpr Color kWhite{0xFFFFFFFF};
constexpr Color kHintColour{0xFFFFB070};
// Language text ids of the three instruction lines, one for each step control from kIdPairStep1
// on.
constexpr int kStepTexts[] = {706, 707, 708};

// Creates an MText area on the dialog in white and vertically centred. It returns null when the
// created area is not an MText, and callers then skip their own styling.
ui::MText* Text(ui::MDialog& dlg, uint32_t id, const Rect& rect, const std::string& title, int size, uint32_t style)
{
    auto* text = dynamic_cast<ui::MText*>(dlg.CreateArea("MText", id, rect, title));
    if (text) {
        text->SetFont(text->GetFontName(), size, style);
        text->SetTextColor(kWhite);
        text->SetVAlignment(ui::kAlignVCenter);
    }
    return text;
}

}  // namespace

// The worker reports back through the private IPairingListener base, and the cast selects that
// base as the listener.
DonglePairDlg::DonglePairDlg(device::HidDeviceManager& manager, IClock& clock, std::function<bool()> waitForDevice,
                             bool workerThread)
    : worker_(std::make_unique<device::PairingWorker>(manager, static_cast<IPairingListener&>(*this), clock)),
      workerThread_(workerThread)
{
    worker_->SetWaitForDevice(std::move(waitForDevice));
}

DonglePairDlg::~DonglePairDlg()
{
    // The worker reports to this object: it ends first.
    StopWorker();
    DestroyWindow();
}

bool DonglePairDlg::CreateCentredOn(ui::Hwnd owner)
{
    LoadBKImage("bk_prompt.png");
    SetBackMode(ui::BACK_MODE_NINE_GRID, 30);
    if (!Create(owner, kPairDlgTitle, WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW,
                Rect{0, 0, kWidth, kHeight}))
        return false;
    CenterWindow();
    return true;
}

int DonglePairDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    EnableWndDrag(false);
    // The start command is queued before any thread starts, so it is the worker's first task.
    // Without a worker thread it waits for whoever drives the worker's turns.
    worker_->QueueTask(device::kPairingStart);
    if (workerThread_) worker_->StartWorker();
    // This timer fires once: its handler kills it on the first tick, so the hint can appear only
    // once, kHintAfterMs (60000 ms) after the dialog opens.
    SetTimer(kHintTimer, kHintAfterMs);
    return 1;
}

void DonglePairDlg::InitUI(const ui::Rect& client)
{
    SetLayeredWindow(true);
    const int w = client.Width(), h = client.Height();
    if (ui::MText* title =
            Text(*this, kIdPairTitle, Rect{50, 15, w - 50, 45}, resources::LanguageString(702), 16, kFontRegular))
        title->SetAlignment(ui::kAlignCenter);
    if (auto* close = dynamic_cast<ui::CImageButton*>(
            CreateControl("CImageButton", kIdPairClose, Rect{w - 42, 12, w - 12, 42}))) {
        close->SetImage("sysbtn_close.png", 4);
        close->SetTooltip(resources::LanguageString(5));
    }
    // The three step lines start at 60 and are 34 px apart, giving the bands 60–92, 94–126 and
    // 128–160. This leaves the hint band from 166 free.
    for (int i = 0; i < 3; ++i) {
        const int top = 60 + i * 34;
        // A longer translation wraps inside its line's band.
        if (ui::MText* step = Text(*this, kIdPairStep1 + static_cast<uint32_t>(i), Rect{32, top, w - 32, top + 32},
                                   resources::LanguageString(kStepTexts[i]), 14, kFontRegular))
            step->EnableMultiLine(true);
    }
    // The hint starts empty, so HintShown reports false until some text is set.
    hint_ = Text(*this, kIdPairHint, Rect{32, 166, w - 32, 220}, "", 14, kFontRegular);
    if (hint_) {
        hint_->SetTextColor(kHintColour);
        hint_->EnableMultiLine(true);
    }
    std::string successText = resources::LanguageString(kPairSuccessTextId);
    // When text 982 comes back empty, the built-in text is used instead.
    if (successText.empty()) successText = kPairSuccessText;
    // The button's visibility is what SuccessShown reports and what the pairing-succeeded message
    // turns on.
    success_ = dynamic_cast<ui::MButton*>(CreateControl(
        "MButton", kIdPairSuccess, Rect{w / 2 - 70, h - 56, w / 2 + 70, h - 20}, successText, false));
    if (success_) {
        success_->SetImage("img_button.png", 4);
        success_->SetFont(success_->GetFontName(), 16, kFontRegular);
        success_->SetTextColor(kWhite);
    }
}

ui::LResult DonglePairDlg::OnMessage(uint32_t id, uint32_t code, ui::WParam, ui::LParam)
{
    // Only clicks on the close button or the success button close the dialog. Anything else is
    // left unhandled and returns 0.
    if (code != ui::kNotifyClick || (id != kIdPairClose && id != kIdPairSuccess)) return 0;
    BeginClose();
    return 1;
}

void DonglePairDlg::BeginClose()
{
    // A repeated click, or a click during the closing second, does nothing more.
    if (closing_) return;
    closing_ = true;
    StopWorker();
    // The receiver gets a second before the dialog goes and the main window looks again.
    SetTimer(kCloseTimer, kClosingMs);
}

ui::LResult DonglePairDlg::OnWindowMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam)
{
    switch (message) {
        case kMsgPairingSucceeded:
            // The button is shown only once. A duplicate success message, or one that arrives
            // after closing began, changes nothing here but still clears the hint.
            if (success_ && !closing_ && !success_->IsVisible()) {
                TraceF("km: pairing succeeded");
                success_->SetVisible(true);
            }
            if (hint_) hint_->SetTitle("");
            return 0;
        case kMsgReceiverGone:
            // The unplugged note is not shown once success is visible or closing has begun.
            if (hint_ && !closing_ && !SuccessShown())
                hint_->SetTitle(resources::LanguageString(kPairReceiverGoneText));
            return 0;
        case kMsgReceiverBack:
            // Only the unplugged note is cleared. If the one-minute hint has replaced it, that
            // hint stays.
            if (hint_ && hint_->GetTitle() == resources::LanguageString(kPairReceiverGoneText)) hint_->SetTitle("");
            return 0;
        case WM_TIMER:
            // The closing second is over. The timer is killed before DoCancel so that it cannot
            // fire again.
            if (wParam == kCloseTimer) {
                KillTimer(kCloseTimer);
                DoCancel();
                return 0;
            }
            if (wParam == kHintTimer) {
                KillTimer(kHintTimer);
                // The one-minute hint replaces any unplugged note, unless success is already
                // showing.
                if (hint_ && !SuccessShown()) hint_->SetTitle(resources::LanguageString(kPairHintText));
                return 0;
            }
            break;
        case WM_DESTROY:
            // The worker posts to this window, so it is stopped before the window goes. StopWorker
            // is also called from BeginClose and from the destructor.
            StopWorker();
            break;
        default:
            break;
    }
    return MDialog::OnWindowMessage(message, wParam, lParam);
}

void DonglePairDlg::OnDeviceArrival(const std::string& interfacePath)
{
    // Once closing has begun, device changes no longer reach the worker, which has already been
    // stopped.
    if (!closing_) worker_->OnDeviceArrival(interfacePath);
}

void DonglePairDlg::OnDeviceRemoval(const std::string& interfacePath)
{
    if (!closing_) worker_->OnDeviceRemoval(interfacePath);
}

void DonglePairDlg::StopWorker()
{
    if (worker_) worker_->Stop();
}

bool DonglePairDlg::SuccessShown() const
{
    return success_ && success_->IsVisible();
}

bool DonglePairDlg::HintShown() const
{
    return hint_ && !hint_->GetTitle().empty();
}

// Called on the worker thread. Posting hands the news to OnWindowMessage on the UI thread rather
// than touching controls from here.
void DonglePairDlg::PairingSucceeded()
{
    PostMessageW(kMsgPairingSucceeded);
}

// Worker thread: the UI thread shows the unplugged note, unless success or closing already
// applies.
void DonglePairDlg::ReceiverGone()
{
    PostMessageW(kMsgReceiverGone);
}

// Worker thread: the UI thread clears the unplugged note if it is still shown.
void DonglePairDlg::ReceiverBack()
{
    PostMessageW(kMsgReceiverBack);
}

}  // namespace kestry::app
