// Key-code tables, button records and the macro area.
#include <gtest/gtest.h>

#include <string>

#include "device/button_records.h"
#include "device/key_tables.h"
#include "device/macro_area.h"

using namespace kestry;
using namespace kestry::device;

namespace {

// Formats bytes as uppercase hex pairs separated by single spaces, the same form Record4 uses.
std::string Hex(const uint8_t* p, size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += digits[p[i] >> 4];
        s += digits[p[i] & 0x0F];
    }
    return s;
}

std::string Hex(const ButtonRecord& r)
{
    return Hex(r.data(), r.size());
}

// Builds a stored assignment row with just the fields the encoders read.
store::KeyAssignmentRecord Row(int keyCode, int kind, int value, int value2 = 0, int value3 = 0)
{
    store::KeyAssignmentRecord r;
    r.keyCode = keyCode;
    r.macroType = kind;
    r.macroValue = value;
    r.macroValue2 = value2;
    r.macroValue3 = value3;
    return r;
}

// Builds one macro event; the description matters only where the encoding reads it, as in the
// scroll case.
store::MacroEventRecord Event(int type, int value, int delay, std::string description = {})
{
    store::MacroEventRecord e;
    e.type = type;
    e.value = value;
    e.delayTime = delay;
    e.description = std::move(description);
    return e;
}

// A macro of `pairs` key-down/key-up pairs of the A key.
MacroInput KeyMacro(int id, int pairs)
{
    MacroInput m;
    m.macroId = id;
    for (int i = 0; i < pairs; ++i) {
        // Each pair encodes as 8 bytes, so a macro of n pairs takes 8n + 8 bytes with its end
        // record.
        m.events.push_back(Event(2, 0x41, 20));
        m.events.push_back(Event(3, 0x41, 20));
    }
    return m;
}

}  // namespace

// Each case carries its function as a pointer, so one loop checks all four tables.
TEST(KeyTables, TranslateBetweenKeysUsagesBitsAndNames)
{
    struct Case {
        int (*fn)(int);
        const char* name;
        int in, out;
    } cases[] = {
        {VirtualKeyToUsage, "vk", 0x41, 0x04},
        {VirtualKeyToUsage, "vk", 0x5A, 0x1D},
        {VirtualKeyToUsage, "vk", 0x31, 0x1E},
        {VirtualKeyToUsage, "vk", 0x30, 0x27},
        {VirtualKeyToUsage, "vk", 0x70, 0x3A},
        {VirtualKeyToUsage, "vk", 0x87, 0x73},
        {VirtualKeyToUsage, "vk", 666, 0x32},
        {VirtualKeyToUsage, "vk", 0xA2, 0xE0},
        {VirtualKeyToUsage, "vk", 0x5C, 0xE7},
        {VirtualKeyToUsage, "vk", 0x89, 0x89},
        {VirtualKeyToUsage, "vk", 302, 0xEB},
        {VirtualKeyToUsage, "vk", 0x07, 0},
        {UsageToVirtualKey, "usage", 0x04, 0x41},
        {UsageToVirtualKey, "usage", 0x27, 0x30},
        {UsageToVirtualKey, "usage", 0x58, 0xFD},
        {UsageToVirtualKey, "usage", 0x32, 666},
        {UsageToVirtualKey, "usage", 0xE4, 0x5D},
        {UsageToVirtualKey, "usage", 0xE5, 0x10},
        {UsageToVirtualKey, "usage", 0xE3, 0x5B},
        {UsageToVirtualKey, "usage", 0x68, 0},
        {UsageToVirtualKey, "usage", 0xE7, 0},
        {ModifierBit, "bit", 0x5B, 0x08},
        {ModifierBit, "bit", 0xE7, 0x80},
        {ModifierBit, "bit", 0xA1, 0x20},
        {ModifierBit, "bit", 0xE6, 0x40},
        {ModifierBit, "bit", 0, 0},
        {ModifierBit, "bit", 0x41, 0x41},
        {UsageModifierBit, "usage bit", 0xE0, 0x01},
        {UsageModifierBit, "usage bit", 0xE7, 0x80},
        {UsageModifierBit, "usage bit", 0x06, 0x06},
    };
    // The table name and the input in hex are streamed when a case fails.
    for (const auto& c : cases) EXPECT_EQ(c.fn(c.in), c.out) << c.name << " " << std::hex << c.in;

    // Every key the reverse table covers comes back as itself.
    for (int vk = 0; vk < 0x200; ++vk) {
        const int usage = VirtualKeyToUsage(vk);
        if (usage >= 0x04 && usage <= 0x63 && usage != 0x58) {
            EXPECT_EQ(UsageToVirtualKey(usage), vk) << vk;
        }
    }

    struct NameCase {
        int usage;
        const char* name;
    } names[] = {{0x04, "A"},   {0x27, "0"},  {0x28, "Enter"},   {0x58, "Enter"}, {0x31, "\\"},
                 {0x45, "F12"}, {0x54, "//"}, {0x63, "Num Del"}, {0xE0, "Ctrl"},  {0xE3, "Windows"},
                 {0xE7, ""},    {0x32, ""},   {0x68, "F13"},     {0x73, "F24"},   {0x74, ""}};
    // Usages without a name give an empty string.
    for (const auto& n : names) EXPECT_EQ(UsageName(n.usage), n.name) << std::hex << n.usage;
    // Names match regardless of case; an unknown name gives 0.
    EXPECT_EQ(UsageFromName("page up"), 0x4B);
    EXPECT_EQ(UsageFromName("ctrl"), 0xE0);
    EXPECT_EQ(UsageFromName("nope"), 0);
}

