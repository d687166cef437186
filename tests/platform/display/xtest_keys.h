#pragma once

// Keys sent through XTest, kept apart from the test sources because the X
// headers' macros clash with GoogleTest's.

#include <string>

namespace kestry::platform::testing {

// Presses and lets go each of the keys (Latin letters and digits) on a
// connection of its own; false when the server cannot be reached.
bool TypeThroughXTest(const std::string& display, const std::string& keys);

}  // namespace kestry::platform::testing
