#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestry::platform {

// Text is UTF-8 everywhere. Limits that the program's files and controls state
// in characters count UTF-16 code units, so they mean what they mean in the
// stored formats: these helpers do that counting.

// Number of UTF-16 code units the UTF-8 text takes (invalid bytes count as one unit each).
size_t Utf16Length(std::string_view utf8);

// The longest prefix of the text that takes at most maxUnits UTF-16 units,
// never cutting a character in two.
std::string TruncateUtf16(std::string_view utf8, size_t maxUnits);

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace kestry::platform