// Five header bytes and nine four-byte records make 41 bytes; everything after them must stay
// zero.
TEST(ButtonRecords, WithoutAssignmentsTheReportCarriesTheNineDefaults)
{
    const Report r = BuildButtonReport(EncodeButtonRecords({}, {}));
    EXPECT_EQ(Hex(r.data(), 41),
              "06 12 20 00 00 10 01 00 00 10 02 00 00 10 04 00 00 10 10 00 00 10 08 00 00 10 20 00 00 10 40 00 00 "
              "1F 01 00 00 1F 00 00 00");
    for (size_t i = 41; i < r.size(); ++i) EXPECT_EQ(r[i], 0) << i;
}

// Every kind of assignment, on button 3 (default 10 10 00 00); macro 7 sits at position 2.
TEST(ButtonRecords, EveryKindEncodesAsItsTableSays)
{
    struct Case {
        int kind, value, value2, value3;
        const char* record;
    } cases[] = {
        {1, 1, 0, 0, "10 01 00 00"},
        {1, 2, 0, 0, "10 04 00 00"},
        {1, 3, 0, 0, "10 02 00 00"},
        {1, 4, 0, 0, "10 01 02 00"},
        {1, 5, 0, 0, "10 10 00 00"},
        {1, 6, 0, 0, "10 08 00 00"},
        {1, 7, 0, 0, "10 20 00 00"},
        {1, 8, 0, 0, "10 40 00 00"},
        {1, 9, 0, 0, "10 00 00 FE"},
        {1, 10, 0, 0, "10 00 00 02"},
        {1, 11, 0, 0, "1F 01 00 00"},
        {1, 12, 0, 0, "1F 00 00 00"},
        {1, 13, 0, 0, "10 00 00 00"},
        // keyboard: Ctrl+C; a modifier alone; a modifier as the second key
        {2, 0x06, 0x01, 0, "20 01 06 00"},
        {2, 0xE1, 0, 0, "20 02 00 00"},
        {2, 0x04, 0x02, 0xE0, "20 02 04 01"},
        // multimedia: two-byte and one-byte usages; 9-11 change only the kind byte
        {4, 1, 0, 0, "30 83 01 00"},
        {4, 2, 0, 0, "30 CD 00 00"},
        {4, 3, 0, 0, "30 B7 00 00"},
        {4, 4, 0, 0, "30 B6 00 00"},
        {4, 5, 0, 0, "30 B5 00 00"},
        {4, 6, 0, 0, "30 E9 00 00"},
        {4, 7, 0, 0, "30 EA 00 00"},
        {4, 8, 0, 0, "30 E2 00 00"},
        {4, 9, 0, 0, "30 10 00 00"},
        {4, 12, 0, 0, "30 92 01 00"},
        {4, 13, 0, 0, "30 8A 01 00"},
        // macro: position, repeat values (saturated); a macro not in the area keeps the default
        {5, 7, 1, 3, "60 02 01 03"},
        {5, 7, 300, 0, "60 02 FF 00"},
        {5, 8, 1, 1, "10 10 00 00"},
        // system shortcuts; byte 3 stays the default's
        {7, 1, 0, 0, "20 01 1B 00"},
        {7, 13, 0, 0, "20 0A 16 00"},
        {7, 25, 0, 0, "20 03 29 00"},
        {7, 27, 0, 0, "40 01 00 00"},
        {7, 29, 0, 0, "40 04 00 00"},
        {7, 37, 0, 0, "20 08 2B 00"},
        {7, 38, 0, 0, "10 10 00 00"},
        {8, 1, 0, 0, "00 00 00 00"},
        // host actions; an id the mouse cannot carry keeps the default
        {9, 12, 0, 0, "50 09 0C 00"},
        {10, 255, 0, 0, "50 0A FF 00"},
        {11, 3, 0, 0, "50 0B 03 00"},
        {9, 256, 0, 0, "10 10 00 00"},
        {10, 300, 0, 0, "10 10 00 00"},
        {11, 0, 0, 0, "10 10 00 00"},
        // not offered
        {0, 5, 0, 0, "10 10 00 00"},
        {3, 5, 0, 0, "10 10 00 00"},
        {6, 5, 0, 0, "10 10 00 00"},
        {12, 5, 0, 0, "10 10 00 00"},
    };
    // Only macro 7 is in the area, at position 2; any other id gives -1, as an absent macro does.
    const MacroPositionLookup positions = [](int id) { return id == 7 ? 2 : -1; };
    for (const auto& c : cases) {
        // Each case starts from button 3's default, so a row that cannot be encoded leaves 10 10
        // 00 00.
        ButtonRecord r = DefaultButtonRecord(3);
        EncodeButtonRecord(Row(3, c.kind, c.value, c.value2, c.value3), positions, r);
        EXPECT_EQ(Hex(r), c.record) << "kind " << c.kind << " value " << c.value;
    }
}

