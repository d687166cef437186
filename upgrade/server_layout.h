#pragma once

#include <optional>
#include <string>

#include "upgrade/upgrade_codes.h"

namespace kestry::upgrade {

// The folders and files of the download server.
struct ServerLayout {
    std::string root;          // "https://host/" (ends with "/"); empty: no checks at all
    bool debugFolder = false;  // "debug/" in place of "release/"

    bool Enabled() const { return !root.empty(); }
    // root + "software-upgrade/kestry/release/"
    std::string SoftwareBaseUrl() const;
    // root + "firmware-upgrade/kestry/km01/release/"
    std::string FirmwareBaseUrl() const;
    // The software "version" file.
    std::string SoftwareVersionUrl() const;
    // The firmware base URL followed by "/mouse_version" or "/dongle_version".
    std::string FirmwareVersionUrl(int kind) const;
    // The firmware base URL, "//" and the package name (three slashes in a row).
    std::string FirmwarePackageUrl(int kind, const std::string& version) const;
};

// "mouse_%s_fota.zip" / "dongle_%s_fota.zip".
std::string FirmwarePackageName(int kind, const std::string& version);
// "mouse_%s_fota.fwimg" / "dongle_%s_fota.fwimg".
std::string FirmwareImageName(int kind, const std::string& version);

// The download server address of this build (the KM_DOWNLOAD_SERVER build setting).
std::string BuildDownloadServer();

// The user setting that overrides the build's address; an empty value turns the checks off.
inline constexpr char kDownloadServerSetting[] = "download_server";

// The address in use: the command line's (--download-server) over the user
// setting over the build's. A non-empty address must be an http:// or
// https:// URL; it is returned with a trailing "/". nullopt (and *error) for
// an address that is not one; "" when the checks are off.
std::optional<std::string> ResolveDownloadServer(const std::string& buildDefault,
                                                 const std::optional<std::string>& userSetting,
                                                 const std::optional<std::string>& commandLine,
                                                 std::string* error = nullptr);

}  // namespace kestry::upgrade
