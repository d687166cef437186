#include "device/button_records.h"

#include <algorithm>

#include "device/commands.h"

namespace kestry::device {
namespace {

constexpr ButtonRecord kDefaultRecords[kButtonCount] = {
    {0x10, 0x01, 0x00, 0x00}, {0x10, 0x02, 0x00, 0x00}, {0x10, 0x04, 0x00, 0x00},
    {0x10, 0x10, 0x00, 0x00}, {0x10, 0x08, 0x00, 0x00}, {0x10, 0x20, 0x00, 0x00},
    {0x10, 0x40, 0x00, 0x00}, {0x1F, 0x01, 0x00, 0x00}, {0x1F, 0x00, 0x00, 0x00},
};

// Mouse functions (kind 1), values 1-12: the whole record.
constexpr ButtonRecord kMouseFunctions[] = {
    {0x10, 0x01, 0x00, 0x00},  // 1 left click
    {0x10, 0x04, 0x00, 0x00},  // 2 middle click
    {0x10, 0x02, 0x00, 0x00},  // 3 right click
    {0x10, 0x01, 0x02, 0x00},  // 4 double click
    {0x10, 0x10, 0x00, 0x00},  // 5 forward
    {0x10, 0x08, 0x00, 0x00},  // 6 back
    {0x10, 0x20, 0x00, 0x00},  // 7 button 6
    {0x10, 0x40, 0x00, 0x00},  // 8 button 7
    {0x10, 0x00, 0x00, 0xFE},  // 9 scroll down
    {0x10, 0x00, 0x00, 0x02},  // 10 scroll up
    {0x1F, 0x01, 0x00, 0x00},  // 11 DPI up
    {0x1F, 0x00, 0x00, 0x00},  // 12 DPI down
};
// A mouse function outside the table still sets the mouse-action kind.
constexpr ButtonRecord kMouseActionOnly = {0x10, 0x00, 0x00, 0x00};

constexpr uint8_t kConsumerRecord = 0x30;
// Multimedia (kind 4): value → HID consumer usage; values without one change only the kind byte.
struct ConsumerUsage {
    int value;
    uint16_t usage;
};
constexpr ConsumerUsage kConsumerUsages[] = {
    {1, 0x0183},   // media player
    {2, 0x00CD},   // play/pause
    {3, 0x00B7},   // stop
    {4, 0x00B6},   // previous track
    {5, 0x00B5},   // next track
    {6, 0x00E9},   // volume up
    {7, 0x00EA},   // volume down
    {8, 0x00E2},   // mute
    {12, 0x0192},  // calculator
    {13, 0x018A},  // mail
};

// System shortcuts (kind 7), values 1-37: bytes 0-2 of the record.
constexpr std::array<uint8_t, 3> kShortcuts[] = {
    {0x20, 0x01, 0x1B},  // 1 Ctrl+X
    {0x20, 0x01, 0x06},  // 2 Ctrl+C
    {0x20, 0x01, 0x19},  // 3 Ctrl+V
    {0x20, 0x01, 0x16},  // 4 Ctrl+S
    {0x20, 0x01, 0x13},  // 5 Ctrl+P
    {0x20, 0x01, 0x04},  // 6 Ctrl+A
    {0x20, 0x01, 0x1D},  // 7 Ctrl+Z
    {0x20, 0x01, 0x1C},  // 8 Ctrl+Y
    {0x20, 0x08, 0x16},  // 9 GUI+S
    {0x20, 0x08, 0x13},  // 10 GUI+P
    {0x20, 0x01, 0x2E},  // 11 Ctrl+=
    {0x20, 0x01, 0x2D},  // 12 Ctrl+-
    {0x20, 0x0A, 0x16},  // 13 Shift+GUI+S
    {0x20, 0x08, 0x36},  // 14 GUI+,
    {0x20, 0x08, 0x0B},  // 15 GUI+H
    {0x20, 0x08, 0x08},  // 16 GUI+E
    {0x20, 0x08, 0x15},  // 17 GUI+R
    {0x20, 0x08, 0x07},  // 18 GUI+D
    {0x20, 0x08, 0x36},  // 19 GUI+,
    {0x20, 0x04, 0x2B},  // 20 Alt+Tab
    {0x20, 0x04, 0x3D},  // 21 Alt+F4
    {0x20, 0x08, 0x52},  // 22 GUI+Up
    {0x20, 0x08, 0x10},  // 23 GUI+M
    {0x20, 0x08, 0x0F},  // 24 GUI+L
    {0x20, 0x03, 0x29},  // 25 Ctrl+Shift+Esc
    {0x20, 0x08, 0x1B},  // 26 GUI+X
    {0x40, 0x01, 0x00},  // 27
    {0x40, 0x02, 0x00},  // 28
    {0x40, 0x04, 0x00},  // 29
    {0x20, 0x09, 0x12},  // 30 Ctrl+GUI+O
    {0x20, 0x08, 0x2E},  // 31 GUI+=
    {0x20, 0x08, 0x0A},  // 32 GUI+G
    {0x20, 0x09, 0x07},  // 33 Ctrl+GUI+D
    {0x20, 0x09, 0x50},  // 34 Ctrl+GUI+Left
    {0x20, 0x09, 0x4F},  // 35 Ctrl+GUI+Right
    {0x20, 0x09, 0x3D},  // 36 Ctrl+GUI+F4
    {0x20, 0x08, 0x2B},  // 37 GUI+Tab
};

constexpr uint8_t kKeyboardRecord = 0x20;
constexpr uint8_t kMacroRecord = 0x60;
constexpr int kFirstModifierUsage = 0xE0;
constexpr int kLastModifierUsage = 0xE7;
// Host-action record ids travel in one byte.
constexpr int kMaxRecordId = 255;

uint8_t LowByte(int v)
{
    return static_cast<uint8_t>(v & 0xFF);
}

uint8_t SaturatedByte(int v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 0xFF));
}

