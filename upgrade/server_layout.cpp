/*
 * Builds the download server's URLs and firmware file names from a root address and a kind, and
 * picks that root from the command line, the user setting and the build default.
 * ResolveDownloadServer produces the root that ServerLayout::root holds. The URL methods append
 * fixed folder paths to it, choosing release or debug by debugFolder.
 */
#include "upgrade/server_layout.h"

namespace kestry::upgrade {
namespace {

std::string Folder(bool debug)
{
    return debug ? "debug/" : "release/";
}

const char* FirmwarePrefix(int kind)
{
    // Every kind but the receiver, the software kind included, gets the mouse prefix.
    return kind == kKindReceiver ? "dongle" : "mouse";
}

}  // namespace

std::string ServerLayout::SoftwareBaseUrl() const
{
    return root + "software-upgrade/kestry/" + Folder(debugFolder);
}

std::string ServerLayout::FirmwareBaseUrl() const
{
    return root + "firmware-upgrade/kestry/km01/" + Folder(debugFolder);
}

std::string ServerLayout::SoftwareVersionUrl() const
{
    return SoftwareBaseUrl() + "version";
}

std::string ServerLayout::FirmwareVersionUrl(int kind) const
{
    return FirmwareBaseUrl() + "/" + FirmwarePrefix(kind) + "_version";
}

std::string ServerLayout::FirmwarePackageUrl(int kind, const std::string& version) const
{
    return FirmwareBaseUrl() + "//" + FirmwarePackageName(kind, version);
}

std::string FirmwarePackageName(int kind, const std::string& version)
{
    return std::string(FirmwarePrefix(kind)) + "_" + version + "_fota.zip";
}

std::string FirmwareImageName(int kind, const std::string& version)
{
    return std::string(FirmwarePrefix(kind)) + "_" + version + "_fota.fwimg";
}

std::string BuildDownloadServer()
{
    return KM_DOWNLOAD_SERVER;
}

std::optional<std::string> ResolveDownloadServer(const std::string& buildDefault,
                                                 const std::optional<std::string>& userSetting,
                                                 const std::optional<std::string>& commandLine, std::string* error)
{
    // The first value present wins, even an empty one, so an empty command line turns the checks
    // off over a set build default.
    std::string address = commandLine ? *commandLine : userSetting ? *userSetting : buildDefault;
    if (address.empty()) return std::string();
    const bool web = address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
    const size_t hostStart = address.find("//") + 2;
    if (!web || address.size() == hostStart || address.find_first_of(" \t\r\n\"") != std::string::npos) {
        if (error) *error = "the download server must be an http:// or https:// address, not \"" + address + "\"";
        return std::nullopt;
    }
    if (address.back() != '/') address += '/';
    return address;
}

}  // namespace kestry::upgrade
