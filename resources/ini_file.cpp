/*
 * Turns the bytes of a language file into a two-level map of section and key to value.
 * DecodeToUtf8 first brings every supported encoding to UTF-8. Parse then walks the text line by
 * line, remembering the section opened last, and Get lower-cases its names the same way they were
 * stored.
 */
#include "resources/ini_file.h"

#include "platform/core/utf16.h"
#include "platform/locale/codepage.h"

namespace kestry::resources {
namespace {

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        // Only ASCII letters change, so names with multi-byte UTF-8 characters compare byte for
        // byte.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string_view Trim(std::string_view s)
{
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

std::string DecodeToUtf8(std::string_view bytes, int ansiCodePage)
{
    using namespace platform;
    if (bytes.substr(0, 2) == "\xFF\xFE") return Utf16BytesToUtf8(bytes.substr(2), false);
    if (bytes.substr(0, 2) == "\xFE\xFF") return Utf16BytesToUtf8(bytes.substr(2), true);
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        // Marked as UTF-8 but broken: each malformed byte becomes U+FFFD, so that texts handed
        // on (window titles, menus over D-Bus) are always UTF-8.
        const std::string_view text = bytes.substr(3);
        return IsValidUtf8(text) ? std::string(text) : Utf16ToUtf8(Utf8ToUtf16(text));
    }
    if (IsValidUtf8(bytes)) return std::string(bytes);
    // Text the code page cannot convert becomes an empty string, so the file parses to no
    // sections.
    return CodePageToUtf8(bytes, ansiCodePage).value_or(std::string());
}

}  // namespace

IniFile IniFile::Parse(std::string_view bytes, int ansiCodePage)
{
    IniFile ini;
    const std::string text = DecodeToUtf8(bytes, ansiCodePage);
    std::map<std::string, std::string, std::less<>>* section = nullptr;
    std::string_view rest = text;
    while (!rest.empty()) {
        auto eol = rest.find_first_of("\r\n");
        std::string_view line = Trim(rest.substr(0, eol));
        // Lines end at either CR or LF; a CRLF pair leaves an empty line between them, which the
        // next check skips.
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            auto close = line.find(']');
            // For "[ Lan ]", close is 6, so the name is " Lan ", trimmed and lowered to "lan";
            // with no ']' the rest of the line is taken.
            section =
                &ini.sections_[Lower(Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)))];
            continue;
        }
        auto eq = line.find('=');
        // Pairs before the first section header, and lines without '=', are ignored.
        if (!section || eq == std::string_view::npos) continue;
        std::string_view value = Trim(line.substr(eq + 1));
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
            value = value.substr(1, value.size() - 2);
        // try_emplace leaves an existing key untouched, which is what makes the first of two equal
        // keys count.
        section->try_emplace(Lower(Trim(line.substr(0, eq))), value);
    }
    return ini;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const
{
    auto s = sections_.find(Lower(section));
    if (s == sections_.end()) return std::nullopt;
    auto k = s->second.find(Lower(key));
    if (k == s->second.end()) return std::nullopt;
    return k->second;
}

}  // namespace kestry::resources
