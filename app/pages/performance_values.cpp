/*
 * Holds the DPI tab's value rules as pure functions over fixed tables. Typed DPI and response-time
 * text is parsed with store::ParseDecimal, then snapped and clamped to the limits from
 * device::DpiLimitsFor. The list choices are handed out as spans over constexpr arrays that live
 * for the whole program. Nothing here keeps state, and text lookups are passed in as a function
 * from text id to string.
 */
#include "app/pages/performance_values.h"

#include <algorithm>

#include "device/setting_commands.h"
#include "store/config_keys.h"

namespace kestry::app {

namespace {

constexpr int kWideDpiDeviceType = 101;
constexpr int kFastReportDeviceType = 201;
// The three sensor check boxes' bits; SensorFlag replaces only these and keeps every other bit of
// the stored value.
constexpr int kSensorBits = 1 | 2 | 4;

constexpr ReportRateChoice kReportRates[] = {
    {"125Hz", 0, 0x0108F1},
    {"250Hz", 1, 0xED6B00},
    {"500Hz", 2, 0x4DF600},
    {"1000Hz", 3, 0x20A3FF},
};

constexpr DefaultLevel kDefaultLevels[] = {
    {800, 0x0000FF}, {1600, 0xFF0000}, {2400, 0x00FFFF}, {3200, 0x004BFF}, {5000, 0xFFFF00}, {12000, 0x800080},
};

constexpr int kSeconds = 536, kMinutes = 537, kHours = 538;
constexpr SleepTimeChoice kSleepTimes[] = {
    {40, kSeconds, 40},   {50, kSeconds, 50},   {1, kMinutes, 60},    {2, kMinutes, 120},
    {3, kMinutes, 180},   {4, kMinutes, 240},   {5, kMinutes, 300},   {10, kMinutes, 600},
    {20, kMinutes, 1200}, {30, kMinutes, 1800}, {40, kMinutes, 2400}, {50, kMinutes, 3000},
    {1, kHours, 3600},    {2, kHours, 7200},    {3, kHours, 10800},   {4, kHours, 14400},
};
// Ties kInitialSleepItem to the table, so inserting or removing an earlier entry breaks the build
// instead of silently changing the first selection.
static_assert(kSleepTimes[kInitialSleepItem].seconds == 240);

// The sensor options' help: option texts, then two notes of two lines each.
constexpr int kSensorHelpTexts[] = {503, 505, 506, 509, 507, 508, 511, 512};

}  // namespace

int DpiBarMaximum(int deviceType)
{
    // Integer division by the step, so a maximum that is not a multiple of 50 is rounded down to
    // whole bar units.
    return device::DpiLimitsFor(deviceType).max / kDpiStep;
}

int TypedDpi(const std::string& text, int deviceType)
{
    const device::DpiLimits limits = device::DpiLimitsFor(deviceType);
    // Rounds down to a step before clamping; e.g. "1234" becomes 1200, and a value outside the
    // range is clamped to the nearer bound.
    return std::clamp(store::ParseDecimal(text) / kDpiStep * kDpiStep, limits.min, limits.max);
}

int BarDpi(int barValue, int deviceType)
{
    const device::DpiLimits limits = device::DpiLimitsFor(deviceType);
    // The clamp is done in bar units, so the result is always a multiple of 50; e.g. a bar value
    // of 30 gives 1500 DPI when that lies within the bounds.
    return std::clamp(barValue, limits.min / kDpiStep, limits.max / kDpiStep) * kDpiStep;
}

int LevelCount(int storedCount)
{
    return std::clamp(storedCount, 1, kMaxDpiLevels);
}

int ShownLevel(int storedIndex, int count)
{
    // An index equal to or past the in-use count falls back to 0; e.g. index 4 with a stored count
    // of 3 shows level 0, and a stored count of 0 is taken as 1.
    return storedIndex >= 0 && storedIndex < LevelCount(count) ? storedIndex : 0;
}

int ClampedResponseTime(const std::string& text)
{
    return std::clamp(store::ParseDecimal(text), kResponseTimeMin, kResponseTimeMax);
}

int RestoredReportRate(int deviceType)
{
    return deviceType < kFastReportDeviceType ? 2 : 3;
}

int SensorFlag(int stored, bool first, bool second, bool third)
{
    // e.g. stored 0x0D (bits 8, 4, 1) with only the second box checked gives 0x0A: bit 8 is kept,
    // bits 4 and 1 are cleared and bit 2 is set.
    return (stored & ~kSensorBits) | (first ? 1 : 0) | (second ? 2 : 0) | (third ? 4 : 0);
}

std::span<const ReportRateChoice> ReportRateChoices()
{
    return kReportRates;
}

std::span<const DefaultLevel> DefaultLevels()
{
    return kDefaultLevels;
}

std::span<const SleepTimeChoice> SleepTimeChoices()
{
    return kSleepTimes;
}

std::string SleepTimeLabel(const SleepTimeChoice& choice, const std::function<std::string(int)>& text)
{
    return std::to_string(choice.number) + text(choice.unitText);
}

std::string SensorHelpText(const std::function<std::string(int)>& text)
{
    // "%s\n%s\n%s\n%s\n\n%s\n%s\n\n%s\n%s"
    std::string help;
    for (size_t i = 0; i < std::size(kSensorHelpTexts); ++i) {
        // The separators before items 4 and 6 are blank lines, which gives three blocks of four,
        // two and two texts.
        if (i > 0) help += (i == 4 || i == 6) ? "\n\n" : "\n";
        help += text(kSensorHelpTexts[i]);
    }
    return help;
}

}  // namespace kestry::app
