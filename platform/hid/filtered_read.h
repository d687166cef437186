#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/clock.h"

namespace kestry::platform {

// Which input reports a read hands out: all of them, or only those whose first
// byte is one of a set of report ids.
class InputReportFilter {
public:
    static InputReportFilter AcceptAll() { return InputReportFilter(); }
    static InputReportFilter OnlyIds(const std::vector<uint8_t>& ids);

    bool Accepts(const uint8_t* report, size_t length) const;

private:
    bool all_ = true;
    std::array<bool, 256> ids_{};
};

// One read from the transport: fills buf with at most length bytes, waiting at
// most timeoutMs (negative: no limit). Returns bytes read, 0 on time-out, -1 on failure.
using ReadOnceFunction = std::function<int(uint8_t* buf, size_t length, int timeoutMs)>;

// Reads until a report the filter accepts arrives or timeoutMs has passed on
// clock, dropping the others. A negative timeoutMs waits without limit; 0 takes
// only what is already queued. Returns bytes read, 0 on time-out, -1 on failure.
int ReadFilteredReport(const ReadOnceFunction& readOnce, const InputReportFilter& filter, uint8_t* buf, size_t length,
                       int timeoutMs, IClock& clock);

}  // namespace kestry::platform
