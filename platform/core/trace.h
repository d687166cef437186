#pragma once

#include <functional>
#include <string_view>

namespace kestry::platform {

// Diagnostic trace lines ("km: ..."), the debugger output of the program.
// They go to stderr when KM_TRACE is set in the environment, and to the sink
// installed by SetTraceSink (tests capture them that way). Thread-safe.
void Trace(std::string_view line);

// printf-style convenience.
void TraceF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink; an empty function restores the default. Returns the old one.
// "km: start +N ms (cpu M ms): <step>", N counted from the process's start
// (exec) and M the process's processor time so far, for finding where
// start-up time goes.
void TraceStartupStep(const char* step);

using TraceSink = std::function<void(std::string_view)>;
TraceSink SetTraceSink(TraceSink sink);

}  // namespace kestry::platform
