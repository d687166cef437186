/*
 * Converts between UTF-8 and UTF-16, and measures or truncates UTF-8 text in UTF-16 code units.
 * Every UTF-8 reader goes through DecodeOne, which turns each malformed byte into U+FFFD, so
 * length, truncation and conversion agree on the same text.
 */
#include "platform/core/utf16.h"

#include <cstdint>

namespace kestry::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at text[pos] and advances pos past it. A malformed
// sequence yields U+FFFD and advances by one byte.
char32_t DecodeOne(std::string_view text, size_t& pos)
{
    const auto b0 = static_cast<uint8_t>(text[pos]);
    // extra is the number of continuation bytes the lead byte announces, or -1 for a continuation
    // byte or an invalid lead.
    int extra = b0 < 0x80 ? 0 : (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
    if (extra == 0) {
        ++pos;
        return b0;
    }
    // A sequence cut short by the end of the text also yields the replacement character. The
    // sequence's last byte, at pos + extra, must still be inside the text.
    if (extra < 0 || pos + static_cast<size_t>(extra) >= text.size()) {
        ++pos;
        return kReplacement;
    }
    // The mask keeps the lead byte's payload bits: 0x1F for two-byte, 0x0F for three-byte and 0x07
    // for four-byte sequences.
    char32_t cp = b0 & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<uint8_t>(text[pos + i]);
        // Only the lead byte is consumed here, so the next call starts decoding at the byte that
        // broke the sequence.
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += extra + 1;
    return cp;
}

size_t UnitsOf(char32_t cp)
{
    // Code points from U+10000 upward need a surrogate pair. U+FFFD needs one unit, so an invalid
    // byte counts one.
    return cp >= 0x10000 ? 2 : 1;
}

}  // namespace

size_t Utf16Length(std::string_view utf8)
{
    size_t units = 0;
    for (size_t pos = 0; pos < utf8.size();) units += UnitsOf(DecodeOne(utf8, pos));
    return units;
}

std::string TruncateUtf16(std::string_view utf8, size_t maxUnits)
{
    size_t units = 0;
    size_t pos = 0;
    while (pos < utf8.size()) {
        size_t next = pos;
        size_t u = UnitsOf(DecodeOne(utf8, next));
        // A pair is never split: for "a" followed by U+1F600 with maxUnits 2, 1 + 2 > 2, so only
        // "a" is kept.
        if (units + u > maxUnits) break;
        units += u;
        pos = next;
    }
    return std::string(utf8.substr(0, pos));
}

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    // No code point takes more UTF-16 units than UTF-8 bytes, so the byte count is enough room.
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        char32_t cp = DecodeOne(utf8, pos);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // U+1F600 minus 0x10000 is 0xF600, which gives 0xD83D here and 0xDE00 below.
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        // A high surrogate followed by a low one joins into one code point: 0xD83D, 0xDE00 gives
        // 0x10000 + 0xF400 + 0x200 = U+1F600.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = kReplacement;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace kestry::platform
