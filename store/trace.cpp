/*
 * Routes the store's diagnostic lines to an installed sink function, or to stderr with a trailing
 * newline when none is set. One function-local mutex guards both swapping the sink and every write
 * through it.
 */
#include "store/trace.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace kestry::store {
namespace {

std::mutex& SinkMutex()
{
    static std::mutex m;
    return m;
}

TraceSink& CurrentSink()
{
    static TraceSink sink;
    return sink;
}

}  // namespace

TraceSink SetTraceSink(TraceSink sink)
{
    std::lock_guard<std::mutex> hold(SinkMutex());
    return std::exchange(CurrentSink(), std::move(sink));
}

void Trace(std::string_view line)
{
    std::lock_guard<std::mutex> hold(SinkMutex());
    if (CurrentSink()) {
        CurrentSink()(line);
        return;
    }
    std::string text(line);
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace kestry::store
