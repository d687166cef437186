/*
 * Encodes stored macro events into the mouse's 4-byte records, packs the macros into one area
 * behind a directory of offsets, and cuts that area into download reports. EncodeMacro closes keys
 * left down, folds delay rows into the next record's delay and appends the end record.
 * BuildMacroArea places the encoded macros in list order, skipping those that do not fit.
 * MacroAreaChunks slices the bytes up to length into 59-byte reports.
 */
#include "device/macro_area.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "device/commands.h"
#include "device/key_tables.h"

namespace kestry::device {
namespace {

// Event types of the macro store.
enum EventType : int {
    kDelayOnly = 1,
    kKeyDown = 2,
    kKeyUp = 3,
    kButtonDown = 4,
    kButtonUp = 5,
    kWheelUp = 6,
    kWheelDown = 7,
    kRawFirst = 8,
    kRawLast = 11,
    kRawPair = 12,
};

constexpr int kStartDelayMs = 10;
constexpr int kClosingKeyUpDelayMs = 10;
constexpr int kEndDelayMin = 10;
constexpr int kEndDelayMax = 10000;
constexpr int kRecordDelayMax = 0xFFFF;
constexpr uint8_t kEndKind = 0x83;
constexpr uint8_t kEndCode = 0x01;
constexpr size_t kZeroTail = 4;

struct Record {
    int delay;  // bytes 0-1, little-endian; -1: bytes 0-1 are given in raw
    uint8_t raw0 = 0, raw1 = 0;
    uint8_t kind = 0;
    uint8_t code = 0;
};

bool Mentions(const std::string& text, std::string_view what)
{
    return text.find(what) != std::string::npos;
}

uint8_t Low(int v)
{
    return static_cast<uint8_t>(v & 0xFF);
}

// Modifier keys go by their modifier bit with kinds 0x41/0x01, other keys by usage with 0x42/0x02;
// only the low byte is kept.
Record EventRecord(const store::MacroEventRecord& e, int pendingDelay)
{
    const bool modifier = IsModifierVirtualKey(e.value);
    const uint8_t keyCode = Low(modifier ? ModifierBit(e.value) : VirtualKeyToUsage(e.value));
    switch (e.type) {
        case kKeyDown:
            return {pendingDelay, 0, 0, static_cast<uint8_t>(modifier ? 0x41 : 0x42), keyCode};
        case kKeyUp:
            return {pendingDelay, 0, 0, static_cast<uint8_t>(modifier ? 0x01 : 0x02), keyCode};
        case kButtonDown:
        case kButtonUp:
            // A button event whose description mentions scrolling becomes a wheel record instead
            // of a press or release.
            if (Mentions(e.description, "Scroll Up")) return {pendingDelay, 0, 0, 0x44, 0x01};
            if (Mentions(e.description, "Scroll Down")) return {pendingDelay, 0, 0, 0x44, 0xFF};
            return {pendingDelay, 0, 0, static_cast<uint8_t>(e.type == kButtonDown ? 0x43 : 0x03), Low(e.value)};
        // Wheel records carry delay 0; the pending delay is left for the next key or button
        // record.
        case kWheelUp:
            return {0, 0, 0, 0x44, 0x01};
        case kWheelDown:
            return {0, 0, 0, 0x44, 0xFF};
        // Example: value 0x0203 gives b0 = 3 and b1 = 2, no flag bits, and code (3 << 4) + 2 =
        // 0x32.
        case kRawPair: {
            const int b0 = e.value & 0xFF;
            const int b1 = (e.value >> 8) & 0xFF;
            const uint8_t flags = static_cast<uint8_t>((b0 >= 0x80 ? 0x80 : 0) | (b1 >= 0x80 ? 0x40 : 0));
            return {-1, 0, flags, 0x06, Low((b0 << 4) + (b1 & 0x0F))};
        }
        default:
            if (e.type >= kRawFirst && e.type <= kRawLast) return {0, 0, 0, 0x06, Low(e.value)};
            return {0, 0, 0, 0, 0};
    }
}

void Append(std::vector<uint8_t>& out, const Record& r)
{
    if (r.delay < 0) {
        out.push_back(r.raw0);
        out.push_back(r.raw1);
    } else {
        // Delays saturate: 70000 ms must not become 4464 ms.
        const int d = std::clamp(r.delay, 0, kRecordDelayMax);
        out.push_back(Low(d));
        out.push_back(Low(d >> 8));
    }
    out.push_back(r.kind);
    out.push_back(r.code);
}

// The events with a key-up appended for every key whose last key-down has no later key-up,
// in the order the keys first went down.
std::vector<store::MacroEventRecord> WithOpenKeysClosed(const std::vector<store::MacroEventRecord>& events)
{
    // order keeps keys by first key-down, and down keeps each key's latest state. Example: A down,
    // B down, A up closes only B, with 10 ms.
    std::vector<int> order;
    std::map<int, bool> down;
    for (const auto& e : events) {
        if (e.type == kKeyDown) {
            if (!down.count(e.value)) order.push_back(e.value);
            down[e.value] = true;
        } else if (e.type == kKeyUp) {
            down[e.value] = false;
        }
    }
    std::vector<store::MacroEventRecord> out = events;
    for (int code : order) {
        if (!down[code]) continue;
        store::MacroEventRecord up;
        up.type = kKeyUp;
        up.value = code;
        up.delayTime = kClosingKeyUpDelayMs;
        out.push_back(up);
    }
    return out;
}

}  // namespace

std::vector<uint8_t> EncodeMacro(const std::vector<store::MacroEventRecord>& stored)
{
    std::vector<uint8_t> out;
    // Each record carries the delay stored with the previous key or button event, and the first
    // waits 10 ms. Example: key events with delays 50 and 80 give records with 10 and 50, and the
    // end record gets 80.
    int pending = kStartDelayMs;
    for (const auto& e : WithOpenKeysClosed(stored)) {
        // A delay row is no input: its pause lengthens the wait before the next event.
        if (e.type == kDelayOnly) {
            // Delay rows add up, capped at 0xFFFF; negative delays count as 0.
            pending = std::min(pending + std::max(e.delayTime, 0), kRecordDelayMax);
            continue;
        }
        Append(out, EventRecord(e, pending));
        if (e.type >= kKeyDown && e.type <= kButtonUp) pending = e.delayTime;
    }
    // A macro without events still gets its end: the mouse would otherwise run on into the next one.
    const int endDelay = pending <= 0 ? kEndDelayMin : std::min(pending, kEndDelayMax);
    Append(out, {endDelay, 0, 0, kEndKind, kEndCode});
    out.insert(out.end(), kZeroTail, 0);
    return out;
}

int MacroArea::PositionOf(int macroId) const
{
    // Empty slots hold 0, so id 0 must not match them.
    if (macroId == 0) return -1;
    for (size_t i = 0; i < positions.size(); ++i)
        if (positions[i] == macroId) return static_cast<int>(i);
    return -1;
}

MacroArea BuildMacroArea(const std::vector<MacroInput>& macros)
{
    MacroArea area;
    // The zeros make skipped slots' directory entries 0 and let the last chunk read zeros.
    area.bytes.assign(kMacroAreaMax + kMacroChunkSize, 0);
    area.positions.assign(std::min(macros.size(), kMacroDirectoryEntries), 0);
    size_t offset = kMacroDirectorySize;
    for (size_t i = 0; i < macros.size(); ++i) {
        const MacroInput& m = macros[i];
        if (i >= kMacroDirectoryEntries) {
            area.leftOut.push_back(m.macroId);
            continue;
        }
        const std::vector<uint8_t> encoded = EncodeMacro(m.events);
        // A macro too large is skipped without stopping; a later, smaller one may still fit.
        if (offset + encoded.size() > kMacroAreaMax) {
            area.leftOut.push_back(m.macroId);
            continue;
        }
        area.bytes[2 * i] = static_cast<uint8_t>(offset & 0xFF);
        area.bytes[2 * i + 1] = static_cast<uint8_t>(offset >> 8);
        std::copy(encoded.begin(), encoded.end(), area.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        area.positions[i] = m.macroId;
        offset += encoded.size();
    }
    area.length = offset;
    return area;
}

std::vector<Report> MacroAreaChunks(const MacroArea& area)
{
    std::vector<Report> chunks;
    // Example: length 64 gives last = 1; chunk 0 carries 59 bytes at offset 0, and chunk 1 carries
    // 5 at offset 59. A multiple of 59 ends with a count of 0.
    const size_t last = area.length / kMacroChunkSize;
    for (size_t k = 0; k <= last; ++k) {
        const size_t offset = k * kMacroChunkSize;
        Report r = MakeCommand(Command::MacroChunk);
        r[2] = static_cast<uint8_t>(k == last ? area.length % kMacroChunkSize : kMacroChunkSize);
        r[3] = static_cast<uint8_t>(offset & 0xFF);
        r[4] = static_cast<uint8_t>(offset >> 8);
        for (size_t b = 0; b < kMacroChunkSize; ++b)
            r[5 + b] = offset + b < area.bytes.size() ? area.bytes[offset + b] : 0;
        chunks.push_back(r);
    }
    return chunks;
}

}  // namespace kestry::device
