/*
 * Implements the simulated mouse's side of the wire protocol: each 64-byte output report is
 * decoded by its first two bytes and applied to the public state fields declared with the class.
 * Handle is the entry point; it classifies the request, lets the private Answer do the work, then
 * fires memoryChanged. StatusAnswer packs the current state into a status report, and the receiver
 * path in SimBus reuses it. Answer returns nothing for report ids other than 0x06, for unknown
 * commands and for restores, so callers queue no reply in those cases.
 */
#include "sim/firmware.h"

namespace kestry::sim {
namespace {

// Reads a little-endian 16-bit value; bytes {0x20, 0x03} give 0x0320 = 800.
uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void PutLe16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Parameter numbers of the 06 13 set command (byte 5).
enum Param : uint8_t {
    kDpi = 0x01,
    kReportRate = 0x02,
    kScroll = 0x05,
    kLiftoff = 0x06,
    kSensor = 0x07,
    kHighspeed = 0x08,
    kStartPairing = 0x09,
    kRespondTime = 0x0A,
    kSleep = 0x0B,
};

}  // namespace

MouseFirmware::MouseFirmware() = default;

// Byte layout of the status answer: the six DPI levels go little-endian into bytes 18..29, light
// sleep into 37..38 and deep sleep into 39..40. Every byte not listed stays zero.
MouseFirmware::Report MouseFirmware::StatusAnswer(uint8_t mode, uint8_t online) const
{
    Report a{};
    a[0] = 0x06;
    a[1] = 0x05;
    a[9] = versionLast;
    a[10] = versionFirstTwo;
    a[11] = mode;
    a[12] = online;
    a[13] = battery;
    a[14] = charging;
    a[17] = settings.dpiIndex;
    for (int i = 0; i < 6; ++i) PutLe16(&a[18 + 2 * i], settings.dpiLevels[i]);
    a[30] = settings.reportRate;
    a[31] = settings.reportFlag;
    a[32] = settings.scrollFlag;
    a[33] = settings.liftoffHeight;
    a[34] = settings.sensorFlag;
    a[35] = settings.highspeedMode;
    a[36] = settings.buttonRespondTime;
    PutLe16(&a[37], settings.lightSleep);
    PutLe16(&a[39], settings.deepSleep);
    return a;
}

std::optional<MouseFirmware::Report> MouseFirmware::Handle(const Report& r)
{
    // The decision rests only on the command bytes and is made before Answer runs. memoryChanged
    // therefore also fires for a 06 13 carrying an unknown parameter, or a 06 0F with a restore
    // kind other than 0x08 or 0xFF. Pairing (06 13 with parameter 09) is left out because it
    // changes no stored memory.
    const bool changesMemory =
        r[0] == 0x06 && (r[1] == 0x12 || r[1] == 0x0F || r[1] == 0x31 || (r[1] == 0x13 && r[5] != kStartPairing));
    std::optional<Report> answer = Answer(r);
    if (changesMemory && memoryChanged) memoryChanged(*this);
    return answer;
}

std::optional<MouseFirmware::Report> MouseFirmware::Answer(const Report& r)
{
    if (r[0] != 0x06) return std::nullopt;
    // The acknowledgement of a set command repeats only the report id and the command byte; bytes
    // 2..63 are zero.
    Report echo{};
    echo[0] = r[0];
    echo[1] = r[1];
    switch (r[1]) {
        case 0x05:
            return StatusAnswer(modeByte, 1);
        case 0x10:
        case 0x11:
            return echo;
        case 0x12:
            // The 36 record bytes come from request bytes 5..40, which always fit within the
            // 64-byte report.
            for (size_t i = 0; i < buttonRecords.size(); ++i) buttonRecords[i] = r[5 + i];
            return echo;
        case 0x13:
            switch (r[5]) {
                case kDpi:
                    // dpiCount is stored even when the index in r[7] is out of range and the level
                    // is dropped.
                    settings.dpiCount = r[6];
                    if (r[7] < settings.dpiLevels.size()) {
                        settings.dpiIndex = r[7];
                        uint16_t dpi = Le16(&r[8]);
                        // Stored as dpi / 50 - 1. For example 1600 gives 31, and 75 gives 0
                        // because integer division truncates. Values below 50 are also clamped to
                        // 0 rather than wrapping below zero.
                        settings.dpiLevels[r[7]] = dpi >= 50 ? static_cast<uint16_t>(dpi / 50 - 1) : 0;
                    }
                    break;
                case kReportRate:
                    settings.reportRate = r[6];
                    break;
                case kScroll:
                    settings.scrollFlag = r[6];
                    break;
                case kLiftoff:
                    settings.liftoffHeight = r[6];
                    break;
                case kSensor:
                    settings.sensorFlag = r[6];
                    break;
                case kHighspeed:
                    settings.highspeedMode = r[6];
                    break;
                case kStartPairing:
                    ++pairingRequests;
                    break;
                case kRespondTime:
                    settings.buttonRespondTime = r[6];
                    break;
                case kSleep:
                    settings.lightSleep = Le16(&r[6]);
                    settings.deepSleep = Le16(&r[8]);
                    break;
                default:
                    break;
            }
            return echo;
        case 0x0F: {
            // Restores are sent without waiting for an answer; the mouse sends none.
            if (r[5] == 0x08) {
                // Kind 0x08 resets only the settings; kind 0xFF also clears the button records and
                // empties the macro area.
                ++performanceRestores;
                settings = MouseSettings{};
            } else if (r[5] == 0xFF) {
                ++fullRestores;
                settings = MouseSettings{};
                buttonRecords.fill(0);
                macroArea.clear();
            }
            return std::nullopt;
        }
        case 0x31: {
            // The offset is little-endian in bytes 3 and 4. The count is capped at 59 because data
            // starts at byte 5 and 5 + 59 fills the 64-byte report. For example r[2] = 60 at
            // offset 0x0100 writes 59 bytes and grows the area to at least 315 bytes.
            size_t offset = static_cast<size_t>(r[3]) | (static_cast<size_t>(r[4]) << 8);
            size_t count = r[2] <= 59 ? r[2] : 59;
            if (macroArea.size() < offset + count) macroArea.resize(offset + count);
            for (size_t i = 0; i < count; ++i) macroArea[offset + i] = r[5 + i];
            return echo;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace kestry::sim
