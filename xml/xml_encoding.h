#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestry::xml {

// How an XML file's bytes encode its text.
enum class Encoding {
    Utf8,     // no byte-order mark
    Utf8Bom,  // EF BB BF first
    Utf16LE,  // FF FE first
    Utf16BE,  // FE FF first
    Ansi,     // a Windows code page, named by the declaration or taken from the locale
};

// The text of a file as UTF-8, with the encoding it was found in.
struct DecodedText {
    std::string utf8;
    Encoding encoding = Encoding::Utf8;
    int codePage = 0;  // for Encoding::Ansi
};

// Detects the encoding of a file's bytes and decodes them:
//  - a byte-order mark decides (UTF-8, UTF-16 LE or BE);
//  - UTF-16 without a mark is recognised by its first character '<';
//  - otherwise a declaration naming a code page ("GBK", "windows-1252") is
//    used, then valid UTF-8, and last the locale's ANSI code page.
// nullopt with `reason` filled when the bytes cannot be decoded.
std::optional<DecodedText> DecodeXmlBytes(std::string_view bytes, int ansiCodePage, std::string& reason);

// Encodes UTF-8 text for a file. Characters that the ANSI code page cannot
// hold are written as character references (&#x4E2D;) so nothing is lost.
// nullopt with `reason` filled when the code page is unknown.
std::optional<std::string> EncodeXmlText(std::string_view utf8, Encoding encoding, int codePage, std::string& reason);

// The name a declaration uses for the encoding: "UTF-8", "UTF-16", or the
// code page's name ("GBK", "windows-1252").
std::string EncodingName(Encoding encoding, int codePage);

// The value of the encoding attribute of an XML declaration at the start of
// the text ("" when there is none).
std::string DeclaredEncoding(std::string_view text);

}  // namespace kestry::xml
