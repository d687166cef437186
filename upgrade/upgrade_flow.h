#pragma once

#include <deque>
#include <string>
#include <utility>

#include "upgrade/burn_tool.h"
#include "upgrade/repair_script.h"
#include "upgrade/upgrade_codes.h"
#include "upgrade/upgrade_state.h"

namespace kestry::upgrade {

// Message box kinds.
inline constexpr int kBoxInformation = 0;
inline constexpr int kBoxQuestion = 4;
// The message box's result for its first button.
inline constexpr int kBoxConfirmed = 1;

// What the result handling needs of the main window. UI thread.
class IUpgradeFlowHost {
public:
    virtual ~IUpgradeFlowHost() = default;
    // The program's message box, modal; returns 1 for the first button.
    virtual int ShowMessageBox(const std::string& message, const std::string& title, int kind) = 0;
    // Whether a message box of the program is open now.
    virtual bool IsMessageBoxOpen() = 0;
    // Runs the upgrade dialog modally with the burn tool's command line and
    // returns how the burn ended.
    virtual BurnReport RunUpgradeDialog(const std::string& commandLine) = 0;
    virtual std::string LanguageText(int id) = 0;
    // 0 cable, 1 receiver, -1 none.
    virtual int CurrentDeviceMode() = 0;
    virtual int CurrentDeviceType() = 0;
    virtual bool IsDevicePresent(int productId) = 0;
    virtual void QueueTask(int taskCode) = 0;
    virtual bool TaskListEmpty() = 0;
    // The device worker's upgrading flag: the device refresh pauses while it is set.
    virtual void SetUpgrading(bool upgrading) = 0;
};

struct UpgradeFlowConfig {
    bool checksEnabled = true;  // a download server address is set
    std::string programFolder;  // where FwFlash/ and DfuRepair.sh are
};

// The main window's side of the upgrade: the upgrade result message, the two
// firmware upgrade buttons and the burn of a package. It decides which
// question or message to show and shows it through the host; results that
// arrive while a message box or the burn is open wait until it is closed.
// UI thread only.
class UpgradeFlow {
public:
    UpgradeFlow(IUpgradeFlowHost& host, UpgradeState& state, RepairScript& repair, UpgradeFlowConfig config);

    // The upgrade result message (wParam kind, lParam result).
    void OnUpgradeResult(int kind, int result);
    // A click on the mouse (241) or receiver (245) firmware upgrade button;
    // false for another id.
    bool OnFirmwareButton(int controlId);
    // Handles the results kept while a message box was open; the window calls
    // it whenever one of its message boxes has closed.
    void HandlePending();

    bool AskFlag(int kind) const;
    size_t PendingResults() const { return pending_.size(); }

private:
    bool Busy();
    void Handle(int kind, int result);
    int Box(const std::string& message, int titleId, int kind);
    int Box(int messageId, int titleId, int kind) { return Box(Text(messageId), titleId, kind); }
    bool AskNewer(int kind, int titleId);
    void MouseFirmwareStep(bool afterAutomatic);
    void Burn(int kind);
    std::string Text(int id) { return host_.LanguageText(id); }

    IUpgradeFlowHost& host_;
    UpgradeState& state_;
    RepairScript& repair_;
    UpgradeFlowConfig config_;
    int askSoftware_ = 1;
    int askMouse_ = 1;
    int askReceiver_ = 1;
    int modal_ = 0;  // message boxes and burns of ours now open
    std::deque<std::pair<int, int>> pending_;
};

}  // namespace kestry::upgrade
