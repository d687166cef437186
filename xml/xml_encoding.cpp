/*
 * Converts between the bytes of an XML file and the UTF-8 text the parser and writer work on.
 * DecodeXmlBytes checks in turn for byte-order marks, unmarked UTF-16, a code page named in the
 * declaration, valid UTF-8 and the locale's code page. EncodeXmlText goes the other way, adding
 * the matching mark or converting to a code page. EncodingName and DeclaredEncoding give the
 * encoding name that the declaration writes and reads.
 */
#include "xml/xml_encoding.h"

#include <cctype>
#include <cstdio>

#include "platform/locale/codepage.h"

namespace kestry::xml {
namespace {

using platform::CodePageFromEncodingName;

// bytes has no mark; an odd count cannot be whole 16-bit units.
std::optional<DecodedText> FromUtf16(std::string_view bytes, bool bigEndian, Encoding encoding, std::string& reason)
{
    if (bytes.size() % 2 != 0) {
        reason = "UTF-16 file has an odd number of bytes";
        return std::nullopt;
    }
    return DecodedText{platform::Utf16BytesToUtf8(bytes, bigEndian), encoding, 0};
}

// Replacement for characters the code page cannot hold: U+4E2D becomes "&#x4E2D;". The longest
// result, with 8 hex digits, fits in the buffer.
std::string CharacterReference(char32_t cp)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "&#x%X;", static_cast<unsigned>(cp));
    return buf;
}

bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string DeclaredEncoding(std::string_view text)
{
    // Only a declaration at the very start counts; leading white space or a mark means none is
    // found.
    if (!StartsWith(text, "<?xml")) return {};
    // The search stops at "?>", so an "encoding" later in the document is not taken; without "?>"
    // the whole text is searched.
    std::string_view decl = text.substr(0, text.find("?>"));
    size_t pos = decl.find("encoding");
    if (pos == std::string_view::npos) return {};
    pos = decl.find_first_of("\"'", pos);
    if (pos == std::string_view::npos) return {};
    // The value ends at the same kind of quote it opens with, so encoding='GBK' gives "GBK".
    size_t end = decl.find(decl[pos], pos + 1);
    if (end == std::string_view::npos) return {};
    return std::string(decl.substr(pos + 1, end - pos - 1));
}

std::optional<DecodedText> DecodeXmlBytes(std::string_view bytes, int ansiCodePage, std::string& reason)
{
    // The UTF-8 mark is removed from the text and recorded as Utf8Bom, so saving writes it back.
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
        if (!platform::IsValidUtf8(bytes)) {
            reason = "file marked as UTF-8 holds bytes that are not UTF-8";
            return std::nullopt;
        }
        return DecodedText{std::string(bytes), Encoding::Utf8Bom, 0};
    }
    if (StartsWith(bytes, "\xFF\xFE")) return FromUtf16(bytes.substr(2), false, Encoding::Utf16LE, reason);
    if (StartsWith(bytes, "\xFE\xFF")) return FromUtf16(bytes.substr(2), true, Encoding::Utf16BE, reason);
    // Without a mark, '<' followed by a zero byte means little-endian UTF-16, and a zero byte
    // followed by '<' means big-endian.
    if (StartsWith(bytes, std::string_view("<\0", 2))) return FromUtf16(bytes, false, Encoding::Utf16LE, reason);
    if (StartsWith(bytes, std::string_view("\0<", 2))) return FromUtf16(bytes, true, Encoding::Utf16BE, reason);

    // Without a mark the declaration, if it names a code page, says what the bytes are.
    if (int declared = CodePageFromEncodingName(DeclaredEncoding(bytes)); declared > 0) {
        // If the bytes do not convert in the declared code page, the UTF-8 and locale attempts
        // below still run.
        if (auto text = platform::CodePageToUtf8(bytes, declared)) return DecodedText{*text, Encoding::Ansi, declared};
    }
    if (platform::IsValidUtf8(bytes)) return DecodedText{std::string(bytes), Encoding::Utf8, 0};
    if (auto text = platform::CodePageToUtf8(bytes, ansiCodePage))
        return DecodedText{*text, Encoding::Ansi, ansiCodePage};
    reason = "text is neither UTF-8 nor valid in code page " + std::to_string(ansiCodePage);
    return std::nullopt;
}

std::optional<std::string> EncodeXmlText(std::string_view utf8, Encoding encoding, int codePage, std::string& reason)
{
    // The UTF forms return directly, with their byte-order mark where they have one; only Ansi
    // goes on to code page conversion.
    switch (encoding) {
        case Encoding::Utf8:
            return std::string(utf8);
        case Encoding::Utf8Bom:
            return "\xEF\xBB\xBF" + std::string(utf8);
        case Encoding::Utf16LE:
            return "\xFF\xFE" + platform::Utf8ToUtf16Bytes(utf8, false);
        case Encoding::Utf16BE:
            return "\xFE\xFF" + platform::Utf8ToUtf16Bytes(utf8, true);
        case Encoding::Ansi:
            break;
    }
    auto out = platform::Utf8ToCodePage(utf8, codePage, CharacterReference);
    if (!out) reason = "cannot write code page " + std::to_string(codePage);
    return out;
}

std::string EncodingName(Encoding encoding, int codePage)
{
    switch (encoding) {
        case Encoding::Utf8:
        case Encoding::Utf8Bom:
            return "UTF-8";
        case Encoding::Utf16LE:
        case Encoding::Utf16BE:
            return "UTF-16";
        case Encoding::Ansi:
            break;
    }
    // The common CJK code pages have their own names; any other becomes "windows-" plus its
    // number, as 1252 gives "windows-1252".
    switch (codePage) {
        case 936:
            return "GBK";
        case 950:
            return "Big5";
        case 932:
            return "Shift_JIS";
        case 949:
            return "ks_c_5601-1987";
        default:
            return "windows-" + std::to_string(codePage);
    }
}

}  // namespace kestry::xml
