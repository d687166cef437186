#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kestry::sim {

// What the mouse keeps in its own memory. Defaults are what a new mouse ships with.
struct MouseSettings {
    uint8_t dpiCount = 6;
    uint8_t dpiIndex = 1;
    // Stored DPI level v means (v + 1) * 50 dots per inch: 800, 1600, 2400, 3200, 5000, 12000.
    std::array<uint16_t, 6> dpiLevels{15, 31, 47, 63, 99, 239};
    uint8_t reportRate = 3;
    uint8_t reportFlag = 15;
    uint8_t scrollFlag = 1;
    uint8_t liftoffHeight = 1;
    uint8_t sensorFlag = 53;
    uint8_t highspeedMode = 0;
    uint8_t buttonRespondTime = 1;
    uint16_t lightSleep = 60;
    uint16_t deepSleep = 600;
};

// The firmware side of the wire protocol: answers commands from its state and
// changes the state on the set commands. One mouse; reached over its cable or
// through a receiver (see SimDevice).
class MouseFirmware {
public:
    using Report = std::array<uint8_t, 64>;

    MouseFirmware();

    // Handles one output report; returns the answer the mouse sends, if any.
    std::optional<Report> Handle(const Report& request);

    MouseSettings settings;
    uint8_t versionLast = 7;         // answer byte 9
    uint8_t versionFirstTwo = 0x12;  // answer byte 10: "1.2.7"
    uint8_t modeByte = 3;            // answer byte 11 over the cable
    uint8_t battery = 85;
    uint8_t charging = 0;
    std::array<uint8_t, 36> buttonRecords{};  // nine 4-byte records
    std::vector<uint8_t> macroArea;           // written by 06 31 chunks
    int pairingRequests = 0;
    int performanceRestores = 0;
    int fullRestores = 0;
    // Called after a command changed what the mouse keeps (settings, button records, macro area).
    std::function<void(const MouseFirmware&)> memoryChanged;

    // The status answer (06 05) with the given mode and online bytes.
    Report StatusAnswer(uint8_t mode, uint8_t online) const;

private:
    std::optional<Report> Answer(const Report& request);
};

}  // namespace kestry::sim
