/*
 * Turns the worker's upgrade results and the two firmware button clicks into questions, notices,
 * queued worker tasks and the firmware burn. Every modal step runs inside a ModalScope on modal_.
 * A result that arrives while a box, the repair script or the burn dialog is open therefore sees
 * Busy() and waits in pending_ until HandlePending drains it. The three ask flags decide whether
 * an automatic finding may still ask.
 */
#include "upgrade/upgrade_flow.h"

#include "platform/core/paths.h"
#include "platform/core/trace.h"

namespace kestry::upgrade {
namespace {

int TitleOf(int kind)
{
    // Any kind other than the receiver gets the mouse firmware title.
    return kind == kKindReceiver ? kTextReceiverFirmware : kTextMouseFirmware;
}

// Keeps a counter raised for as long as a modal step of ours runs.
class ModalScope {
public:
    explicit ModalScope(int& counter) : counter_(counter) { ++counter_; }
    ~ModalScope() { --counter_; }

private:
    int& counter_;
};

}  // namespace

UpgradeFlow::UpgradeFlow(IUpgradeFlowHost& host, UpgradeState& state, RepairScript& repair, UpgradeFlowConfig config)
    : host_(host), state_(state), repair_(repair), config_(std::move(config))
{
}

bool UpgradeFlow::AskFlag(int kind) const
{
    // A kind other than software or mouse reads the receiver flag.
    return kind == kKindSoftware ? askSoftware_ : kind == kKindMouse ? askMouse_ : askReceiver_;
}

bool UpgradeFlow::Busy()
{
    return modal_ > 0 || host_.IsMessageBoxOpen();
}

void UpgradeFlow::OnUpgradeResult(int kind, int result)
{
    if (Busy()) {
        // An automatic finding may go: the next device query finds it again.
        // Answers to the user's own requests and finished downloads wait.
        if (result == kResultNewerAutomatic) {
            platform::TraceF("km: upgrade result (%d, %d) dropped while a box is open", kind, result);
            return;
        }
        // A result already waiting is not queued twice, so repeated requests give one answer.
        for (const auto& p : pending_)
            if (p == std::make_pair(kind, result)) return;
        pending_.emplace_back(kind, result);
        return;
    }
    Handle(kind, result);
    HandlePending();
}

void UpgradeFlow::HandlePending()
{
    while (!pending_.empty() && !Busy()) {
        auto [kind, result] = pending_.front();
        pending_.pop_front();
        Handle(kind, result);
    }
}

int UpgradeFlow::Box(const std::string& message, int titleId, int kind)
{
    ModalScope scope(modal_);
    return host_.ShowMessageBox(message, Text(titleId), kind);
}

bool UpgradeFlow::AskNewer(int kind, int titleId)
{
    std::string message = Text(kTextNewVersionFound) + ":v" + state_.Latest(kind) + ", " + Text(kTextUpdateNow);
    return Box(message, titleId, kBoxQuestion) == kBoxConfirmed;
}

void UpgradeFlow::Handle(int kind, int result)
{
    if (kind == kKindSoftware) {
        // Asked once per run: the flag is cleared before the box opens, and every later software
        // result, whatever its code, returns here.
        if (!askSoftware_) return;
        askSoftware_ = 0;
        if (AskNewer(kind, kTextSoftwareUpdate)) host_.QueueTask(kTaskDownloadSoftware);
        return;
    }
    if (kind != kKindMouse && kind != kKindReceiver) return;
    const int title = TitleOf(kind);
    const bool mouse = kind == kKindMouse;
    switch (result) {
        case kResultNotNewer:
            Box(kTextLatestVersion, title, kBoxInformation);
            break;
        case kResultVersionUnknown:
            Box(kTextVersionUnknown, title, kBoxInformation);
            break;
        case kResultNewerAutomatic:
        case kResultNewerRequested:
            if (mouse) {
                const bool automatic = result == kResultNewerAutomatic;
                // An automatic finding after the flag was cleared is dropped silently; a requested
                // check always asks.
                if (automatic && !askMouse_) return;
                // Declining a requested check leaves askMouse_ set, so automatic findings can
                // still ask later.
                if (AskNewer(kind, title))
                    MouseFirmwareStep(automatic);
                else if (automatic)
                    askMouse_ = 0;
            } else {
                // Not asked again in this run; the mouse check follows in every
                // case, so the chain of automatic checks goes on to the mouse.
                if (result == kResultNewerAutomatic && !askReceiver_) {
                    host_.QueueTask(kTaskCheckMouseAutomatic);
                    return;
                }
                // Cleared for a requested answer too, so later automatic receiver findings only
                // pass on to the mouse check.
                askReceiver_ = 0;
                host_.QueueTask(AskNewer(kind, title) ? kTaskDownloadReceiver : kTaskCheckMouseAutomatic);
            }
            break;
        case kResultDownloaded:
            Burn(kind);
            // After a receiver burn the automatic chain continues with the mouse check; a mouse
            // burn ends it.
            if (!mouse) host_.QueueTask(kTaskCheckMouseAutomatic);
            break;
        default:
            break;
    }
}

void UpgradeFlow::MouseFirmwareStep(bool afterAutomatic)
{
    // Mode 1 is the receiver. The mouse firmware needs the cable, so nothing is downloaded, and
    // askMouse_ stays set for a later automatic finding.
    if (host_.CurrentDeviceMode() == 1) {
        Box(kWiredConnectionNotice, kTextMouseFirmware, kBoxInformation);
        return;
    }
    if (afterAutomatic) askMouse_ = 0;
    host_.QueueTask(kTaskDownloadMouse);
}

void UpgradeFlow::Burn(int kind)
{
    const int productId = kind == kKindReceiver ? kReceiverProductId : kMouseProductId;
    const std::string package = state_.PackagePath(kind);
    // PackagePath is "" until a download has unpacked an image, and the file can have gone since.
    if (package.empty() || !platform::PathExists(package)) {
        Box(kTextPackageMissing, kTextFirmwareUpgrade, kBoxInformation);
        return;
    }
    std::string why;
    bool repaired;
    {
        ModalScope scope(modal_);
        // Results arriving while the repair script runs are queued like those that arrive during a
        // box.
        repaired = repair_.Run(&why);
    }
    if (!repaired) {
        Box(Text(kTextRepairFailed) + "\n" + why, kTextFirmwareUpgrade, kBoxInformation);
        return;
    }
    // Any answer but the first button, closing the box included, burns nothing.
    if (Box(kTextBurnNotice, kTextFirmwareUpgrade, kBoxInformation) != kBoxConfirmed) {
        platform::Trace("km: burn notice closed without confirmation; nothing burnt");
        return;
    }
    // The device refresh pauses from the type check through the burn dialog and resumes before any
    // message box is shown.
    host_.SetUpgrading(true);
    const int type = host_.CurrentDeviceType();
    int refusal = 0;
    BurnReport report;
    // Example: device types 100 and 103 are refused; 101 and 102 go on to look for the kind's
    // product id, 0x0102 for the receiver.
    if (type < kBurnDeviceTypeFirst || type > kBurnDeviceTypeLast) {
        refusal = kTextWrongDevice;
    } else if (!host_.IsDevicePresent(productId)) {
        refusal = kTextDeviceGone;
    } else if (auto command = FormatBurnCommandLine(kind, config_.programFolder, package)) {
        ModalScope scope(modal_);
        report = host_.RunUpgradeDialog(*command);
    } else {
        // A command line that cannot be formed is reported like a failed upgrade; the refusal
        // branch returns before the refresh below, so nothing is reread.
        report.outcome = BurnOutcome::NotStarted;
        refusal = kTextUpgradeFailed;
    }
    host_.SetUpgrading(false);
    if (refusal) {
        Box(refusal, kTextFirmwareUpgrade, kBoxInformation);
        return;
    }
    switch (report.outcome) {
        case BurnOutcome::Succeeded:
            // The burn window closes by itself a moment after its success line: say it once more.
            Box(kTextUpgradeFinished, kTextFirmwareUpgrade, kBoxInformation);
            break;
        case BurnOutcome::NoDevice:
            Box(kTextNoUpdateDevice, kTextFirmwareUpgrade, kBoxInformation);
            break;
        case BurnOutcome::NotStarted:
            Box(std::string(kBurnErrorPrefix) + " " + std::to_string(report.startError), kTextFirmwareUpgrade,
                kBoxInformation);
            break;
        case BurnOutcome::Failed:
            Box(kTextUpgradeFailed, kTextFirmwareUpgrade, kBoxInformation);
            break;
    }
    // The device restarts after a burn, often while the refresh is still held back: look at it
    // again, so that the window shows the firmware it runs now and the checks compare that.
    if (report.outcome != BurnOutcome::NotStarted) host_.QueueTask(kTaskRefreshAndRead);
}

bool UpgradeFlow::OnFirmwareButton(int controlId)
{
    if (controlId != kMouseUpgradeButton && controlId != kReceiverUpgradeButton) return false;
    if (!config_.checksEnabled) {
        Box(kTextChecksOff, kTextCheckForUpdates, kBoxInformation);
        return true;
    }
    const bool mouse = controlId == kMouseUpgradeButton;
    const int mode = host_.CurrentDeviceMode();
    // Mode -1, no device, passes both tests.
    if (mouse && mode == 1) {
        Box(kTextConnectCable, kTextMouseFirmware, kBoxInformation);
        return true;
    }
    if (!mouse && mode == 0) {
        Box(kTextUseReceiver, kTextReceiverFirmware, kBoxInformation);
        return true;
    }
    {
        // Prepares device access early; the burn runs it again and stops on a failure.
        ModalScope scope(modal_);
        std::string why;
        if (!repair_.Run(&why)) platform::Trace("km: repair script before the check: " + why);
    }
    // A click while other tasks are waiting queues no check, but the button still counts as
    // handled.
    if (host_.TaskListEmpty()) host_.QueueTask(mouse ? kTaskCheckMouseRequested : kTaskCheckReceiverRequested);
    HandlePending();
    return true;
}

}  // namespace kestry::upgrade
