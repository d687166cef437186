/*
 * Holds the fixed table of settings rows that a new profile gets, builds the per-level DPI key
 * names, and converts settings values between int and stored decimal text.
 */
#include "store/config_keys.h"

#include <climits>
#include <iterator>

namespace kestry::store {
namespace {

// Creation and restore values for each row; the version row has no restore value, so restore
// leaves it alone.
constexpr DefaultSetting kDefaults[] = {
    {kKeyVersion, "1.0.1", nullptr},
    {kKeySleepLight, "1", "1"},
    {kKeyDeepSleep, "60", "60"},
    {kKeyLightSleep, "60", "60"},
    {kKeyReportRate, "2", "2"},
    {kKeyReportCount, "4", "4"},
    {kKeyReportFlag, "15", "15"},
    {kKeyButtonRespondTime, "1", "1"},
    {kKeySensorFlag, "53", "53"},
    {kKeyLiftoffHeight, "1", "1"},
    {kKeyScrollFlag, "1", "1"},
    {kKeyESportsFlag, "0", "0"},
    {kKeyHighspeedMode, "0", "0"},
    {kKeyLeftButtonLock, "1", "1"},
    {kKeyDpiFlag, "5", "5"},
    {kKeyDpiIndex, "1", "1"},
    {kKeyDpiCount, "6", "6"},
    {"dpi_group0_value", "800", "800"},
    {"dpi_group1_value", "1600", "1600"},
    {"dpi_group2_value", "2400", "2400"},
    {"dpi_group3_value", "3200", "3200"},
    {"dpi_group4_value", "5000", "5000"},
    {"dpi_group5_value", "12000", "12000"},
    {"dpi_group0_rgb", "255", "255"},
    {"dpi_group1_rgb", "16711680", "16711680"},
    {"dpi_group2_rgb", "65535", "65535"},
    {"dpi_group3_rgb", "19455", "19455"},
    {"dpi_group4_rgb", "16776960", "16776960"},
    // Level 5's colour differs between creation and restore; both values are kept as they are.
    {"dpi_group5_rgb", "8388992", "8388736"},
    {kKeyNotifyDpi, "1", "1"},
    {kKeyNotifyLight, "1", "1"},
    {kKeyNotifyDevSleep, "1", "1"},
    {kKeyNotifyReportRate, "1", "1"},
    {kKeyNotifyLowBattery, "1", "1"},
    {kKeyNotifyFarDistance, "1", "1"},
};
// Fails the build when a row is added or removed without this count changing too.
static_assert(std::size(kDefaults) == 35);

}  // namespace

// Level 3 gives "dpi_group3_value", matching the table's rows for levels 0 to 5.
std::string DpiValueKey(int level)
{
    return "dpi_group" + std::to_string(level) + "_value";
}

std::string DpiRgbKey(int level)
{
    return "dpi_group" + std::to_string(level) + "_rgb";
}

std::span<const DefaultSetting> DefaultSettings()
{
    return kDefaults;
}

std::string ToDecimal(int value)
{
    return std::to_string(value);
}

int ParseDecimal(std::string_view text)
{
    // Skips spaces and the characters from tab through carriage return, then takes one optional
    // sign.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping once the value passes INT_MAX + 1 keeps long long from overflowing, while
        // "-2147483648" still reaches INT_MIN exactly.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    // Out-of-range values clamp, so "99999999999" gives INT_MAX; "  -12ab" gives -12, and "abc"
    // gives 0.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace kestry::store
