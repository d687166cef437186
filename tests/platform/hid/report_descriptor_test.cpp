/*
 * Tests the HID report descriptor parser, which walks the item stream and summarises each
 * top-level collection by usage page and usage, the report ids used for input and for output, and
 * the largest report length in bytes. Each length counts one byte for the report id, including the
 * zero byte sent when a descriptor uses no ids. Malformed input must give ok false with an error
 * naming the cause, and no prefix or random byte string may make the parser read past its buffer.
 */
#include "platform/hid/report_descriptor.h"

#include <gtest/gtest.h>

#include "descriptor_fixtures.h"

using namespace kestry::platform;

namespace {

// Passes the vector's exact size, so the parser sees only the bytes the vector holds.
HidReportDescriptorParse Parse(const std::vector<uint8_t>& bytes)
{
    return ParseReportDescriptor(bytes.data(), bytes.size());
}

}  // namespace

TEST(ReportDescriptor, SummarisesEachTopLevelCollection)
{
    const auto parse = Parse(fixtures::MouseKeyboardVendor());
    ASSERT_TRUE(parse.ok) << parse.error;
    const auto& s = parse.summary;
    EXPECT_TRUE(s.usesReportIds);
    ASSERT_EQ(s.collections.size(), 3u);

    // Find takes a usage page and usage and returns nullptr when no top-level collection matches.
    const auto* mouse = s.Find(0x01, 0x02);
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->inputReportIds, std::vector<uint8_t>{1});
    // The mouse's 7 bytes include its leading report id 1.
    EXPECT_EQ(mouse->inputReportLength, 7u);
    EXPECT_TRUE(mouse->outputReportIds.empty());
    EXPECT_EQ(mouse->outputReportLength, 0u);

    const auto* keyboard = s.Find(0x01, 0x06);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->inputReportIds, std::vector<uint8_t>{2});
    EXPECT_EQ(keyboard->inputReportLength, 9u);
    EXPECT_EQ(keyboard->outputReportIds, std::vector<uint8_t>{2});
    EXPECT_EQ(keyboard->outputReportLength, 2u);

    const auto* vendor = s.Find(0xFFB2, 0x01);
    ASSERT_NE(vendor, nullptr);
    EXPECT_EQ(vendor->inputReportIds, std::vector<uint8_t>{6});
    EXPECT_EQ(vendor->inputReportLength, 64u);
    EXPECT_EQ(vendor->outputReportIds, std::vector<uint8_t>{6});
    EXPECT_EQ(vendor->outputReportLength, 64u);

    EXPECT_EQ(s.Find(0xFFB2, 0x02), nullptr);
    EXPECT_EQ(s.Find(0x01, 0x01), nullptr);  // the mouse's inner Pointer collection is not top-level
}

TEST(ReportDescriptor, WithoutReportIdsCountsTheZeroIdByte)
{
    const auto parse = Parse(fixtures::VendorWithoutReportIds());
    ASSERT_TRUE(parse.ok) << parse.error;
    EXPECT_FALSE(parse.summary.usesReportIds);
    const auto* vendor = parse.summary.Find(0xFF00, 0x01);
    ASSERT_NE(vendor, nullptr);
    EXPECT_TRUE(vendor->inputReportIds.empty());
    // 65 is 64 bytes of report data plus the zero id byte, even though no Report ID item appears.
    EXPECT_EQ(vendor->inputReportLength, 65u);
    EXPECT_EQ(vendor->outputReportLength, 65u);
}

