#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestry::upgrade {

// 0 equal, 1 a is older than b, -1 a is newer than b, 2 different numbers of
// parts. Parts are compared as numbers (leading digits; none counts as 0),
// so "1.0.10" is newer than "1.0.9". Texts split at every "."; an empty text
// is one empty part.
int CompareVersions(std::string_view a, std::string_view b);

// Whether `latest` is a newer version than `current`. A different number of
// parts counts as newer ("1.0" against "1.0.0"); an unknown (empty) current
// version never does.
bool IsNewerVersion(std::string_view current, std::string_view latest);

// Length limits of version files, in characters of the raw text.
inline constexpr size_t kSoftwareVersionMaxLength = 10;
inline constexpr size_t kFirmwareVersionMaxLength = 9;

// A version file's text as the program takes it: 1 to maxLength characters
// as received, then, with surrounding white space removed, decimal numbers
// separated by single dots. nullopt: the file counts as not received.
std::optional<std::string> AcceptVersionText(std::string_view raw, size_t maxLength);

}  // namespace kestry::upgrade
