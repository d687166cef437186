/*
 * Turns the build's web site host into an https root and page links. A host that fails the check
 * gives an empty root, and an empty root gives empty links, so one bad setting switches every link
 * off.
 */
#include "app/dialogs/web_site.h"

#include <cctype>

#ifndef KM_WEB_SITE_HOST
#define KM_WEB_SITE_HOST ""
#endif

namespace kestry::app {

std::string BuildWebSiteHost()
{
    return KM_WEB_SITE_HOST;
}

std::string WebSiteRoot(const std::string& host)
{
    // Example: "host:8080" splits at the first colon into the name "host" and the port "8080"; a
    // second colon lands in the port and fails the digit check.
    const size_t colon = host.find(':');
    const std::string name = host.substr(0, colon);
    if (name.empty() || name.front() == '.' || name.front() == '-' || name.back() == '.' || name.back() == '-')
        return {};
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return {};
    if (colon != std::string::npos) {
        const std::string port = host.substr(colon + 1);
        if (port.empty() || port.size() > 5) return {};
        for (const char c : port)
            if (!std::isdigit(static_cast<unsigned char>(c))) return {};
    }
    return "https://" + host + "/";
}

std::string WebPageUrl(const std::string& root, WebPage page)
{
    if (root.empty()) return {};
    switch (page) {
        case WebPage::Home:
            return root;
        case WebPage::Message:
            return root + "message";
        case WebPage::Question:
            return root + "question";
    }
    return {};
}

}  // namespace kestry::app