bool IsModifierUsage(int usage)
{
    return usage >= kFirstModifierUsage && usage <= kLastModifierUsage;
}

// A keyboard record's key byte: a modifier usage becomes its bit.
uint8_t KeyByte(int usage)
{
    return IsModifierUsage(usage) ? static_cast<uint8_t>(1 << (usage - kFirstModifierUsage)) : LowByte(usage);
}

template <typename Table>
bool InTable(const Table& table, int value)
{
    return value >= 1 && static_cast<size_t>(value) <= std::size(table);
}

}  // namespace

ButtonRecord DefaultButtonRecord(int keyCode)
{
    if (keyCode < 0 || keyCode >= kButtonCount) return {};
    return kDefaultRecords[keyCode];
}

void EncodeButtonRecord(const store::KeyAssignmentRecord& a, const MacroPositionLookup& macroPosition,
                        ButtonRecord& record)
{
    switch (a.macroType) {
        case kKindMouse:
            record = InTable(kMouseFunctions, a.macroValue) ? kMouseFunctions[a.macroValue - 1] : kMouseActionOnly;
            break;
        case kKindKeyboard:
            if (a.macroValue2 == 0 && IsModifierUsage(a.macroValue)) {
                record = {kKeyboardRecord, KeyByte(a.macroValue), 0x00, KeyByte(a.macroValue3)};
            } else {
                record = {kKeyboardRecord, LowByte(a.macroValue2), KeyByte(a.macroValue), KeyByte(a.macroValue3)};
            }
            break;
        case kKindMultimedia:
            record[0] = kConsumerRecord;
            for (const ConsumerUsage& c : kConsumerUsages) {
                if (c.value != a.macroValue) continue;
                record[1] = LowByte(c.usage);
                if (c.usage > 0xFF) record[2] = static_cast<uint8_t>(c.usage >> 8);
            }
            break;
        case kKindMacro: {
            const int position = macroPosition ? macroPosition(a.macroValue) : -1;
            if (position < 0) break;
            // Repeat values saturate: a count of 300 must not play 44 times.
            record = {kMacroRecord, LowByte(position), SaturatedByte(a.macroValue2), SaturatedByte(a.macroValue3)};
            break;
        }
        case kKindShortcut:
            if (InTable(kShortcuts, a.macroValue)) {
                const auto& s = kShortcuts[a.macroValue - 1];
                record[0] = s[0];
                record[1] = s[1];
                record[2] = s[2];
            }
            break;
        case kKindDisable:
            record = {0x00, 0x00, 0x00, 0x00};
            break;
        case kKindProgram:
        case kKindWebPage:
        case kKindText:
            // The mouse reports the id in one byte: a larger id would name another row.
            if (a.macroValue >= 1 && a.macroValue <= kMaxRecordId)
                record = {kHostActionRecord, static_cast<uint8_t>(a.macroType), static_cast<uint8_t>(a.macroValue),
                          0x00};
            break;
        default:
            break;
    }
}

std::array<ButtonRecord, kButtonCount> EncodeButtonRecords(const std::vector<store::KeyAssignmentRecord>& assignments,
                                                           const MacroPositionLookup& macroPosition)
{
    std::array<ButtonRecord, kButtonCount> records{};
    for (int k = 0; k < kButtonCount; ++k) records[k] = DefaultButtonRecord(k);
    for (const auto& a : assignments) {
        // Key codes come from imported files too: one outside the report would write past it.
        if (a.keyCode < 0 || a.keyCode >= kButtonCount) continue;
        ButtonRecord r = DefaultButtonRecord(a.keyCode);
        EncodeButtonRecord(a, macroPosition, r);
        records[a.keyCode] = r;
    }
    return records;
}

Report BuildButtonReport(const std::array<ButtonRecord, kButtonCount>& records)
{
    Report r = MakeCommand(Command::ButtonRecords);
    for (int k = 0; k < kButtonCount; ++k)
        for (int b = 0; b < 4; ++b) r[5 + 4 * k + b] = records[k][b];
    return r;
}

}  // namespace kestry::device
