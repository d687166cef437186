#pragma once

namespace kestry::upgrade {

// What an upgrade result is about (wParam of the upgrade result message).
enum UpgradeKind : int {
    kKindSoftware = 1,
    kKindMouse = 2,
    kKindReceiver = 3,
};

// Upgrade results (lParam of the upgrade result message).
enum UpgradeResult : int {
    kResultNotNewer = 0,         // checked on request: nothing newer
    kResultNewerAutomatic = 1,   // automatic check: a newer version exists
    kResultVersionUnknown = 2,   // checked on request, but the device's own version is not known
    kResultNewerRequested = 10,  // checked on request: a newer version exists
    kResultDownloaded = 100,     // the package was downloaded and unpacked
};

// Device worker tasks of the upgrade.
enum UpgradeTask : int {
    kTaskCheckSoftware = 23,
    kTaskCheckMouseRequested = 24,
    kTaskCheckReceiverRequested = 25,
    kTaskCheckMouseAutomatic = 26,
    kTaskCheckReceiverAutomatic = 27,
    kTaskDownloadSoftware = 28,
    kTaskDownloadMouse = 29,
    kTaskDownloadReceiver = 30,
};

// The device worker's refresh and read, which the result handling queues after a burn.
inline constexpr int kTaskRefreshAndRead = 2;

// Control ids of the firmware upgrade buttons of the settings page.
inline constexpr int kMouseUpgradeButton = 241;
inline constexpr int kReceiverUpgradeButton = 245;

// Product ids the burn tool looks for in update mode.
inline constexpr int kMouseProductId = 0x0101;
inline constexpr int kReceiverProductId = 0x0102;

// Device types (config.xml) a firmware burn accepts.
inline constexpr int kBurnDeviceTypeFirst = 101;
inline constexpr int kBurnDeviceTypeLast = 102;

// Language texts of the upgrade (section "LAN").
enum UpgradeText : int {
    kTextMouseFirmware = 551,
    kTextReceiverFirmware = 552,
    kTextLatestVersion = 580,
    kTextSoftwareUpdate = 581,
    kTextNewVersionFound = 582,
    kTextUpdateNow = 583,
    kTextFirmwareUpgrade = 587,
    kTextConnectCable = 590,
    kTextUseReceiver = 591,
    kTextBurnNotice = 596,
    kTextUpgrading = 611,
    kTextUpgradeFinished = 612,
    kTextCheckForUpdates = 672,
    // Failure and state messages of the upgrade (960 and up).
    kTextVersionUnknown = 960,
    kTextUpgradeFailed = 961,
    kTextNoUpdateDevice = 962,
    kTextRepairFailed = 963,
    kTextDeviceGone = 964,
    kTextWrongDevice = 965,
    kTextPackageMissing = 966,
    kTextChecksOff = 967,
};

// Texts the program shows as they stand, in every language.
inline constexpr char kWiredConnectionNotice[] = "请将设备有线连接电脑，才可以给设备进行固件升级。";
inline constexpr char kBurnErrorPrefix[] = "升级错误,请联系技术支持, 错误码:";

}  // namespace kestry::upgrade
