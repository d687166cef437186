#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kestry::store {

// Names of the per-profile settings rows (values are decimal text, "version" a version text).
inline constexpr char kKeyVersion[] = "version";
inline constexpr char kKeySleepLight[] = "sleep_light";
inline constexpr char kKeyDeepSleep[] = "deep_sleep";
inline constexpr char kKeyLightSleep[] = "light_sleep";
inline constexpr char kKeyReportRate[] = "report_rate";
inline constexpr char kKeyReportCount[] = "report_count";
inline constexpr char kKeyReportFlag[] = "report_flag";
inline constexpr char kKeyButtonRespondTime[] = "button_respondtime";
inline constexpr char kKeySensorFlag[] = "sensor_flag";
inline constexpr char kKeyLiftoffHeight[] = "liftoff_height";
inline constexpr char kKeyScrollFlag[] = "scroll_flag";
inline constexpr char kKeyESportsFlag[] = "e-sports_flag";
inline constexpr char kKeyHighspeedMode[] = "highspeed_mode";
inline constexpr char kKeyLeftButtonLock[] = "leftbtn_lock";
inline constexpr char kKeyDpiFlag[] = "dpi_flag";
inline constexpr char kKeyDpiIndex[] = "dpi_index";
inline constexpr char kKeyDpiCount[] = "dpi_count";
inline constexpr char kKeyNotifyDpi[] = "notify_dpi";
inline constexpr char kKeyNotifyLight[] = "notify_light";
inline constexpr char kKeyNotifyDevSleep[] = "notify_devsleep";
inline constexpr char kKeyNotifyReportRate[] = "notify_reporterate";
inline constexpr char kKeyNotifyLowBattery[] = "notify_lowbattery";
inline constexpr char kKeyNotifyFarDistance[] = "notify_fardistance";

// Number of DPI levels that have a value and a colour key.
inline constexpr int kDpiLevelCount = 6;

// "dpi_group<level>_value" and "dpi_group<level>_rgb".
std::string DpiValueKey(int level);
std::string DpiRgbKey(int level);

// One settings row of a new profile: its key, its value at creation and the value restore-defaults
// writes (null for a row that restore leaves alone).
struct DefaultSetting {
    const char* key;
    const char* createValue;
    const char* restoreValue;
};

// The rows of a new profile, in creation order.
std::span<const DefaultSetting> DefaultSettings();

// Decimal text of a number, as stored.
std::string ToDecimal(int value);
// Leading decimal number of a stored text (spaces and a sign allowed); 0 when there is none,
// clamped to the int range.
int ParseDecimal(std::string_view text);

}  // namespace kestry::store
