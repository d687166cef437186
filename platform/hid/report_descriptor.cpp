/*
 * Parses a HID report descriptor in a single pass over its items. The walk keeps the current
 * global state (with a bounded Push/Pop stack), the first usage since the last main item, and the
 * collection depth. Each top-level Collection opens a CollectionBits record. Input and Output
 * items at any depth inside it add size times count bits to it under the current report id. After
 * the walk, Summarise turns each record's largest bit total into a byte length, plus one id byte,
 * and lists its nonzero ids.
 */
#include "platform/hid/report_descriptor.h"

#include <limits>
#include <map>

namespace kestry::platform {

namespace {

// Item types and tags of short items (prefix byte: tag << 4 | type << 2 | size code).
constexpr uint8_t kTypeMain = 0;
constexpr uint8_t kTypeGlobal = 1;
constexpr uint8_t kTypeLocal = 2;

constexpr uint8_t kMainInput = 0x8;
constexpr uint8_t kMainOutput = 0x9;
constexpr uint8_t kMainCollection = 0xA;
constexpr uint8_t kMainEndCollection = 0xC;

constexpr uint8_t kGlobalUsagePage = 0x0;
constexpr uint8_t kGlobalReportSize = 0x7;
constexpr uint8_t kGlobalReportId = 0x8;
constexpr uint8_t kGlobalReportCount = 0x9;
constexpr uint8_t kGlobalPush = 0xA;
constexpr uint8_t kGlobalPop = 0xB;

constexpr uint8_t kLocalUsage = 0x0;

// A long item is this prefix, a data-size byte, a tag byte, then that many data bytes; the parser
// skips it whole.
constexpr uint8_t kLongItemPrefix = 0xFE;
// Bounds the Push stack; one Push beyond this depth fails the parse.
constexpr size_t kMaxPushDepth = 32;

// Push copies the whole struct and Pop restores it, so all four fields, the report id included,
// are saved and restored together.
struct GlobalState {
    uint16_t usagePage = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;
};

// Bits per report id, per kind, of one top-level collection.
struct CollectionBits {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    std::map<uint8_t, uint64_t> input;
    std::map<uint8_t, uint64_t> output;
};

// Clamps at the uint64_t maximum instead of wrapping; for example, max - 1 plus 5 gives max.
uint64_t SaturatingAdd(uint64_t a, uint64_t b)
{
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

// The largest per-id total sets the length. For example, 12 bits under id 1 and 20 bits under id 2
// give 3 bytes plus the id byte, so the length is 4 and the ids are {1, 2}. Id 0 holds the reports
// declared before any Report ID item and is never listed.
void Summarise(const std::map<uint8_t, uint64_t>& bits, bool usesIds, std::vector<uint8_t>* ids, size_t* length)
{
    uint64_t longest = 0;
    bool any = false;
    for (const auto& [id, count] : bits) {
        any = true;
        if (count > longest) longest = count;
        if (usesIds && id != 0) ids->push_back(id);  // std::map keeps them ascending
    }
    if (!any) {
        *length = 0;
        return;
    }
    // Rounds up to whole bytes: 20 bits give 2 + 1 = 3.
    uint64_t bytes = longest / 8 + (longest % 8 != 0);
    // Adds the report id byte; the size_t clamp below only matters where size_t is narrower than
    // 64 bits.
    uint64_t total = SaturatingAdd(bytes, 1);
    *length =
        total > std::numeric_limits<size_t>::max() ? std::numeric_limits<size_t>::max() : static_cast<size_t>(total);
}

// Leaves ok false and the summary empty; every rejection returns through here.
HidReportDescriptorParse Fail(std::string reason)
{
    HidReportDescriptorParse result;
    result.error = std::move(reason);
    return result;
}

}  // namespace

// Linear search in descriptor order, so the first of several matching collections wins.
const HidCollectionSummary* HidReportDescriptorSummary::Find(uint16_t page, uint16_t use) const
{
    for (const auto& c : collections)
        if (c.usagePage == page && c.usage == use) return &c;
    return nullptr;
}

HidReportDescriptorParse ParseReportDescriptor(const uint8_t* data, size_t length)
{
    if (data == nullptr || length == 0) return Fail("the report descriptor is empty");

    GlobalState global;
    std::vector<GlobalState> pushed;
    bool haveUsage = false;
    uint32_t usage = 0;
    bool usageExtended = false;  // a 4-byte usage carries its own usage page
    // Count of open collections; only a Collection at depth 0 starts a new record, and
    // Input/Output only count at depth > 0.
    int depth = 0;
    bool usesIds = false;
    std::vector<CollectionBits> collections;

    size_t pos = 0;
    while (pos < length) {
        const size_t itemStart = pos;
        const uint8_t prefix = data[pos];

        if (prefix == kLongItemPrefix) {
            // A long item needs at least its prefix, size and tag bytes.
            if (length - pos < 3) return Fail("the report descriptor is truncated at byte " + std::to_string(pos));
            const size_t dataSize = data[pos + 1];
            // This cannot underflow, because the check above guarantees length - pos >= 3.
            if (length - pos - 3 < dataSize)
                return Fail("the report descriptor is truncated at byte " + std::to_string(pos));
            pos += 3 + dataSize;
            continue;
        }

        const uint8_t sizeCode = prefix & 0x3;
        // Prefix 0x75 gives size code 1, type 1 and tag 7: a one-byte Report Size. Size code 3
        // means four data bytes, not three.
        const size_t size = sizeCode == 3 ? 4 : sizeCode;
        const uint8_t type = (prefix >> 2) & 0x3;
        const uint8_t tag = prefix >> 4;
        // Because pos < length, length - pos - 1 cannot underflow.
        if (length - pos - 1 < size)
            return Fail("the report descriptor is truncated at byte " + std::to_string(itemStart));
        uint32_t value = 0;
        // Little-endian and unsigned: the bytes 0x34 0x12 give 0x1234, with no sign extension.
        for (size_t i = 0; i < size; ++i) value |= static_cast<uint32_t>(data[pos + 1 + i]) << (8 * i);
        pos += 1 + size;

        if (type == kTypeMain) {
            switch (tag) {
                case kMainCollection:
                    if (depth == 0) {
                        CollectionBits c;
                        // A four-byte usage such as 0x000D0004 names its page itself (0x000D) and
                        // overrides the Usage Page global.
                        if (haveUsage && usageExtended) {
                            c.usagePage = static_cast<uint16_t>(usage >> 16);
                            c.usage = static_cast<uint16_t>(usage & 0xFFFF);
                        } else {
                            c.usagePage = global.usagePage;
                            c.usage = haveUsage ? static_cast<uint16_t>(usage & 0xFFFF) : 0;
                        }
                        collections.push_back(std::move(c));
                    }
                    ++depth;
                    break;
                case kMainEndCollection:
                    if (depth == 0)
                        return Fail("End Collection without a matching Collection at byte " +
                                    std::to_string(itemStart));
                    --depth;
                    break;
                case kMainInput:
                case kMainOutput:
                    if (depth > 0) {
                        auto& bits = tag == kMainInput ? collections.back().input : collections.back().output;
                        // Both factors are 32-bit, so the product fits in 64 bits; for example,
                        // size 8 and count 64 add 512 bits. The operator[] below creates a zero
                        // entry for a new id.
                        const uint64_t added = static_cast<uint64_t>(global.reportSize) * global.reportCount;
                        bits[global.reportId] = SaturatingAdd(bits[global.reportId], added);
                    }
                    break;
                default:  // Feature and reserved main items declare nothing we track
                    break;
            }
            haveUsage = false;  // local items last until the next main item
            usageExtended = false;
        } else if (type == kTypeGlobal) {
            switch (tag) {
                case kGlobalUsagePage:
                    global.usagePage = static_cast<uint16_t>(value);
                    break;
                case kGlobalReportSize:
                    global.reportSize = value;
                    break;
                case kGlobalReportCount:
                    global.reportCount = value;
                    break;
                case kGlobalReportId:
                    // Id 0 would merge with the key used for reports declared before any Report ID
                    // item.
                    if (value == 0 || value > 0xFF)
                        return Fail("invalid Report ID " + std::to_string(value) + " at byte " +
                                    std::to_string(itemStart));
                    global.reportId = static_cast<uint8_t>(value);
                    // Once any Report ID appears, Summarise lists ids for every collection,
                    // including earlier ones.
                    usesIds = true;
                    break;
                case kGlobalPush:
                    if (pushed.size() >= kMaxPushDepth)
                        return Fail("Push nested too deeply at byte " + std::to_string(itemStart));
                    pushed.push_back(global);
                    break;
                case kGlobalPop:
                    if (pushed.empty()) return Fail("Pop without a matching Push at byte " + std::to_string(itemStart));
                    // Restores every tracked global, so a report id set after the Push is undone.
                    global = pushed.back();
                    pushed.pop_back();
                    break;
                default:
                    break;
            }
        } else if (type == kTypeLocal) {
            // A top-level collection is named by the first usage declared before it.
            if (tag == kLocalUsage && !haveUsage) {
                haveUsage = true;
                usage = value;
                usageExtended = size == 4;
            }
        }
        // Reserved short items (type 3) are skipped.
    }

    // Open collections at the end mean a truncated or unbalanced descriptor.
    if (depth != 0) return Fail("the report descriptor ends inside a collection");

    HidReportDescriptorParse result;
    result.ok = true;
    result.summary.usesReportIds = usesIds;
    // Summaries keep the order in which the collections were opened.
    for (const auto& c : collections) {
        HidCollectionSummary s;
        s.usagePage = c.usagePage;
        s.usage = c.usage;
        Summarise(c.input, usesIds, &s.inputReportIds, &s.inputReportLength);
        Summarise(c.output, usesIds, &s.outputReportIds, &s.outputReportLength);
        result.summary.collections.push_back(std::move(s));
    }
    return result;
}

}  // namespace kestry::platform
