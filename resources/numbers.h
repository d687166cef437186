#pragma once

#include <string_view>

namespace kestry::resources {

// Numbers in description files and settings are text. These read them the
// forgiving way those files expect: leading blanks and a sign are accepted,
// reading stops at the first character that is not a digit, and a text
// without digits gives 0.

// Decimal: " 102" -> 102, "12ab" -> 12, "" -> 0.
int ToInt(std::string_view text);
// Hexadecimal, with or without "0x": "4B4D" -> 0x4B4D, "0x0101" -> 0x101.
int HexToInt(std::string_view text);

}  // namespace kestry::resources
