#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestry::platform {

// What one top-level collection of a HID report descriptor declares.
struct HidCollectionSummary {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    // Report ids of the input and output reports declared inside the collection,
    // ascending, without duplicates. Empty when the descriptor numbers no reports.
    std::vector<uint8_t> inputReportIds;
    std::vector<uint8_t> outputReportIds;
    // Length of the longest input / output report of the collection in bytes,
    // the report id byte included (it is counted even when the descriptor numbers
    // no reports, as the transport then expects a 0 there). 0 when the collection
    // declares no report of that kind.
    size_t inputReportLength = 0;
    size_t outputReportLength = 0;
};

struct HidReportDescriptorSummary {
    bool usesReportIds = false;                     // some Report ID item appears
    std::vector<HidCollectionSummary> collections;  // top-level collections in descriptor order

    // The first top-level collection with this usage page and usage, or null.
    const HidCollectionSummary* Find(uint16_t usagePage, uint16_t usage) const;
};

struct HidReportDescriptorParse {
    bool ok = false;
    std::string error;  // why the descriptor was rejected, when !ok
    HidReportDescriptorSummary summary;
};

// Walks a report descriptor's items (main, global and local short items; long
// items are skipped) and summarises its top-level collections. Malformed input
// (a truncated item, an unbalanced collection, a Pop without Push, report id 0)
// is rejected with a reason, never read past its end.
HidReportDescriptorParse ParseReportDescriptor(const uint8_t* data, size_t length);

}  // namespace kestry::platform
