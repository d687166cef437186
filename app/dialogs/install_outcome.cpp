/*
 * Turns the result of a handed-on program update into what the user is told. When the installer is
 * missing or failed to start, it builds a message with the reason, the package's folder and an apt
 * install command. That message is shown through the given message-box function. The text function
 * supplies every language string by number.
 */
#include "app/dialogs/install_outcome.h"

#include <cstdlib>

#include "app/dialogs/message_box.h"

namespace kestry::app {
namespace {

enum : int {
    kTextSoftwareUpdate = 581,
    kTextNoInstaller = 1022,
    kTextInstallerFailed = 1023,
    kTextPackageFolder = 1024,  // "... %s ..." with the folder
};

// The text with its "%s" replaced by `value` (never read as a format).
std::string FillIn(const std::string& text, const std::string& value)
{
    // Only the first "%s" is replaced, and a text without one comes back unchanged.
    const size_t at = text.find("%s");
    return at == std::string::npos ? text : text.substr(0, at) + value + text.substr(at + 2);
}

}  // namespace

std::string InstallByHandMessage(const upgrade::InstallOutcome& outcome, const TextFn& text)
{
    const std::string& path = outcome.installerPath;
    const size_t slash = path.rfind('/');
    // A path without a "/" counts as a file in the current folder. For example, "pkg.deb" gives
    // the folder "." and the file "pkg.deb", while "/tmp/x/pkg.deb" gives "/tmp/x" and "pkg.deb".
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // The message box has room for a few lines only.
    if (const char* home = std::getenv("HOME"); home && *home) {
        const std::string prefix = std::string(home) + "/";
        // Example: with HOME set to "/home/u", the folder "/home/u/Downloads" becomes
        // "~/Downloads". The "/" at the end of the prefix keeps "/home/u2" from matching.
        if (folder.rfind(prefix, 0) == 0) folder = "~/" + folder.substr(prefix.size());
    }
    // Any result other than NoInstaller gets the installer-failed reason.
    const int reason = outcome.result == upgrade::InstallResult::NoInstaller ? kTextNoInstaller : kTextInstallerFailed;
    return text(reason) + "\n" + FillIn(text(kTextPackageFolder), folder) + "\nsudo apt install ./" + file;
}

bool TellInstallOutcome(const upgrade::InstallOutcome& outcome, const MessageBoxFn& box, const TextFn& text)
{
    switch (outcome.result) {
        case upgrade::InstallResult::Started:
            // This is the only case that returns true.
            return true;
        case upgrade::InstallResult::NoInstaller:
        case upgrade::InstallResult::InstallerFailed:
            box(InstallByHandMessage(outcome, text), text(kTextSoftwareUpdate), kMessageInfo);
            return false;
        case upgrade::InstallResult::DownloadFailed:
        case upgrade::InstallResult::BadPackage:
        case upgrade::InstallResult::Cancelled:
            // These three cases show nothing and fall through to return false.
            break;
    }
    return false;
}

}  // namespace kestry::app
