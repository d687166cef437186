#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kestry::device {

// The vendor collection every supported interface exposes.
inline constexpr uint16_t kVendorUsagePage = 0xFFB2;
inline constexpr uint16_t kVendorUsage = 0x0001;
inline constexpr uint16_t kMakerVendorId = 0x4B4D;

// Every command and answer travels in a 64-byte report; byte 0 is the report id.
inline constexpr size_t kReportSize = 64;
using Report = std::array<uint8_t, kReportSize>;
inline constexpr uint8_t kReportId = 0x06;

// Input reports told apart by their first two bytes.
inline constexpr uint8_t kLinkStatusReport = 0xC0;  // byte 0; byte 1 = 1 when the mouse is reachable
inline constexpr uint8_t kNotificationMark = 0xFA;  // byte 1; byte 5 = event, bytes 6 and 7 = data

// Link states of a device record.
enum LinkState : int {
    kLinkUnidentified = 0,
    kLinkConnected = 1,
    kLinkMouseAway = 2,  // the receiver is there, the mouse behind it is not reachable
};

// Device modes: how an interface reaches the mouse.
enum DeviceMode : int {
    kModeCable = 0,
    kModeReceiver = 1,
};

// Timing of the request/answer exchange.
inline constexpr int kAnswerReadTimeoutMs = 100;
inline constexpr int kAnswerReadAttempts = 10;
inline constexpr int kEmptyReadPauseMs = 10;
inline constexpr int kPollReadTimeoutMs = 10;
inline constexpr int kIdentifyRounds = 10;
inline constexpr int kIdentifyRoundPauseMs = 20;
inline constexpr size_t kLinkReportMaxBytes = 33;

}  // namespace kestry::device
