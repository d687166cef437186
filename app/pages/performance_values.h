#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace kestry::app {

// The rules of the DPI tab's values: what a typed value becomes, which level
// a stored index shows, the choices the lists offer. Pure functions and data.

inline constexpr int kDpiStep = 50;  // the DPI bar's unit
inline constexpr int kMaxDpiLevels = 6;
inline constexpr int kResponseTimeMin = 1;
inline constexpr int kResponseTimeMax = 50;

// The DPI bar's maximum, in steps of 50: 520 (26000 DPI) for device type 101, else 240 (12000).
int DpiBarMaximum(int deviceType);

// A typed DPI value: the leading number rounded down to a multiple of 50 and
// clamped to the device type's range; text without a number gives the lowest.
int TypedDpi(const std::string& text, int deviceType);

// The DPI a bar value stands for, within the device type's range.
int BarDpi(int barValue, int deviceType);

// The number of levels in use for a stored count (the worker sends the same).
int LevelCount(int storedCount);

// The level shown for a stored index: an index outside the levels in use
// (negative, 6 to 8, 9 or more, or past the count) shows level 0, which is
// also the level the worker sends for it.
int ShownLevel(int storedIndex, int count);

// A typed button response time, clamped to 1 … 50 (text without a number gives 1).
int ClampedResponseTime(const std::string& text);

// The stored report rate that restoring it writes: "2" (500 Hz) below device type 201, else "3" (1000 Hz).
int RestoredReportRate(int deviceType);

// "sensor_flag" after the three check boxes changed: their bits (1, 2, 4)
// replaced, the mouse's other bits kept.
int SensorFlag(int stored, bool first, bool second, bool third);

// One report-rate choice: its text, stored value and colour (COLORREF).
struct ReportRateChoice {
    const char* text;
    int key;
    uint32_t colour;
};
std::span<const ReportRateChoice> ReportRateChoices();

// A DPI level as restoring the defaults shows it: DPI and colour (COLORREF).
struct DefaultLevel {
    int dpi;
    uint32_t colour;
};
std::span<const DefaultLevel> DefaultLevels();
inline constexpr int kDefaultLevelIndex = 1;

// One item of the sleep-time list: the number shown, the unit's language
// text, and the item data in seconds.
struct SleepTimeChoice {
    int number;
    int unitText;
    int seconds;
};
std::span<const SleepTimeChoice> SleepTimeChoices();
// The item selected before the first refresh (4 minutes).
inline constexpr int kInitialSleepItem = 5;
// "<number><unit text>", e.g. "40 s".
std::string SleepTimeLabel(const SleepTimeChoice& choice, const std::function<std::string(int)>& text);

// The help text of the sensor options: eight language texts in three blocks.
std::string SensorHelpText(const std::function<std::string(int)>& text);

}  // namespace kestry::app
