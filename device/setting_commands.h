#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/protocol.h"

namespace kestry::device {

// Reads one setting of the current profile as a number (missing or not a number: 0).
using SettingReader = std::function<int(const std::string& key)>;

// The DPI range the DPI page offers for a device type.
struct DpiLimits {
    int min;
    int max;
};
DpiLimits DpiLimitsFor(int deviceType);

// Builds the set-parameter command of a setting task (10 to 17) from what the
// store holds now. Values saturate to their field instead of wrapping, and the
// DPI command never carries a count, index or DPI the mouse cannot use.
// Nothing for any other task code.
std::optional<Report> BuildSettingCommand(int taskCode, const SettingReader& read, int deviceType);

// The stored keys a setting task's command is built from (empty for other codes).
std::vector<std::string> SettingTaskKeys(int taskCode, const SettingReader& read, int deviceType);

// The setting tasks in the order the write-everything task sends them.
inline constexpr int kSettingTasks[] = {10, 11, 12, 13, 14, 15, 16, 17};

}  // namespace kestry::device
