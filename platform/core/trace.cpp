/*
 * Sends trace lines to an installed sink, or else to stderr when KM_TRACE is set, with one mutex
 * guarding both the sink and each output. TraceF formats into a fixed buffer before passing the
 * text to Trace. TraceStartupStep stamps a line with the time since the process started and its
 * processor time so far.
 */
#include "platform/core/trace.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>

namespace kestry::platform {
namespace {

std::mutex g_mutex;
TraceSink g_sink;

}  // namespace

void Trace(std::string_view line)
{
    // The sink is called with g_mutex held, so it must not call Trace or SetTraceSink; std::mutex
    // is not recursive.
    std::lock_guard lock(g_mutex);
    if (g_sink) {
        g_sink(line);
        return;
    }
    // KM_TRACE is read only once, on the first call without a sink, so later changes to it are not
    // seen.
    static const bool enabled = std::getenv("KM_TRACE") != nullptr;
    if (enabled) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void TraceF(const char* format, ...)
{
    char buf[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the full length: n = 1500 is cut to 1023 characters, the buffer minus its
    // terminator.
    Trace(std::string_view(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1));
}

namespace {

// The process's start on CLOCK_MONOTONIC's scale (boot time), in ms: field 22 of /proc/self/stat.
double ProcessStartMs()
{
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return 0;
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // Each space after the ')' starts the next field. When the count reaches 22, the loop has
    // already stepped past that space, so p points at the start time.
    const char* p = std::strrchr(buf, ')');  // the name may hold spaces
    for (int field = 2; p && *p && field < 22; ++p)
        if (*p == ' ') ++field;
    const unsigned long long ticks = p ? std::strtoull(p, nullptr, 10) : 0;
    // The start time is counted in clock ticks: 12345 ticks at 100 per second gives 123450 ms.
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

void TraceStartupStep(const char* step)
{
    // The start time is read on the first call only.
    static const double start = ProcessStartMs();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double ms = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6 - start;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Processor time here is user time plus system time.
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    TraceF("km: start +%.0f ms (cpu %.0f ms): %s", ms, cpu, step);
}

TraceSink SetTraceSink(TraceSink sink)
{
    std::lock_guard lock(g_mutex);
    // The previous sink is handed back so that a caller can restore it.
    return std::exchange(g_sink, std::move(sink));
}

}  // namespace kestry::platform
