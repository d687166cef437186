#include "platform/hid/filtered_read.h"

#include <limits>

namespace kestry::platform {

InputReportFilter InputReportFilter::OnlyIds(const std::vector<uint8_t>& ids)
{
    InputReportFilter filter;
    filter.all_ = false;
    for (uint8_t id : ids) filter.ids_[id] = true;
    return filter;
}

bool InputReportFilter::Accepts(const uint8_t* report, size_t length) const
{
    if (all_) return true;
    return length > 0 && ids_[report[0]];
}

int ReadFilteredReport(const ReadOnceFunction& readOnce, const InputReportFilter& filter, uint8_t* buf, size_t length,
                       int timeoutMs, IClock& clock)
{
    if (buf == nullptr || length == 0) return -1;
    // Past the deadline, reports already queued are still looked at (a reply may
    // sit behind reports of other collections), but no more than the kernel
    // queues for one handle, so a device that floods cannot hold the caller.
    constexpr int kMaxQueuedReports = 64;
    const bool unlimited = timeoutMs < 0;
    const uint64_t deadline = unlimited ? 0 : clock.NowMs() + static_cast<uint64_t>(timeoutMs);
    int wait = timeoutMs;
    int drained = 0;
    for (;;) {
        const int n = readOnce(buf, length, wait);
        if (n < 0) return -1;
        if (n > 0 && filter.Accepts(buf, static_cast<size_t>(n))) return n;
        if (unlimited) continue;
        if (n == 0 && wait == 0) return 0;
        const uint64_t now = clock.NowMs();
        if (now >= deadline) {
            if (n == 0 || ++drained > kMaxQueuedReports) return 0;
            wait = 0;
        } else {
            const uint64_t left = deadline - now;
            wait = left > static_cast<uint64_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                                 : static_cast<int>(left);
        }
    }
}

}  // namespace kestry::platform
