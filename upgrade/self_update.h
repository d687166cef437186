#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/net/net.h"
#include "platform/zip/zip.h"
#include "upgrade/downloader.h"

namespace kestry::platform {
class IShell;
}

namespace kestry::upgrade {

// What the program's own update needs of the network and of zip packages.
// Transfers run on the calling thread; Cancel may come from any thread.
class IUpdateSource {
public:
    virtual ~IUpdateSource() = default;
    // The body of the URL; false when it could not be read.
    virtual bool DownloadText(const std::string& url, std::string& text) = 0;
    // Streams the URL into the file, giving the progress in percent; false
    // (and no file left) when it failed or was stopped.
    virtual bool DownloadToFile(const std::string& url, const std::string& path,
                                const std::function<void(int percent)>& progress) = 0;
    // Unpacks every entry below the folder; false when any entry failed.
    virtual bool ExtractZip(const std::string& zipPath, const std::string& folder) = 0;
    // Stops the running transfer at once, and every later one.
    virtual void Cancel() = 0;
};

// The source over HTTP(S) and the zip reader. Stopping the worker thread
// that runs a transfer (its stop flag) stops the transfer too.
class NetUpdateSource : public IUpdateSource {
public:
    explicit NetUpdateSource(std::unique_ptr<platform::INet> net,
                             platform::IZipOpener& zip = platform::MinizipOpener());

    bool DownloadText(const std::string& url, std::string& text) override;
    bool DownloadToFile(const std::string& url, const std::string& path,
                        const std::function<void(int percent)>& progress) override;
    bool ExtractZip(const std::string& zipPath, const std::string& folder) override;
    void Cancel() override { downloader_.Shutdown(); }

private:
    std::unique_ptr<platform::INet> net_;
    platform::IZipOpener& zip_;
    Downloader downloader_;
};

// "mouse-setup-<version>.zip": the package on the server.
std::string SetupPackageName(const std::string& version);
// "mouse-setup-<version>.deb": the installer the package holds.
std::string SetupInstallerName(const std::string& version);

enum class CheckResult {
    NotReceived,  // no version file, or not a version: nothing to tell the user
    UpToDate,     // the server's version is not newer
    Newer,        // the server offers a newer version (Latest())
};

enum class InstallResult {
    Started,          // the desktop's software installer has the package
    NoInstaller,      // the package is ready, but no installer is registered for it
    InstallerFailed,  // the package is ready, but the installer could not be started
    DownloadFailed,   // no package (none on the server, or the transfer failed)
    BadPackage,       // the zip could not be unpacked or holds no Debian package
    Cancelled,        // stopped by Cancel
};

struct InstallOutcome {
    InstallResult result = InstallResult::DownloadFailed;
    std::string installerPath;  // where the unpacked package is (set from NoInstaller on)
};

struct SelfUpdateConfig {
    std::string softwareBaseUrl;  // the software folder of the download server, ending in "/"
    std::string tempFolder;       // downloads are unpacked here
};

// The program's own update: the version check against the server's
// "version" file, and the download of the package of the newest version,
// its unpacking and its hand-over to the desktop's software installer.
// Check and DownloadAndInstall block and run on one worker at a time;
// Latest and Cancel may be called from any thread.
class SelfUpdate {
public:
    SelfUpdate(IUpdateSource& source, platform::IShell& shell, SelfUpdateConfig config);

    // Clears the latest version, reads the server's and compares it with
    // `currentVersion`. The latest version is kept when one was received.
    CheckResult Check(const std::string& currentVersion);
    std::string Latest() const;

    // Downloads the package of `version` into the temp folder (a stale one is
    // removed first), unpacks it and hands the installer to the desktop.
    // `progress` gets the download's percentages (may be empty).
    InstallOutcome DownloadAndInstall(const std::string& version,
                                      const std::function<void(int percent)>& progress = {});

    // Stops a running check or download and every later one.
    void Cancel();
    bool Cancelled() const { return cancelled_; }

    const SelfUpdateConfig& Config() const { return config_; }

private:
    InstallOutcome Fail(InstallResult result) const { return {cancelled_ ? InstallResult::Cancelled : result, {}}; }

    IUpdateSource& source_;
    platform::IShell& shell_;
    SelfUpdateConfig config_;
    mutable std::mutex mutex_;
    std::string latest_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace kestry::upgrade