// Key codes come from imported files and the device file unchecked: none may write outside the nine records.
TEST(ButtonRecords, RowsOutsideTheNineButtonsAreSkipped)
{
    // Key codes 9, 15, -1 and 1000 lie outside 0 to 8 and are dropped; 8 and 0 are encoded.
    const auto records = EncodeButtonRecords(
        {Row(9, 8, 1), Row(15, 8, 1), Row(-1, 8, 1), Row(1000, 8, 1), Row(8, 8, 1), Row(0, 2, 0x06, 0x01)}, {});
    const Report r = BuildButtonReport(records);
    EXPECT_EQ(Hex(records[0]), "20 01 06 00");
    // Record 7 got no row and keeps its default.
    EXPECT_EQ(Hex(records[7]), "1F 01 00 00");
    EXPECT_EQ(Hex(records[8]), "00 00 00 00");
    // Nothing past the nine records was written.
    for (size_t i = 41; i < r.size(); ++i) EXPECT_EQ(r[i], 0) << i;
}

TEST(MacroArea, TheAMacroAndItsEndRecord)
{
    MacroInput a{4, {Event(2, 0x41, 50), Event(3, 0x41, 0)}};
    const MacroArea area = BuildMacroArea({a});
    // 64 directory bytes, 8 for the two events and 8 for the end record.
    EXPECT_EQ(area.length, 80u);
    // The first directory entry points at 64, the first byte after the directory.
    EXPECT_EQ(Hex(area.bytes.data(), 2), "40 00");
    EXPECT_EQ(Hex(&area.bytes[64], 16), "0A 00 42 04 32 00 02 04 0A 00 83 01 00 00 00 00");
    EXPECT_EQ(area.PositionOf(4), 0);
    EXPECT_EQ(area.PositionOf(5), -1);
    EXPECT_TRUE(area.leftOut.empty());
}

