/*
 * Converts text between UTF-8, UTF-16 byte strings and numbered code pages. Code-page work goes
 * through iconv: a number becomes the converter name "CP<number>" (54936 becomes "GB18030"), and a
 * Converter owns one descriptor for the length of a call. UTF-8 is decoded and checked here by
 * DecodeUtf8 before any text is encoded to a code page, which lets the per-character fallback step
 * through whole characters.
 */
#include "platform/locale/codepage.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstdint>

#include "platform/core/utf16.h"

namespace kestry::platform {
namespace {

// Owns one iconv descriptor.
class Converter {
public:
    Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter()
    {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open reports failure as (iconv_t)-1, so that value marks a converter that must be
    // neither used nor closed.
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input; false on any invalid or unmappable sequence.
    bool Convert(std::string_view in, std::string& out)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // start from the initial state
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buf[1024];
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, static_cast<size_t>(dst - buf));
            // E2BIG only means the buffer filled; its bytes were just appended and the loop goes
            // on. Any other error ends with false, but the text converted before it is already in
            // out, so callers clear their string before reusing it.
            if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
        }
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);  // flush any shift state
        out.append(buf, static_cast<size_t>(dst - buf));
        return true;
    }

private:
    iconv_t cd_;
};

struct NameEntry {
    const char* name;  // lower case
    int codePage;
};

constexpr NameEntry kEncodingNames[] = {
    {"gbk", 936},         {"gb2312", 936},    {"x-gbk", 936},          {"gb18030", 54936}, {"big5", 950},
    {"big-5", 950},       {"shift_jis", 932}, {"shift-jis", 932},      {"sjis", 932},      {"x-sjis", 932},
    {"windows-31j", 932}, {"euc-kr", 949},    {"ks_c_5601-1987", 949}, {"uhc", 949},       {"iso-8859-1", 1252},
    {"latin1", 1252},     {"us-ascii", 1252}, {"ascii", 1252},
};

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Length of the UTF-8 sequence at text[pos] and its code point; 0 when malformed.
size_t DecodeUtf8(std::string_view text, size_t pos, char32_t& cp)
{
    const auto b0 = static_cast<uint8_t>(text[pos]);
    size_t len = b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || pos + len > text.size()) return 0;
    // 0x7F >> len keeps the lead byte's payload bits. For E4 B8 AD: len 3, cp = 0xE4 & 0x0F = 4,
    // then 4<<6|0x38 = 0x138, then 0x138<<6|0x2D = U+4E2D.
    cp = len == 1 ? b0 : b0 & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) {
        const auto b = static_cast<uint8_t>(text[pos + i]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by length and rejects overlong forms: C0 80 decodes to 0, below 0x80 for two
    // bytes, and fails. Code points past U+10FFFF and surrogates fail too.
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0;
    return len;
}

}  // namespace

std::string CodePageName(int codePage)
{
    return codePage > 0 ? "CP" + std::to_string(codePage) : std::string();
}

int CodePageFromEncodingName(std::string_view name)
{
    const std::string lower = Lower(name);
    for (const NameEntry& e : kEncodingNames) {
        if (lower == e.name) return e.codePage;
    }
    for (std::string_view prefix : {"windows-", "cp", "ibm", "x-cp"}) {
        // The name must be longer than the prefix, and the rest must be at most five digits, so
        // stoi cannot overflow. "windows-1252" gives 1252 and "ibm437" gives 437, while "cp" alone
        // or "utf-8" fall through to 0.
        if (lower.size() > prefix.size() && lower.compare(0, prefix.size(), prefix) == 0) {
            std::string_view digits = std::string_view(lower).substr(prefix.size());
            if (digits.find_first_not_of("0123456789") == std::string_view::npos && digits.size() <= 5)
                return std::stoi(std::string(digits));
        }
    }
    return 0;
}

bool IsValidUtf8(std::string_view bytes)
{
    char32_t cp = 0;
    for (size_t pos = 0; pos < bytes.size();) {
        size_t len = DecodeUtf8(bytes, pos, cp);
        if (len == 0) return false;
        pos += len;
    }
    return true;
}

std::string Utf16BytesToUtf8(std::string_view bytes, bool bigEndian)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // i + 1 < size stops before an odd last byte. In little-endian order the second byte is the
    // high one: 41 00 gives U+0041.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        units.push_back(static_cast<char16_t>((hi << 8) | lo));
    }
    return Utf16ToUtf8(units);
}

std::string Utf8ToUtf16Bytes(std::string_view utf8, bool bigEndian)
{
    std::string out;
    for (char16_t u : Utf8ToUtf16(utf8)) {
        // U+4E2D comes out as 4E 2D big-endian and as 2D 4E little-endian.
        char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
    }
    return out;
}

std::optional<std::string> CodePageToUtf8(std::string_view bytes, int codePage)
{
    const std::string from = codePage == 54936 ? "GB18030" : CodePageName(codePage);
    if (from.empty()) return std::nullopt;
    Converter conv("UTF-8", from);
    std::string out;
    if (!conv.ok() || !conv.Convert(bytes, out)) return std::nullopt;
    return out;
}

std::optional<std::string> Utf8ToCodePage(std::string_view utf8, int codePage, UnmappableFn unmappable)
{
    const std::string to = codePage == 54936 ? "GB18030" : CodePageName(codePage);
    // With the input checked here, DecodeUtf8 below never returns 0, so the fallback loop always
    // advances by a whole character.
    if (to.empty() || !IsValidUtf8(utf8)) return std::nullopt;
    Converter conv(to, "UTF-8");
    if (!conv.ok()) return std::nullopt;
    std::string out;
    if (conv.Convert(utf8, out)) return out;
    if (!unmappable) return std::nullopt;
    // Some character has no place in the code page: go one character at a
    // time so that only the unmappable ones are replaced.
    out.clear();
    char32_t cp = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        size_t len = DecodeUtf8(utf8, pos, cp);
        std::string piece;
        // Convert resets and flushes the converter on each call, so every character is encoded on
        // its own. A failed piece is cleared because Convert may have appended part of it. The
        // replacement must itself be encodable, or the whole call fails.
        if (!conv.Convert(utf8.substr(pos, len), piece)) {
            piece.clear();
            if (!conv.Convert(unmappable(cp), piece)) return std::nullopt;
        }
        out += piece;
        pos += len;
    }
    return out;
}

}  // namespace kestry::platform
