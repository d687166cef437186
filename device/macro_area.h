#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/protocol.h"
#include "store/records.h"

namespace kestry::device {

// The mouse's macro memory: a directory of 32 little-endian offsets, then each
// macro's event records, its end record and four zero bytes.
inline constexpr size_t kMacroAreaMax = 4000;
inline constexpr size_t kMacroDirectoryEntries = 32;
inline constexpr size_t kMacroDirectorySize = 2 * kMacroDirectoryEntries;
inline constexpr size_t kMacroChunkSize = 59;
inline constexpr uint32_t kMacroChunkPauseMs = 10;

// One stored macro with its events in record-index order.
struct MacroInput {
    int macroId = 0;
    std::vector<store::MacroEventRecord> events;
};

struct MacroArea {
    // At least kMacroAreaMax + kMacroChunkSize bytes, zero beyond `length`, so
    // the last chunk may read its full 59 bytes.
    std::vector<uint8_t> bytes;
    size_t length = kMacroDirectorySize;
    // Macro ids by directory position; 0 where no macro was written.
    std::vector<int> positions;
    // Macros that are not in the area: beyond the 32 directory entries, or
    // too large for what is left of the 4000 bytes. Their buttons keep their
    // default record.
    std::vector<int> leftOut;

    // The directory position of a macro written to the area, or -1.
    int PositionOf(int macroId) const;
};

// Builds the area from the macros in list order. A macro is written only when
// it is among the first 32 and its records, end record and zero bytes fit.
MacroArea BuildMacroArea(const std::vector<MacroInput>& macros);

// The 4-byte event records of one macro (its key-ups for keys left down
// appended, each event's delay saturated to 16 bits), followed by the end
// record and four zero bytes.
std::vector<uint8_t> EncodeMacro(const std::vector<store::MacroEventRecord>& events);

// The download reports: 06 31 n lo hi and 59 area bytes, for chunk k = 0 to
// length / 59 (inclusive); n = 59, or length mod 59 for the last.
std::vector<Report> MacroAreaChunks(const MacroArea& area);

}  // namespace kestry::device
