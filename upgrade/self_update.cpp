/*
 * Carries out the program's own update. NetUpdateSource wraps a Downloader and the zip extractor
 * and traces each failure, so its callers get only a bool. SelfUpdate reads the server's version
 * file and compares it with the current version, or it downloads, unpacks and hands the setup
 * package to the desktop. latest_ is guarded by a mutex so that Latest can read it from another
 * thread. cancelled_ never resets: once it is set, Check returns NotReceived and each
 * DownloadAndInstall failure reports Cancelled.
 */
#include "upgrade/self_update.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "device/abort_scope.h"
#include "platform/core/paths.h"
#include "platform/core/trace.h"
#include "platform/shell/shell.h"
#include "upgrade/extract_zip.h"
#include "upgrade/version.h"

namespace kestry::upgrade {
namespace {

// Every Debian package is an "ar" archive.
bool LooksLikeDebianPackage(const std::string& path)
{
    struct stat st {};
    // stat comes first so that only a regular file is opened; a folder or a device fails here.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char magic[8] = {};
    const size_t n = std::fread(magic, 1, sizeof magic, f);
    std::fclose(f);
    // A file shorter than eight bytes fails.
    return n == sizeof magic && std::memcmp(magic, "!<arch>\n", sizeof magic) == 0;
}

}  // namespace

// ---------------------------------------------------------------- NetUpdateSource

NetUpdateSource::NetUpdateSource(std::unique_ptr<platform::INet> net, platform::IZipOpener& zip)
    : net_(std::move(net)), zip_(zip), downloader_(*net_)
{
    // Every transfer also polls device::AbortRequested, so a stop request to the worker ends the
    // transfer.
    downloader_.SetAbortCheck(device::AbortRequested);
}

bool NetUpdateSource::DownloadText(const std::string& url, std::string& text)
{
    const int r = downloader_.DownloadText(url, text);
    if (r != kDownloadOk) platform::TraceF("km: %s: %d %s", url.c_str(), r, downloader_.LastError().c_str());
    return r == kDownloadOk;
}

bool NetUpdateSource::DownloadToFile(const std::string& url, const std::string& path,
                                     const std::function<void(int)>& progress)
{
    const int r = downloader_.DownloadToFile(url, path, progress);
    if (r != kDownloadOk) platform::TraceF("km: %s: %d %s", url.c_str(), r, downloader_.LastError().c_str());
    return r == kDownloadOk;
}

bool NetUpdateSource::ExtractZip(const std::string& zipPath, const std::string& folder)
{
    std::string error;
    const bool ok = upgrade::ExtractZip(zipPath, folder, zip_, &error);
    if (!ok) platform::TraceF("km: %s not unpacked: %s", zipPath.c_str(), error.c_str());
    return ok;
}

// ---------------------------------------------------------------- SelfUpdate

std::string SetupPackageName(const std::string& version)
{
    return "mouse-setup-" + version + ".zip";
}

std::string SetupInstallerName(const std::string& version)
{
    return "mouse-setup-" + version + ".deb";
}

SelfUpdate::SelfUpdate(IUpdateSource& source, platform::IShell& shell, SelfUpdateConfig config)
    : source_(source), shell_(shell), config_(std::move(config))
{
    // The trailing slash lets file names be appended to the folder directly.
    if (!config_.tempFolder.empty() && config_.tempFolder.back() != '/') config_.tempFolder += '/';
}

std::string SelfUpdate::Latest() const
{
    std::lock_guard lock(mutex_);
    return latest_;
}

void SelfUpdate::Cancel()
{
    cancelled_ = true;
    // The flag is set before the source is stopped, so a transfer that the source ends reports
    // Cancelled.
    source_.Cancel();
}

CheckResult SelfUpdate::Check(const std::string& currentVersion)
{
    {
        std::lock_guard lock(mutex_);
        // The stored version is cleared before any network access, so every NotReceived leaves
        // Latest empty.
        latest_.clear();
    }
    if (cancelled_ || config_.softwareBaseUrl.empty()) return CheckResult::NotReceived;
    std::string text;
    if (!source_.DownloadText(config_.softwareBaseUrl + "version", text)) return CheckResult::NotReceived;
    const std::optional<std::string> latest = AcceptVersionText(text, kSoftwareVersionMaxLength);
    if (!latest) return CheckResult::NotReceived;
    {
        std::lock_guard lock(mutex_);
        latest_ = *latest;
    }
    // Equal or older versions both give UpToDate.
    return IsNewerVersion(currentVersion, *latest) ? CheckResult::Newer : CheckResult::UpToDate;
}

InstallOutcome SelfUpdate::DownloadAndInstall(const std::string& version, const std::function<void(int)>& progress)
{
    // The version names files and the address: only a plain version will do.
    const std::optional<std::string> v = AcceptVersionText(version, kSoftwareVersionMaxLength);
    // A version that AcceptVersionText rejects, or does not return unchanged, is refused before it
    // can shape a file name or the URL.
    if (cancelled_ || !v || *v != version || config_.softwareBaseUrl.empty() || config_.tempFolder.empty())
        return Fail(InstallResult::DownloadFailed);

    const std::string package = SetupPackageName(version);
    // The base URL, "//" and the name, as the firmware packages are asked for.
    const std::string url = config_.softwareBaseUrl + "//" + package;
    const std::string zipPath = config_.tempFolder + package;
    const std::string installer = config_.tempFolder + SetupInstallerName(version);
    if (!platform::CreateFolderPath(config_.tempFolder)) return Fail(InstallResult::DownloadFailed);
    // Nothing stale from an earlier attempt may pass for this one's result.
    std::remove(zipPath.c_str());
    std::remove(installer.c_str());

    // A reported success still counts as failed if no file exists at the path.
    if (!source_.DownloadToFile(url, zipPath, progress) || !platform::PathExists(zipPath)) {
        std::remove(zipPath.c_str());
        return Fail(InstallResult::DownloadFailed);
    }
    const bool unpacked = source_.ExtractZip(zipPath, config_.tempFolder);
    // The zip file is deleted whether unpacking worked or not; only its unpacked contents stay.
    std::remove(zipPath.c_str());
    // Cancellation is checked only after unpacking; Fail would also turn any later failure into
    // Cancelled.
    if (cancelled_) return Fail(InstallResult::Cancelled);
    // The installer must exist as a regular file with the "ar" header, or the package counts as
    // bad.
    if (!unpacked || !LooksLikeDebianPackage(installer)) {
        platform::TraceF("km: %s holds no usable %s", package.c_str(), SetupInstallerName(version).c_str());
        return Fail(InstallResult::BadPackage);
    }

    switch (shell_.OpenWithDefaultApplication(installer)) {
        case platform::OpenResult::Started:
            return {InstallResult::Started, installer};
        case platform::OpenResult::NoApplication:
            return {InstallResult::NoInstaller, installer};
        case platform::OpenResult::Failed:
            break;
    }
    // OpenResult::Failed, and any value outside the switch, give InstallerFailed, with the
    // installer path kept.
    return {InstallResult::InstallerFailed, installer};
}

}  // namespace kestry::upgrade
