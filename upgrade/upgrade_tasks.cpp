/*
 * Runs the upgrade's worker tasks. It fetches version files, compares them with the host's
 * versions and posts results to the window, and it downloads and unpacks firmware packages. Each
 * check or download first clears its slot in the shared UpgradeState, so a failed step leaves ""
 * for the UI thread. On success it writes the slot and then posts the result that makes the flow
 * read it.
 */
#include "upgrade/upgrade_tasks.h"

#include <unistd.h>

#include "device/abort_scope.h"
#include "platform/core/paths.h"
#include "platform/core/trace.h"
#include "upgrade/extract_zip.h"
#include "upgrade/version.h"

namespace kestry::upgrade {

UpgradeTasks::UpgradeTasks(IUpgradeTaskHost& host, UpgradeState& state, platform::INet& net, UpgradeTaskConfig config,
                           platform::IZipOpener& zip)
    : host_(host), state_(state), config_(std::move(config)), zip_(zip), downloader_(net)
{
    // The trailing "/" lets file names be appended directly, so "temp" plus a name becomes
    // "temp/name".
    if (!config_.tempFolder.empty() && config_.tempFolder.back() != '/') config_.tempFolder += '/';
    // Stopping the worker that runs a transfer stops the transfer.
    downloader_.SetAbortCheck(device::AbortRequested);
}

bool UpgradeTasks::Run(int taskCode)
{
    if (!IsUpgradeTask(taskCode)) return false;
    // Upgrade codes still return true, doing nothing, when the server root is empty or the
    // downloader is shutting down.
    if (!config_.server.Enabled() || downloader_.ShuttingDown()) return true;
    switch (taskCode) {
        case kTaskCheckSoftware:
            CheckSoftware();
            break;
        case kTaskCheckMouseRequested:
            CheckFirmware(kKindMouse, true);
            break;
        case kTaskCheckReceiverRequested:
            CheckFirmware(kKindReceiver, true);
            break;
        case kTaskCheckMouseAutomatic:
            CheckFirmware(kKindMouse, false);
            break;
        case kTaskCheckReceiverAutomatic:
            CheckFirmware(kKindReceiver, false);
            break;
        case kTaskDownloadSoftware:
            if (softwareDownload_) softwareDownload_();
            break;
        case kTaskDownloadMouse:
            DownloadFirmware(kKindMouse);
            break;
        case kTaskDownloadReceiver:
            DownloadFirmware(kKindReceiver);
            break;
    }
    return true;
}

void UpgradeTasks::CheckSoftware()
{
    state_.SetLatest(kKindSoftware, "");
    std::string text;
    if (downloader_.DownloadText(config_.server.SoftwareVersionUrl(), text) != kDownloadOk) return;
    auto latest = AcceptVersionText(text, kSoftwareVersionMaxLength);
    if (!latest) return;
    state_.SetLatest(kKindSoftware, *latest);
    // Only a newer version is posted; the software check has no not-newer answer.
    if (IsNewerVersion(host_.SoftwareVersion(), *latest)) host_.PostUpgradeResult(kKindSoftware, kResultNewerAutomatic);
}

void UpgradeTasks::CheckFirmware(int kind, bool requested)
{
    state_.SetLatest(kind, "");
    std::string text;
    const std::string url = config_.server.FirmwareVersionUrl(kind);
    // A failed transfer or a rejected file posts nothing, even for a requested check.
    if (int r = downloader_.DownloadText(url, text); r != kDownloadOk) {
        platform::TraceF("km: version check %s: %d %s", url.c_str(), r, downloader_.LastError().c_str());
        return;
    }
    auto latest = AcceptVersionText(text, kFirmwareVersionMaxLength);
    if (!latest) {
        platform::TraceF("km: version file %s not accepted", url.c_str());
        return;
    }
    state_.SetLatest(kind, *latest);
    const std::string current = kind == kKindMouse ? host_.MouseVersionText() : host_.ReceiverVersionText();
    const bool newer = IsNewerVersion(current, *latest);
    if (requested) {
        // Requested checks always answer: unknown when the device version text is "", otherwise
        // newer or not newer.
        host_.PostUpgradeResult(kind, current.empty() ? kResultVersionUnknown
                                      : newer         ? kResultNewerRequested
                                                      : kResultNotNewer);
    } else if (newer) {
        host_.PostUpgradeResult(kind, kResultNewerAutomatic);
    } else if (kind == kKindReceiver) {
        // An automatic receiver check that finds nothing newer continues the chain with the mouse;
        // when it does find something newer, the flow queues the mouse check after the user
        // answers.
        host_.QueueTask(kTaskCheckMouseAutomatic);
    }
}

void UpgradeTasks::DownloadFirmware(int kind)
{
    state_.SetPackagePath(kind, "");
    const std::string version = state_.Latest(kind);
    if (version.empty()) return;  // no check has found a version to fetch
    // Example: kind 3 and version "1.2" fetch "dongle_1.2_fota.zip" and expect it to hold
    // "dongle_1.2_fota.fwimg".
    const std::string zipName = FirmwarePackageName(kind, version);
    const std::string url = config_.server.FirmwarePackageUrl(kind, version);
    const std::string& folder = config_.tempFolder;
    if (!platform::CreateFolderPath(folder)) {
        platform::TraceF("km: cannot create %s", folder.c_str());
        return;
    }
    const std::string zipPath = folder + zipName;
    const std::string imagePath = folder + FirmwareImageName(kind, version);
    // No earlier copy of the archive stays under this name.
    unlink(zipPath.c_str());
    int r = downloader_.DownloadToFile(url, zipPath, [this](int v) { host_.PostDownloadProgress(v); });
    if (r != kDownloadOk) {
        platform::TraceF("km: download %s: %d %s", url.c_str(), r, downloader_.LastError().c_str());
        return;
    }
    // Only an image that this archive just gave complete is burnt.
    unlink(imagePath.c_str());
    std::string error;
    if (!ExtractZip(zipPath, folder, zip_, &error)) {
        platform::TraceF("km: unpacking %s: %s", zipPath.c_str(), error.c_str());
        unlink(zipPath.c_str());
        // Removing the image as well leaves no partly unpacked file to burn.
        unlink(imagePath.c_str());
        return;
    }
    unlink(zipPath.c_str());
    // An archive that unpacks without the expected name leaves the package path "" and posts
    // nothing.
    if (!platform::PathExists(imagePath)) {
        platform::TraceF("km: %s holds no %s", zipName.c_str(), FirmwareImageName(kind, version).c_str());
        return;
    }
    // The path is set before the post, so the flow's Burn finds it when the Downloaded result
    // arrives.
    state_.SetPackagePath(kind, imagePath);
    host_.PostUpgradeResult(kind, kResultDownloaded);
}

}  // namespace kestry::upgrade
