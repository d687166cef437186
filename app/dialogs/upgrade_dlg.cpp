/*
 * Runs the firmware burn window. OnInitDialog queues the single burn task and starts the inherited
 * worker, whose ThreadBody runs the burn tool with the dialog itself as the tool's view. The
 * worker never touches controls: SetStatusText and SetProgress store the value in a pending field
 * and post a message, and OnWindowMessage copies it into the shown field and the control on the UI
 * thread. When the tool returns, the worker stores the report and ends the modal loop with DoOK,
 * and Run then calls Stop to join the worker.
 */
#include "app/dialogs/upgrade_dlg.h"

#include "ui/controls/mprogress.h"
#include "ui/controls/mtext.h"
#include "ui/window/manager.h"

namespace kestry::app {

using platform::Rect;

namespace {

// The one task of the dialog's worker: run the burn tool.
constexpr int kTaskBurn = 2;
constexpr uint32_t kWorkerPeriodMs = 30;

}  // namespace

UpgradeDlg::UpgradeDlg(platform::IClock& clock, upgrade::BurnToolContext context)
    : CThreadBasic(clock), context_(std::move(context))
{
}

UpgradeDlg::~UpgradeDlg()
{
    // Also reached when the dialog goes without Run, so the worker is stopped before the members
    // ThreadBody uses are destroyed.
    Stop();
}

bool UpgradeDlg::Open(platform::Hwnd owner, const std::string& commandLine)
{
    commandLine_ = commandLine;
    const uint32_t style =
        platform::WS_POPUP | platform::WS_VISIBLE | platform::WS_CLIPSIBLINGS | platform::WS_CLIPCHILDREN;
    if (!Create(owner, "UpgradeDlg", style, 0, Rect{0, 0, kWidth, kHeight})) {
        // A window that was never made still leaves a report, so Report() says the tool did not
        // start even after a failed Open.
        report_.outcome = upgrade::BurnOutcome::NotStarted;
        return false;
    }
    CenterWindow();
    return true;
}

uint32_t UpgradeDlg::Run(platform::Hwnd owner, const std::string& commandLine)
{
    // No window means no modal loop and a result of 0.
    if (!Open(owner, commandLine)) return 0;
    uint32_t result = ShowModal(platform::SW_SHOW);
    Stop();  // the worker has ended with DoOK; this joins it
    return result;
}

int UpgradeDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    {
        std::lock_guard lock(tasksMutex_);
        // Queued before the worker starts so that its first pass finds the task.
        tasks_.push_back(kTaskBurn);
    }
    // The guard keeps a second start off a worker that already runs.
    if (!IsRunning()) Start(kWorkerPeriodMs, false);
    return 1;
}

void UpgradeDlg::InitUI(const Rect& client)
{
    m_pm.SetBackColor(platform::ColorRef{0x00332E2B}, platform::ColorRef{0x00554D48});
    const int w = client.Width(), h = client.Height();
    status_ = static_cast<ui::MText*>(CreateControl("MText", kStatusTextId, Rect{30, 20, w - 30, 80}));
    if (status_) {
        status_->SetFont(ui::Manager::GetFontName(), 16, 0);
        status_->SetAlignment(ui::kAlignCenter, ui::kAlignVCenter);
        status_->EnableMultiLine(true);
        status_->SetTextColor(platform::Color{0xFFFFFFFF});
    }
    progress_ = static_cast<ui::MProgress*>(
        CreateControl("MProgress", kProgressId, Rect{30, h - 80, w - 30, h - 20}, std::string(), false));
}

platform::LResult UpgradeDlg::OnMessage(uint32_t, uint32_t code, platform::WParam, platform::LParam)
{
    // Clicks are reported as handled and everything else is not; the window has no buttons to act
    // on.
    return code == ui::kNotifyClick ? 1 : 0;
}

platform::LResult UpgradeDlg::OnWindowMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam)
{
    switch (message) {
        case kMsgStatus: {
            // Pairs with the lock in SetStatusText, so the string is never copied while the worker
            // writes it.
            std::lock_guard lock(handOverMutex_);
            shownStatus_ = pendingStatus_;
            if (status_) status_->SetTitle(shownStatus_);
            return 1;
        }
        case kMsgProgress:
            // pendingProgress_ is atomic, so this copy needs no lock.
            shownProgress_ = pendingProgress_;
            if (progress_) progress_->SetProgress(shownProgress_);
            return 1;
        case kMsgShowProgress:
            progressShown_ = true;
            if (progress_) progress_->SetVisible(true);
            return 1;
        default:
            return MDialog::OnWindowMessage(message, wParam, lParam);
    }
}

void UpgradeDlg::ThreadBody()
{
    int task = 0;
    {
        std::lock_guard lock(tasksMutex_);
        // After the one burn task has been taken, every later pass ends here.
        if (tasks_.empty()) return;
        task = tasks_.front();
        tasks_.pop_front();
    }
    // Posted once a task is taken, before the task is checked, so the bar shows even for an
    // unknown task.
    PostMessageW(kMsgShowProgress);
    if (task != kTaskBurn) return;
    report_ = upgrade::RunBurnTool(commandLine_, *this, context_);
    DoOK();
}

void UpgradeDlg::SetStatusText(const std::string& text)
{
    {
        std::lock_guard lock(handOverMutex_);
        pendingStatus_ = text;
    }
    PostMessageW(kMsgStatus);
}

void UpgradeDlg::SetProgress(int percent)
{
    pendingProgress_ = percent;
    PostMessageW(kMsgProgress);
}

void UpgradeDlg::OnDestroyMessage(platform::Hwnd hwnd)
{
    // The controls go with the window.
    status_ = nullptr;
    progress_ = nullptr;
    MDialog::OnDestroyMessage(hwnd);
}

}  // namespace kestry::app
