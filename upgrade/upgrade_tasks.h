#pragma once

#include <functional>
#include <string>

#include "platform/net/net.h"
#include "platform/zip/zip.h"
#include "upgrade/downloader.h"
#include "upgrade/server_layout.h"
#include "upgrade/upgrade_state.h"

namespace kestry::upgrade {

// What the upgrade tasks need of the window whose worker runs them. Called
// on the worker thread.
class IUpgradeTaskHost {
public:
    virtual ~IUpgradeTaskHost() = default;
    virtual std::string SoftwareVersion() = 0;
    // The version texts of the last device query; "" when not known.
    virtual std::string MouseVersionText() = 0;
    virtual std::string ReceiverVersionText() = 0;
    // Posts the upgrade result message (kind, result) to the window.
    virtual void PostUpgradeResult(int kind, int result) = 0;
    // Posts the download progress (0 .. 100) to the window.
    virtual void PostDownloadProgress(int value) = 0;
    virtual void QueueTask(int taskCode) = 0;
};

struct UpgradeTaskConfig {
    ServerLayout server;     // an empty root turns every task off
    std::string tempFolder;  // downloads are unpacked here (the user data folder's "temp/")
};

// The checks and downloads of the main window's device worker (tasks 23 to
// 30). Run() is called on the worker; Cancel() from any thread.
class UpgradeTasks {
public:
    UpgradeTasks(IUpgradeTaskHost& host, UpgradeState& state, platform::INet& net, UpgradeTaskConfig config,
                 platform::IZipOpener& zip = platform::MinizipOpener());

    // Runs an upgrade task; false for a code that is not one. Does nothing
    // while the download server address is empty.
    bool Run(int taskCode);
    static bool IsUpgradeTask(int taskCode) { return taskCode >= 23 && taskCode <= 30; }

    // Stops a running transfer at once and every later one. Stopping the
    // worker that runs the tasks stops its transfer as well.
    void Cancel() { downloader_.Shutdown(); }

    // Task 28 (the software download and installation) belongs to the
    // self-update; it runs this when set.
    void SetSoftwareDownload(std::function<void()> run) { softwareDownload_ = std::move(run); }

    const UpgradeTaskConfig& Config() const { return config_; }
    Downloader& GetDownloader() { return downloader_; }

private:
    void CheckSoftware();
    void CheckFirmware(int kind, bool requested);
    void DownloadFirmware(int kind);

    IUpgradeTaskHost& host_;
    UpgradeState& state_;
    UpgradeTaskConfig config_;
    platform::IZipOpener& zip_;
    Downloader downloader_;
    std::function<void()> softwareDownload_;
};

}  // namespace kestry::upgrade
