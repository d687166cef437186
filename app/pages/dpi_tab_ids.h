#pragma once

#include <cstdint>

namespace kestry::app {

// Control ids of the DPI tab: the DPI levels and report rate (DpiPage) and
// the performance settings below them (PerformancePage). The sleep-time list
// (254) is on the settings page.
enum DpiTabControlId : uint32_t {
    kIdDpiAreaTitle = 98,
    kIdRateAreaTitle = 100,
    kIdDpiHelp = 101,
    kIdDpiRestore = 102,
    kIdDpiLevels = 103,
    kIdDpiBar = 104,
    kIdDpiSend = 105,
    kIdDpiCount = 107,
    kIdRateRestore = 111,
    kIdReportRate = 112,
    kIdLiftoffHelp = 212,
    kIdLiftoffLow = 213,
    kIdLiftoffHigh = 214,
    kIdSensorHelp = 217,
    kIdSensorOption = 218,  // all three check boxes
    kIdScrollFirst = 223,
    kIdScrollSecond = 224,
    kIdHighspeed = 227,
    kIdResponseTime = 231,
};

// Worker tasks the DPI tab queues after storing a setting.
enum DpiTabTask : int {
    kTaskSendDpi = 10,
    kTaskSendReportRate = 11,
    kTaskSendSensor = 12,
    kTaskSendResponseTime = 13,
    kTaskSendScroll = 14,
    kTaskSendLiftoff = 15,
    kTaskSendHighspeed = 16,
    kTaskSendSleep = 17,
};

}  // namespace kestry::app
