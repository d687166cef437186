#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <string>

#include "device/thread_basic.h"
#include "ui/window/mdialog.h"
#include "upgrade/burn_tool.h"

namespace kestry::ui {
class MText;
class MProgress;
}  // namespace kestry::ui

namespace kestry::app {

// The firmware burn window: a status text and a progress bar fed from the
// burn tool's output, which its own worker follows. It has no buttons and
// ends by itself when the tool has ended.
class UpgradeDlg : public ui::MDialog, public device::CThreadBasic, private upgrade::IBurnView {
public:
    static constexpr uint32_t kStatusTextId = 100;
    static constexpr uint32_t kProgressId = 101;
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 100;
    // The worker's hand-over to the UI thread (posted to the dialog).
    static constexpr uint32_t kMsgStatus = platform::WM_USER + 0x310;
    static constexpr uint32_t kMsgProgress = platform::WM_USER + 0x311;
    static constexpr uint32_t kMsgShowProgress = platform::WM_USER + 0x312;

    UpgradeDlg(platform::IClock& clock, upgrade::BurnToolContext context);
    ~UpgradeDlg() override;

    // Creates the window ("UpgradeDlg", 600 x 100, centred, owned by `owner`)
    // and runs it modally until the burn tool has ended. Returns the modal result.
    uint32_t Run(platform::Hwnd owner, const std::string& commandLine);
    // Only creates and centres it (its worker starts the tool); Run() is this
    // and the modal loop. False when the window cannot be made.
    bool Open(platform::Hwnd owner, const std::string& commandLine);
    // How the burn ended (after Run).
    const upgrade::BurnReport& Report() const { return report_; }

    // What the dialog shows, or showed last (UI thread).
    const std::string& StatusText() const { return shownStatus_; }
    int Progress() const { return shownProgress_; }
    bool ProgressVisible() const { return progressShown_; }

    // ---- MDialog ----
    int OnInitDialog() override;
    void InitUI(const platform::Rect& client) override;
    platform::LResult OnMessage(uint32_t id, uint32_t code, platform::WParam wParam, platform::LParam lParam) override;
    platform::LResult OnWindowMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam) override;
    void OnDestroyMessage(platform::Hwnd hwnd) override;

protected:
    void ThreadBody() override;

private:
    // IBurnView, on the worker: kept and posted to the UI thread.
    void SetStatusText(const std::string& text) override;
    void SetProgress(int percent) override;

    upgrade::BurnToolContext context_;
    std::string commandLine_;
    std::mutex tasksMutex_;
    std::deque<int> tasks_;
    ui::MText* status_ = nullptr;
    ui::MProgress* progress_ = nullptr;
    std::mutex handOverMutex_;
    std::string pendingStatus_;
    std::atomic<int> pendingProgress_{0};
    upgrade::BurnReport report_;
    std::string shownStatus_;
    int shownProgress_ = 0;
    bool progressShown_ = false;
};

}  // namespace kestry::app
