/*
 * Checks version texts and compares them part by part. CompareVersions splits both texts at dots
 * and compares matching parts as whole numbers, so the number of digits decides before the digits
 * do. IsNewerVersion builds on that comparison. AcceptVersionText checks a received version file's
 * raw length, trims it and allows only digits and single dots.
 */
#include "upgrade/version.h"

#include <vector>

#include "platform/core/utf16.h"

namespace kestry::upgrade {
namespace {

// Every dot starts a new part, so "1..2" gives "1", "" and "2", and a trailing dot gives a last
// empty part.
std::vector<std::string_view> Split(std::string_view text)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

// The leading digits of a part without leading zeros ("" for 0), so that
// numbers of any length compare by length, then digit by digit.
std::string_view Number(std::string_view part)
{
    size_t end = 0;
    while (end < part.size() && part[end] >= '0' && part[end] <= '9') ++end;
    size_t begin = 0;
    while (begin < end && part[begin] == '0') ++begin;
    return part.substr(begin, end - begin);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

int CompareVersions(std::string_view a, std::string_view b)
{
    auto pa = Split(a);
    auto pb = Split(b);
    // Parts are never padded, so "1.0" and "1.0.0" are not equal; they are reported as different
    // instead.
    if (pa.size() != pb.size()) return 2;
    for (size_t i = 0; i < pa.size(); ++i) {
        std::string_view na = Number(pa[i]), nb = Number(pb[i]);
        // With leading zeros removed, more digits means a larger number: "10" against "9" has 2
        // digits against 1, so a is newer and the result is -1.
        if (na.size() != nb.size()) return na.size() < nb.size() ? 1 : -1;
        // At equal length, comparing characters gives the numeric order, so "09" and "9" are both
        // "9" and compare equal.
        if (int c = na.compare(nb); c != 0) return c < 0 ? 1 : -1;
    }
    return 0;
}

bool IsNewerVersion(std::string_view current, std::string_view latest)
{
    // A result of 2 (different part counts) is at least 1, so it counts as newer.
    return !current.empty() && CompareVersions(current, latest) >= 1;
}

std::optional<std::string> AcceptVersionText(std::string_view raw, size_t maxLength)
{
    // The limit applies to the untrimmed text, so surrounding white space counts: " 1.2\n" is 5
    // long before it is trimmed to "1.2".
    const size_t length = platform::Utf16Length(raw);
    if (length < 1 || length > maxLength) return std::nullopt;
    size_t begin = 0, end = raw.size();
    while (begin < end && IsBlank(raw[begin])) ++begin;
    while (end > begin && IsBlank(raw[end - 1])) --end;
    std::string_view text = raw.substr(begin, end - begin);
    if (text.empty()) return std::nullopt;
    // Tracks whether the previous character was a digit, so a dot is allowed only right after a
    // digit. This rejects ".1", "1..2" and any other character.
    bool digitBefore = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digitBefore = true;
        } else if (c == '.' && digitBefore) {
            digitBefore = false;
        } else {
            return std::nullopt;
        }
    }
    if (!digitBefore) return std::nullopt;  // ends with a dot
    return std::string(text);
}

}  // namespace kestry::upgrade
