#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kestry::resources {

// An INI file read with the rules the program's language files are written
// for: section and key names ignore ASCII case, blanks around names and
// values are trimmed, one pair of matching quotes around a value is removed,
// lines starting with ';' are comments, there are no escapes, and the first
// of two equal keys counts.
//
// Encodings: a byte-order mark selects UTF-16 LE, UTF-16 BE or UTF-8; without
// one the text is UTF-8 when valid, else the locale's code page.
class IniFile {
public:
    static IniFile Parse(std::string_view bytes, int ansiCodePage);

    std::optional<std::string> Get(std::string_view section, std::string_view key) const;

private:
    // Lower-case section -> lower-case key -> value.
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> sections_;
};

}  // namespace kestry::resources
