/*
 * Parses decimal and hexadecimal integers leniently for text attributes and settings; ToInt and
 * HexToInt share one parser that differs only in its base.
 */
#include "resources/numbers.h"

#include <cstdint>

namespace kestry::resources {
namespace {

int DigitValue(char c, int base)
{
    int v = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : 99;
    // Non-digits get 99, which is never below a base, so any character outside the base ends the
    // number; for example 'a' ends a decimal number.
    return v < base ? v : -1;
}

int Parse(std::string_view text, int base)
{
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    if (base == 16 && text.size() - pos >= 2 && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X'))
        pos += 2;
    int64_t value = 0;
    for (; pos < text.size(); ++pos) {
        int d = DigitValue(text[pos], base);
        if (d < 0) break;
        value = value * base + d;
        // A long run such as "99999999999" is held at 2147483647, and "-99999999999" gives
        // -2147483647.
        if (value > INT32_MAX) value = INT32_MAX;  // saturate instead of overflowing
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

int ToInt(std::string_view text)
{
    return Parse(text, 10);
}
int HexToInt(std::string_view text)
{
    return Parse(text, 16);
}

}  // namespace kestry::resources
