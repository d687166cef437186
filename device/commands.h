#pragma once

#include <cstdint>

#include "device/protocol.h"

namespace kestry::device {

// One command of the wire protocol: its leading bytes and whether an answer is awaited.
struct CommandSpec {
    const char* name;
    uint8_t lead[6];  // bytes 0-5; further bytes are filled by the command's encoder
    bool wantAnswer;
};

// The commands the program sends, as a table.
enum class Command {
    Status,         // identification and status request
    ReceiverQuery,  // receiver version
    Query10,        // sent after the receiver query
    Query11,        // sent after 06 10
    ButtonRecords,  // nine 4-byte button records
    SetDpi,         // count, index, DPI value
    SetReportRate,
    SetScroll,
    SetLiftoff,
    SetSensor,
    SetHighspeed,
    StartPairing,
    SetRespondTime,
    SetSleep,  // light and deep sleep times
    RestorePerformance,
    RestoreAll,
    MacroChunk,  // 59 bytes of the macro area at an offset
    Count_
};

inline constexpr CommandSpec kCommands[] = {
    {"status", {0x06, 0x05, 0x00, 0x00, 0x00, 0x00}, true},
    {"receiver query", {0x06, 0x07, 0x00, 0x00, 0x00, 0x00}, true},
    {"query 10", {0x06, 0x10, 0x00, 0x00, 0x00, 0x00}, true},
    {"query 11", {0x06, 0x11, 0x00, 0x00, 0x00, 0x00}, true},
    {"button records", {0x06, 0x12, 0x20, 0x00, 0x00, 0x00}, true},
    {"dpi", {0x06, 0x13, 0x05, 0x00, 0x00, 0x01}, true},
    {"report rate", {0x06, 0x13, 0x02, 0x00, 0x00, 0x02}, true},
    {"scroll", {0x06, 0x13, 0x04, 0x00, 0x00, 0x05}, true},
    {"lift-off", {0x06, 0x13, 0x02, 0x00, 0x00, 0x06}, true},
    {"sensor", {0x06, 0x13, 0x02, 0x00, 0x00, 0x07}, true},
    {"high-speed", {0x06, 0x13, 0x02, 0x00, 0x00, 0x08}, true},
    {"start pairing", {0x06, 0x13, 0x01, 0x00, 0x00, 0x09}, true},
    {"response time", {0x06, 0x13, 0x02, 0x00, 0x00, 0x0A}, true},
    {"sleep", {0x06, 0x13, 0x05, 0x00, 0x00, 0x0B}, true},
    {"restore performance", {0x06, 0x0F, 0x01, 0x00, 0x00, 0x08}, false},
    {"restore all", {0x06, 0x0F, 0x01, 0x00, 0x00, 0xFF}, false},
    {"macro chunk", {0x06, 0x31, 0x00, 0x00, 0x00, 0x00}, true},
};
static_assert(sizeof(kCommands) / sizeof(kCommands[0]) == static_cast<size_t>(Command::Count_));

inline const CommandSpec& SpecOf(Command c)
{
    return kCommands[static_cast<size_t>(c)];
}

// A zero-filled report holding the command's leading bytes.
inline Report MakeCommand(Command c)
{
    Report r{};
    const CommandSpec& spec = SpecOf(c);
    for (size_t i = 0; i < sizeof spec.lead; ++i) r[i] = spec.lead[i];
    return r;
}

// Notification events (byte 5 of a notification).
enum NotifyEvent : uint8_t {
    kNotifyConnected = 0x01,
    kNotifyDpiChanged = 0x02,
    kNotifyBattery = 0x03,
    kNotifyRefresh = 0x06,
    kNotifyKeyFunction = 0x50,
};

}  // namespace kestry::device
