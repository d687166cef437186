#pragma once

#include <functional>
#include <string_view>

namespace kestry::store {

// Diagnostic lines of the store (database errors with SQLite's own text).
// They go to stderr unless a sink is installed; tests install one to capture them.
using TraceSink = std::function<void(std::string_view line)>;

// Installs the sink (an empty function restores stderr) and returns the previous one.
TraceSink SetTraceSink(TraceSink sink);

// Writes one line through the current sink. Safe from any thread.
void Trace(std::string_view line);

}  // namespace kestry::store
