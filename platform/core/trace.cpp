#include "platform/core/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace kestry::platform {
namespace {

std::mutex g_mutex;
TraceSink g_sink;

}  // namespace

void Trace(std::string_view line)
{
    std::lock_guard lock(g_mutex);
    if (g_sink) {
        g_sink(line);
        return;
    }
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
    Trace(std::string_view(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1));
}

TraceSink SetTraceSink(TraceSink sink)
{
    std::lock_guard lock(g_mutex);
    return std::exchange(g_sink, std::move(sink));
}

}  // namespace kestry::platform