TEST(MacroArea, EventRecordsByType)
{
    struct Case {
        const char* what;
        std::vector<store::MacroEventRecord> events;
        const char* bytes;  // the records after the directory, end record and zeros included
    } cases[] = {
        {"modifier and other key; pending delays move on",
         {Event(2, 0xA2, 30), Event(2, 0x43, 40), Event(3, 0x43, 50), Event(3, 0xA2, 60)},
         "0A 00 41 01 1E 00 42 06 28 00 02 06 32 00 01 01 3C 00 83 01 00 00 00 00"},
        {"buttons, scroll descriptions, wheel steps",
         {Event(4, 1, 20), Event(5, 1, 30), Event(4, 0, 40, "↓  Scroll Up"), Event(5, 0, 50, "↑  Scroll Down"),
          Event(6, 1, 99), Event(7, 255, 99)},
         "0A 00 43 01 14 00 03 01 1E 00 44 01 28 00 44 FF 00 00 44 01 00 00 44 FF 32 00 83 01 00 00 00 00"},
        {"raw events; type 12 packs two bytes; unknown types are zero",
         {Event(8, 0x1234, 99), Event(11, 0x7F, 99), Event(12, 0x8190, 99), Event(13, 5, 5)},
         "00 00 06 34 00 00 06 7F 00 C0 06 01 00 00 00 00 0A 00 83 01 00 00 00 00"},
        {"delay rows write nothing and lengthen the wait before the next event",
         {Event(1, 0, 500), Event(2, 0x41, 20), Event(1, 0, 300), Event(1, 0, 70000), Event(3, 0x41, 30),
          Event(1, 0, 40)},
         "FE 01 42 04 FF FF 02 04 46 00 83 01 00 00 00 00"},
        {"keys left down are let go with 10 ms, in the order they went down",
         {Event(2, 0x41, 25), Event(2, 0xA0, 35), Event(2, 0x42, 45), Event(3, 0x42, 55)},
         "0A 00 42 04 19 00 41 02 23 00 42 05 2D 00 02 05 37 00 02 04 0A 00 01 02 0A 00 83 01 00 00 00 00"},
        {"delays saturate; the end delay is clamped to 10-10000",
         {Event(2, 0x41, 70000), Event(3, 0x41, 20000)},
         "0A 00 42 04 FF FF 02 04 10 27 83 01 00 00 00 00"},
        {"a negative delay is 0; an end delay of 0 is 10",
         {Event(2, 0x41, -5), Event(3, 0x41, 0)},
         "0A 00 42 04 00 00 02 04 0A 00 83 01 00 00 00 00"},
        {"a macro without events still ends", {}, "0A 00 83 01 00 00 00 00"},
    };
    for (const auto& c : cases) {
        // EncodeMacro gives one macro's bytes without a directory, so each case checks the event
        // records alone.
        const auto bytes = EncodeMacro(c.events);
        EXPECT_EQ(Hex(bytes.data(), bytes.size()), c.bytes) << c.what;
    }
}

// An empty macro used to get a directory entry and nothing else, so its button played the next macro.
TEST(MacroArea, AMacroWithoutEventsDoesNotRunIntoTheNext)
{
    // The empty macro still gets its 8-byte end record at 64, so the second macro starts at 72
    // (0x48).
    const MacroArea area = BuildMacroArea({{1, {}}, KeyMacro(2, 1)});
    EXPECT_EQ(Hex(area.bytes.data(), 4), "40 00 48 00");
    EXPECT_EQ(Hex(&area.bytes[64], 8), "0A 00 83 01 00 00 00 00");
    EXPECT_EQ(area.length, 64u + 8 + 16);
}

// Six recorded macros of 200 events need 4848 bytes: the ones that do not fit are left out whole.
TEST(MacroArea, MacrosThatDoNotFitAreLeftOutWhole)
{
    std::vector<MacroInput> macros;
    for (int id = 1; id <= 6; ++id) macros.push_back(KeyMacro(id, 100));  // 808 bytes each
    macros.push_back(KeyMacro(7, 10));                                    // 88 bytes: still fits
    const MacroArea area = BuildMacroArea(macros);
    // Macros 5 and 6 would bring the length to 4104 and 4912, past 4000, so they are left out;
    // macro 7's 88 bytes still fit after the first four.
    EXPECT_EQ(area.leftOut, (std::vector<int>{5, 6}));
    // 64 + 4 × 808 = 3296, plus 88 gives 3384.
    EXPECT_EQ(area.length, 64u + 4 * 808 + 88);
    EXPECT_LE(area.length, kMacroAreaMax);
    // The buffer holds at least one chunk beyond the limit, so a chunk starting near the end stays
    // inside it.
    EXPECT_GE(area.bytes.size(), kMacroAreaMax + kMacroChunkSize);
    // Bytes 8 to 13 are directory entries 4, 5 and 6; entry 6 holds 3296 = 0x0CE0 in little-endian
    // order.
    EXPECT_EQ(Hex(&area.bytes[8], 6), "00 00 00 00 E0 0C");  // entries 4 and 5 empty, entry 6 at 3296
    EXPECT_EQ(area.PositionOf(5), -1);
    // Positions are directory indexes, so the seventh macro is at 6 although two before it were
    // left out.
    EXPECT_EQ(area.PositionOf(7), 6);
    // The last byte of the area is macro 7's last zero; nothing past the length is written.
    for (size_t i = area.length; i < area.bytes.size(); ++i) ASSERT_EQ(area.bytes[i], 0) << i;

    // Their buttons keep the default instead of playing a neighbour.
    const auto records =
        EncodeButtonRecords({Row(3, 5, 5, 1, 1), Row(4, 5, 7, 1, 1)}, [&](int id) { return area.PositionOf(id); });
    // Button 3 plays macro 5, which was left out, so it keeps the default record.
    EXPECT_EQ(Hex(records[3]), "10 10 00 00");
    // Button 4 plays macro 7 at position 6.
    EXPECT_EQ(Hex(records[4]), "60 06 01 01");
}

