/*
 * Maps a stored text name or content to the current language's text when it exactly equals one of
 * the example strings listed here; anything else comes back unchanged. Each example appears twice,
 * once per source language, and both entries point at the same language text id, so either stored
 * form is shown the same way.
 */
#include "app/pages/text_examples.h"

#include "app/pages/page_host.h"

namespace kestry::app {

namespace {

struct Original {
    const char* text;
    int shownAs;
};

// Name entries; the two spellings of each example share one text id.
constexpr Original kNames[] = {
    {"1 \xE5\xAE\x9E\xE4\xBE\x8B - \xE7\xA5\x9D\xE7\xA6\x8F", kExampleName1},  // "1 实例 - 祝福"
    {"Example 1 - Blessing", kExampleName1},
    {"1 \xE5\xAE\x9E\xE4\xBE\x8B - \xE5\xAE\xA2\xE6\x9C\x8D", kExampleName2},  // "1 实例 - 客服"
    {"Example 1 - Customer Service", kExampleName2},
};

constexpr Original kContents[] = {
    // "祝福你心想事成,步步高升,风生水起,前途无量,愿你的人生充满无限可能。"
    {"\xE7\xA5\x9D\xE7\xA6\x8F\xE4\xBD\xA0\xE5\xBF\x83\xE6\x83\xB3\xE4\xBA\x8B\xE6\x88\x90,"
     "\xE6\xAD\xA5\xE6\xAD\xA5\xE9\xAB\x98\xE5\x8D\x87,\xE9\xA3\x8E\xE7\x94\x9F\xE6\xB0\xB4\xE8\xB5\xB7,"
     "\xE5\x89\x8D\xE9\x80\x94\xE6\x97\xA0\xE9\x87\x8F,\xE6\x84\xBF\xE4\xBD\xA0\xE7\x9A\x84\xE4\xBA\xBA"
     "\xE7\x94\x9F\xE5\x85\x85\xE6\xBB\xA1\xE6\x97\xA0\xE9\x99\x90\xE5\x8F\xAF\xE8\x83\xBD\xE3\x80\x82",
     kExampleContent1},
    {"I wish you all your heart's desires, continuous progress, great success, and a boundless future. May your "
     "life be filled with infinite possibilities.\xE3\x80\x82",
     kExampleContent1},
    // "您好，很高兴为您服务！"
    {"\xE6\x82\xA8\xE5\xA5\xBD\xEF\xBC\x8C\xE5\xBE\x88\xE9\xAB\x98\xE5\x85\xB4\xE4\xB8\xBA\xE6\x82\xA8"
     "\xE6\x9C\x8D\xE5\x8A\xA1\xEF\xBC\x81",
     kExampleContent2},
    {"Hello, it's my pleasure to serve you!", kExampleContent2},
};

// A linear search in which the first exact match wins, so a stored string that differs by a single
// space or character case is shown as stored.
template <size_t N>
std::string Shown(const std::string& stored, const Original (&originals)[N], const IPageHost& host)
{
    for (const Original& o : originals)
        if (stored == o.text) return host.Text(o.shownAs);
    return stored;
}

}  // namespace

std::string ShownTextName(const std::string& stored, const IPageHost& host)
{
    return Shown(stored, kNames, host);
}

std::string ShownTextContent(const std::string& stored, const IPageHost& host)
{
    return Shown(stored, kContents, host);
}

}  // namespace kestry::app