TEST(ReportDescriptor, ExtendedUsageLongItemsPushPopAndSeveralReportIds)
{
    const std::vector<uint8_t> bytes = {
        0x05, 0x01,                                      // Usage Page (Generic Desktop), overridden below
        0x0B, 0x01, 0x00, 0xB2, 0xFF,                    // Usage 0xFFB2:0001 (4-byte usage carries its page)
        0xA1, 0x01,                                      //
        0xFE, 0x02, 0x10, 0xAA, 0xBB,                    // long item, skipped
        0x75, 0x08, 0x85, 0x06, 0x95, 0x3F, 0x81, 0x02,  // input 6: 63 bytes
        0xA4,                                            // Push (report size 8, id 6)
        0x75, 0x10, 0x85, 0x07, 0x95, 0x02, 0x81, 0x02,  // input 7: 4 bytes
        0x85, 0x08, 0x95, 0x01, 0x91, 0x02,              // output 8: 2 bytes
        0xB4,                                            // Pop: size 8, id 6, count 63
        0x91, 0x02,                                      // output 6: 63 bytes
        0x81, 0x02,                                      // input 6 again: 126 bytes in all
        0xC0,
    };
    const auto parse = Parse(bytes);
    ASSERT_TRUE(parse.ok) << parse.error;
    const auto* vendor = parse.summary.Find(0xFFB2, 0x01);
    ASSERT_NE(vendor, nullptr);
    // Output id 8 is declared before output id 6, yet the list reads {6, 8}, so the ids are kept
    // in ascending order rather than in the order they were seen.
    EXPECT_EQ(vendor->inputReportIds, (std::vector<uint8_t>{6, 7}));
    EXPECT_EQ(vendor->outputReportIds, (std::vector<uint8_t>{6, 8}));
    // Input id 6 has 63 bytes twice, 126, plus its id byte, 127; id 7 has 2 x 16 bits, 4, plus 1,
    // 5; the largest, 127, wins.
    EXPECT_EQ(vendor->inputReportLength, 127u);
    // Output id 6 gives 63 + 1 = 64, larger than id 8's 2 + 1 = 3.
    EXPECT_EQ(vendor->outputReportLength, 64u);
}

TEST(ReportDescriptor, RejectsMalformedInputWithAReason)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Each reason is matched as a substring of the error; the 0x86 item carries two data bytes, 00
    // 01, read little-endian as 256.
    const Case cases[] = {
        {"empty", {}, "empty"},
        {"item data cut off", {0x05}, "truncated"},
        {"4-byte item cut off", {0x05, 0x01, 0x0B, 0x01, 0x00}, "truncated"},
        {"long item cut off", {0xFE, 0x05, 0x00, 0x01}, "truncated"},
        {"long item header cut off", {0xFE, 0x05}, "truncated"},
        {"collection never closed", {0x09, 0x01, 0xA1, 0x01, 0x81, 0x02}, "inside a collection"},
        {"end without collection", {0xC0}, "End Collection"},
        {"report id 0", {0x85, 0x00}, "Report ID 0"},
        {"report id above 255", {0x86, 0x00, 0x01}, "Report ID 256"},
        {"pop without push", {0xB4}, "Pop"},
    };
    for (const auto& c : cases) {
        const auto parse = Parse(c.bytes);
        EXPECT_FALSE(parse.ok) << c.name;
        EXPECT_NE(parse.error.find(c.reason), std::string::npos) << c.name << ": " << parse.error;
    }
}

TEST(ReportDescriptor, EveryTruncationOfARealDescriptorIsHandled)
{
    const auto full = fixtures::MouseKeyboardVendor();
    // The full parse is not checked here; the first test already shows it succeeds with three
    // collections.
    const auto whole = ParseReportDescriptor(full.data(), full.size()).summary;
    // n stops one byte short of the whole descriptor, so every parse here sees a strict prefix.
    for (size_t n = 1; n < full.size(); ++n) {
        const auto parse = ParseReportDescriptor(full.data(), n);
        if (!parse.ok) {
            EXPECT_FALSE(parse.error.empty()) << n;
            continue;
        }
        // A cut between items outside every collection is a valid, shorter
        // descriptor: the collections it holds are complete and unchanged.
        ASSERT_LT(parse.summary.collections.size(), 3u) << n;
        for (size_t i = 0; i < parse.summary.collections.size(); ++i) {
            const auto& got = parse.summary.collections[i];
            const auto& want = whole.collections[i];
            EXPECT_EQ(got.usage, want.usage) << n;
            EXPECT_EQ(got.inputReportIds, want.inputReportIds) << n;
            EXPECT_EQ(got.inputReportLength, want.inputReportLength) << n;
            EXPECT_EQ(got.outputReportLength, want.outputReportLength) << n;
        }
    }
}

TEST(ReportDescriptor, GarbageNeverReadsOutOfBounds)
{
    // Exact-size heap buffers, so an over-read shows up under the sanitizers.
    uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        // A fixed seed makes every run produce the same 2000 inputs, each 1 to 48 bytes long,
        // built from the state's high bits.
        seed = seed * 1103515245u + 12345u;
        const size_t length = 1 + (seed >> 16) % 48;
        std::vector<uint8_t> bytes(length);
        for (auto& b : bytes) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<uint8_t>(seed >> 16);
        }
        const auto parse = Parse(bytes);
        // The only rule is that a failure carries a message; an over-read would be caught by the
        // sanitizers, not by this check.
        EXPECT_TRUE(parse.ok || !parse.error.empty());
    }
}
