/*
 * Extracts vendor, product and USB interface numbers from the sysfs path of a hidraw node and from
 * a HID_ID string. Split cuts text into fields, ParseHex checks and converts digit runs, and two
 * segment parsers recognise the HID device segment and the USB interface segment.
 * ParseHidrawDevpath finds the HID segment nearest the node and reads the interface from the
 * segment just above it.
 */
#include "platform/hid/hidraw_devpath.h"

#include <vector>

namespace kestry::platform {

namespace {

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Parses 1..maxDigits hexadecimal digits making up all of text.
bool ParseHex(std::string_view text, size_t maxDigits, uint32_t* value)
{
    if (text.empty() || text.size() > maxDigits) return false;
    uint32_t v = 0;
    for (char c : text) {
        if (!IsHex(c)) return false;
        // (c | 0x20) lowers a letter, so 'B' and 'b' both give 11.
        v = v * 16 + static_cast<uint32_t>(IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    *value = v;
    return true;
}

// Empty fields are kept: "a//b" gives "a", "", "b", and an empty text gives one empty field.
std::vector<std::string_view> Split(std::string_view text, char sep)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(sep, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// "BBBB:VVVV:PPPP.NNNN", four hexadecimal digits each.
bool ParseHidSegment(std::string_view seg, uint16_t* vendorId, uint16_t* productId)
{
    // Fixed layout of 19 characters with separators at 4, 9 and 14; bus and sequence must be
    // hexadecimal but are not returned.
    if (seg.size() != 19 || seg[4] != ':' || seg[9] != ':' || seg[14] != '.') return false;
    uint32_t bus, vid, pid, seq;
    if (!ParseHex(seg.substr(0, 4), 4, &bus) || !ParseHex(seg.substr(5, 4), 4, &vid) ||
        !ParseHex(seg.substr(10, 4), 4, &pid) || !ParseHex(seg.substr(15, 4), 4, &seq))
        return false;
    *vendorId = static_cast<uint16_t>(vid);
    *productId = static_cast<uint16_t>(pid);
    return true;
}

// "<bus>-<port>[.<port>...]:<config>.<interface>", all decimal.
bool ParseUsbInterfaceSegment(std::string_view seg, int* interfaceNumber)
{
    const size_t colon = seg.find(':');
    const size_t dash = seg.find('-');
    // Needs a dash after a non-empty start and before the colon, as in "1-2:1.1" or "1-2.4:1.0".
    if (colon == std::string_view::npos || dash == std::string_view::npos || dash == 0 || dash > colon) return false;
    for (size_t i = 0; i < colon; ++i)
        if (!IsDigit(seg[i]) && seg[i] != '-' && seg[i] != '.') return false;
    const std::string_view tail = seg.substr(colon + 1);
    const size_t dot = tail.find('.');
    // Configuration and interface must both be non-empty, and the interface has at most three
    // digits, so value cannot overflow.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == tail.size() || tail.size() - dot - 1 > 3) return false;
    int value = 0;
    for (size_t i = 0; i < tail.size(); ++i) {
        if (i == dot) continue;
        if (!IsDigit(tail[i])) return false;
        // Only digits after the dot add to value; the configuration digits are only checked.
        // "1-2:1.1" gives 1.
        if (i > dot) value = value * 10 + (tail[i] - '0');
    }
    *interfaceNumber = value;
    return true;
}

}  // namespace

HidrawDevpathInfo ParseHidrawDevpath(std::string_view devpath)
{
    HidrawDevpathInfo info;
    const std::vector<std::string_view> segments = Split(devpath, '/');
    // The HID device nearest to the node, then the USB interface above it.
    size_t hid = segments.size();
    // Scans from the last segment toward the root; with no match the unsigned index wraps to its
    // maximum value, tested below.
    while (hid-- > 0)
        if (ParseHidSegment(segments[hid], &info.vendorId, &info.productId)) break;
    // No HID segment: everything stays at its default, hasIds false.
    if (hid == static_cast<size_t>(-1)) return HidrawDevpathInfo{};
    info.hasIds = true;
    // The interface segment is optional; ParseUsbInterfaceSegment writes only on success, so a
    // failed parse leaves interfaceNumber at -1.
    if (hid > 0) ParseUsbInterfaceSegment(segments[hid - 1], &info.interfaceNumber);
    return info;
}

bool ParseHidId(std::string_view hidId, uint16_t* vendorId, uint16_t* productId)
{
    const std::vector<std::string_view> parts = Split(hidId, ':');
    uint32_t bus, vid, pid;
    // Each part may have up to eight digits, as in "0003:00004B4D:00000101", but vendor and
    // product wider than 16 bits are rejected.
    if (parts.size() != 3 || !ParseHex(parts[0], 8, &bus) || !ParseHex(parts[1], 8, &vid) ||
        !ParseHex(parts[2], 8, &pid) || vid > 0xFFFF || pid > 0xFFFF)
        return false;
    *vendorId = static_cast<uint16_t>(vid);
    *productId = static_cast<uint16_t>(pid);
    return true;
}

}  // namespace kestry::platform