TEST(MacroArea, TheLimitIsExactly4000Bytes)
{
    // 64 + 982 * 4 + 8 = 4000.
    MacroInput exact = KeyMacro(1, 491);
    // 491 pairs give 982 events.
    EXPECT_EQ(BuildMacroArea({exact}).length, 4000u);
    // One more 4-byte event makes 4004, past the limit, so the only macro is dropped.
    exact.events.push_back(Event(6, 1, 0));
    const MacroArea over = BuildMacroArea({exact});
    // A length of 64 means only the directory remains.
    EXPECT_EQ(over.length, 64u);
    EXPECT_EQ(over.leftOut, (std::vector<int>{1}));
}

// The directory has 32 entries: a 33rd macro's entry would overwrite macro 0's events.
TEST(MacroArea, ThirtyThreeMacrosKeepTheFirstOnesIntact)
{
    std::vector<MacroInput> macros;
    // Each one-pair macro takes 16 bytes.
    for (int id = 1; id <= 33; ++id) macros.push_back(KeyMacro(id, 1));
    const MacroArea area = BuildMacroArea(macros);
    // The 33rd has no directory slot and is left out although its bytes would fit.
    EXPECT_EQ(area.leftOut, (std::vector<int>{33}));
    // Macro 1's events still begin at 64.
    EXPECT_EQ(Hex(&area.bytes[64], 4), "0A 00 42 04");
    EXPECT_EQ(area.PositionOf(32), 31);
    // 64 + 32 × 16 = 576.
    EXPECT_EQ(area.length, 64u + 32 * 16);
}

TEST(MacroArea, ChunksOf59BytesWithTheLastShort)
{
    // A hand-made area of 118 bytes numbered 1 to 118, exactly two full chunks.
    MacroArea area;
    area.bytes.assign(kMacroAreaMax + kMacroChunkSize, 0);
    for (size_t i = 0; i < 118; ++i) area.bytes[i] = static_cast<uint8_t>(i + 1);
    area.length = 118;
    const auto chunks = MacroAreaChunks(area);
    ASSERT_EQ(chunks.size(), 3u);
    // Each chunk starts 06 31, then its data length, then its offset in two little-endian bytes,
    // then the data.
    EXPECT_EQ(Hex(chunks[0].data(), 6), "06 31 3B 00 00 01");
    EXPECT_EQ(Hex(chunks[1].data(), 6), "06 31 3B 3B 00 3C");
    // When the length is a multiple of 59, a third chunk of length 0 at offset 118 (0x76) follows.
    EXPECT_EQ(Hex(chunks[2].data(), 6), "06 31 00 76 00 00");
    // Byte 63 is data byte 58 of the second chunk, area byte 117, which holds 118.
    EXPECT_EQ(chunks[1][63], 118);

    // An empty area is its 64-byte directory: one full chunk and one of 5 bytes at offset 59.
    const auto empty = MacroAreaChunks(BuildMacroArea({}));
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_EQ(Hex(empty[1].data(), 5), "06 31 05 3B 00");

    // A full area: the last chunk reads 58 bytes past the 4000 (zeros).
    MacroArea full = BuildMacroArea({KeyMacro(1, 491)});
    const auto fullChunks = MacroAreaChunks(full);
    // 4000 / 59 gives 67 full chunks, then the last at offset 67 × 59 = 3953 with 47 bytes.
    ASSERT_EQ(fullChunks.size(), 4000u / 59 + 1);
    EXPECT_EQ(fullChunks.back()[2], 4000 % 59);
    EXPECT_EQ(fullChunks.back()[3] | (fullChunks.back()[4] << 8), 67 * 59);
}
