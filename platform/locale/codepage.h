#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestry::platform {

// Conversions between UTF-8 and the Windows code pages that files written on
// another system may use (936, 950, 932, 949, 1251, 1252, ...).

// The converter's name of a code page: 936 -> "CP936". Zero or negative gives "".
std::string CodePageName(int codePage);

// Code page of an encoding name as XML declarations and editors write it
// ("GBK", "gb2312", "windows-1252", "Shift_JIS", "CP936", ...); 0 when unknown.
// UTF-8 and UTF-16 are not code pages and give 0 as well.
int CodePageFromEncodingName(std::string_view name);

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// UTF-16 bytes (no mark) in either byte order to UTF-8 and back. An odd
// trailing byte is ignored; unpaired surrogates become U+FFFD.
std::string Utf16BytesToUtf8(std::string_view bytes, bool bigEndian);
std::string Utf8ToUtf16Bytes(std::string_view utf8, bool bigEndian);

// Decodes text in the code page to UTF-8; nullopt when the code page is
// unknown or the bytes are not valid in it.
std::optional<std::string> CodePageToUtf8(std::string_view bytes, int codePage);

// Encodes UTF-8 text in the code page. A character the code page cannot
// hold is passed to `unmappable` (its code point), whose result is encoded
// in its place; without a callback such a character fails the conversion.
// nullopt when the code page is unknown, the input is not UTF-8, or a
// character cannot be encoded.
using UnmappableFn = std::string (*)(char32_t codePoint);
std::optional<std::string> Utf8ToCodePage(std::string_view utf8, int codePage, UnmappableFn unmappable = nullptr);

}  // namespace kestry::platform
