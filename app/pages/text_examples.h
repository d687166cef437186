#pragma once

#include <string>

namespace kestry::app {

class IPageHost;

// The two example texts of the texts page, which follow the language: a
// stored name or content that is exactly one of the examples' Chinese or
// English originals is shown as the current language's text instead (the
// stored value stays as it is).
inline constexpr int kExampleName1 = 460;
inline constexpr int kExampleName2 = 461;
inline constexpr int kExampleContent1 = 470;
inline constexpr int kExampleContent2 = 471;

std::string ShownTextName(const std::string& stored, const IPageHost& host);
std::string ShownTextContent(const std::string& stored, const IPageHost& host);

}  // namespace kestry::app
