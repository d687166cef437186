#pragma once

#include <string>

namespace kestry::app {

// The host of the maker's web site this build links to (the KM_WEB_SITE_HOST
// build setting); empty when the build has none.
std::string BuildWebSiteHost();

// "https://<host>/" for a host name (letters, digits, '-', '.', an optional
// ":port"); empty for an empty or malformed host.
std::string WebSiteRoot(const std::string& host);

// The site's pages the settings dialog links to: its root, "message" and "question".
enum class WebPage { Home, Message, Question };
std::string WebPageUrl(const std::string& root, WebPage page);

}  // namespace kestry::app
