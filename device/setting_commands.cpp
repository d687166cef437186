/*
 * Turns a setting task code into a 64-byte set-parameter report, reading each value through the
 * caller's reader and clamping it to its field. The DPI and sleep tasks have their own layouts;
 * the remaining codes come from a table of one-byte settings. SettingTaskKeys reuses the same
 * builder with a recording reader to learn which keys a task reads.
 */
#include "device/setting_commands.h"

#include <algorithm>

#include "device/commands.h"

namespace kestry::device {
namespace {

// One-value settings: task, command, key.
struct ByteSetting {
    int task;
    Command command;
    const char* key;
};
constexpr ByteSetting kByteSettings[] = {
    {11, Command::SetReportRate, "report_rate"},         {12, Command::SetSensor, "sensor_flag"},
    {13, Command::SetRespondTime, "button_respondtime"}, {14, Command::SetScroll, "scroll_flag"},
    {15, Command::SetLiftoff, "liftoff_height"},         {16, Command::SetHighspeed, "highspeed_mode"},
};

constexpr int kDpiTask = 10;
constexpr int kSleepTask = 17;
constexpr int kMaxDpiLevels = 6;
constexpr int kWideDpiDeviceType = 101;

uint8_t Byte(int v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 0xFF));
}

void PutWord(Report& r, size_t at, int v)
{
    // Words go low byte first: 1600 stays 1600 after the clamp and is written as 0x40, then 0x06.
    int w = std::clamp(v, 0, 0xFFFF);
    r[at] = static_cast<uint8_t>(w & 0xFF);
    r[at + 1] = static_cast<uint8_t>(w >> 8);
}

}  // namespace

DpiLimits DpiLimitsFor(int deviceType)
{
    return deviceType == kWideDpiDeviceType ? DpiLimits{50, 26000} : DpiLimits{50, 12000};
}

std::optional<Report> BuildSettingCommand(int taskCode, const SettingReader& read, int deviceType)
{
    if (taskCode == kDpiTask) {
        const int count = std::clamp(read("dpi_count"), 1, kMaxDpiLevels);
        int index = read("dpi_index");
        // An index outside the clamped count falls back to level 0; with a stored dpi_count of 9
        // the count becomes 6, and a stored index of 7 then sends level 0.
        if (index < 0 || index >= count) index = 0;
        const DpiLimits limits = DpiLimitsFor(deviceType);
        const int dpi = std::clamp(read("dpi_group" + std::to_string(index) + "_value"), limits.min, limits.max);
        Report r = MakeCommand(Command::SetDpi);
        r[6] = static_cast<uint8_t>(count);
        r[7] = static_cast<uint8_t>(index);
        PutWord(r, 8, dpi);
        return r;
    }
    if (taskCode == kSleepTask) {
        Report r = MakeCommand(Command::SetSleep);
        PutWord(r, 6, read("light_sleep"));
        PutWord(r, 8, read("deep_sleep"));
        return r;
    }
    for (const auto& s : kByteSettings) {
        if (s.task != taskCode) continue;
        Report r = MakeCommand(s.command);
        r[6] = Byte(read(s.key));
        return r;
    }
    return std::nullopt;
}

std::vector<std::string> SettingTaskKeys(int taskCode, const SettingReader& read, int deviceType)
{
    std::vector<std::string> keys;
    // The wrapping reader records each key in the order the builder asks for it; the built report
    // itself is thrown away.
    BuildSettingCommand(
        taskCode,
        [&](const std::string& key) {
            keys.push_back(key);
            return read(key);
        },
        deviceType);
    return keys;
}

}  // namespace kestry::device
