/*
 * Turns the stored program, web-page and text functions of mouse buttons into actions on the
 * desktop. WebAddressToUrl normalises a stored web address into an http or https URL, or rejects
 * it. ProgramAction decides whether a path is started as a program or handed to OpenPath.
 * RunKeyFunction reads the record for a kind and id from ConfigStore and carries the action out
 * through the shell or the text output, returning what was attempted, its target and whether the
 * platform call reported success.
 */
#include "device/key_function.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "device/button_records.h"
#include "platform/core/trace.h"
#include "platform/input/text_output.h"
#include "platform/shell/shell.h"
#include "store/config_store.h"

namespace kestry::device {
namespace {

constexpr std::string_view kHttps = "https://";
constexpr std::string_view kHttp = "http://";
constexpr std::string_view kWww = "www.";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Only text is lowered, so prefix must already be lower case, as every constant passed here is.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != prefix[i]) return false;
    return true;
}

bool ContainsNoCase(std::string_view text, std::string_view part)
{
    for (size_t i = 0; i + part.size() <= text.size(); ++i)
        if (StartsWithNoCase(text.substr(i), part)) return true;
    return false;
}

bool AllDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "name:" at the start is a scheme unless what follows the colon is a port number.
bool StartsWithOtherScheme(std::string_view rest)
{
    const size_t colon = rest.find_first_of(":/?#");
    if (colon == std::string_view::npos || rest[colon] != ':' || colon == 0) return false;
    const std::string_view name = rest.substr(0, colon);
    const bool schemeSyntax =
        std::isalpha(static_cast<unsigned char>(name[0])) && std::all_of(name.begin(), name.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '.' || c == '-';
        });
    if (!schemeSyntax) return false;
    const std::string_view after = rest.substr(colon + 1);
    return !AllDigits(after.substr(0, after.find_first_of("/?#")));
}

// Hosts that a "www." in front would break.
bool IsAddressOrLocalhost(std::string_view host)
{
    if (!host.empty() && host.front() == '[') return true;  // IPv6 literal
    const std::string_view name = host.substr(0, host.find(':'));
    // Exactly nine characters matching case-insensitively means the name is localhost itself, so
    // "localhost.example" does not match here.
    if (name.size() == 9 && StartsWithNoCase(name, "localhost")) return true;
    return !name.empty() &&
           std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

}  // namespace

std::optional<std::string> WebAddressToUrl(std::string_view stored)
{
    // Surrounding whitespace is trimmed, while spaces or control bytes inside the address make it
    // unusable.
    size_t first = 0, last = stored.size();
    while (first < last && IsBlank(stored[first])) ++first;
    while (last > first && IsBlank(stored[last - 1])) --last;
    const std::string_view text = stored.substr(first, last - first);
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == ' ') return std::nullopt;
    }
    bool secure = false;
    bool schemeGiven = true;
    std::string_view rest = text;
    if (StartsWithNoCase(text, kHttps)) {
        secure = true;
        rest = text.substr(kHttps.size());
    } else if (StartsWithNoCase(text, kHttp)) {
        rest = text.substr(kHttp.size());
    } else {
        schemeGiven = false;
    }
    if (rest.empty() || rest.front() == '/' || rest.front() == '\\' || StartsWithOtherScheme(rest)) return std::nullopt;
    // The scheme is always written in lower case, whatever case the input used.
    std::string url(secure ? kHttps : kHttp);
    // A bare host name gets "www." in front; a host written with its scheme is taken as written.
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    if (!schemeGiven && !ContainsNoCase(rest, kWww) && !IsAddressOrLocalhost(host)) url += kWww;
    url += rest;
    return url;
}

KeyFunctionAction ProgramAction(const std::string& path)
{
    KeyFunctionAction action;
    // An empty, unreadable or missing path leaves the action at its default, which RunKeyFunction
    // traces as naming no existing file.
    if (path.empty()) return action;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return action;
    action.target = path;
    // Only an executable regular file that is not a .desktop entry is started; directories,
    // .desktop files and other files go to OpenPath. The extension check is case-sensitive.
    const bool desktopEntry = std::filesystem::path(path).extension() == ".desktop";
    if (std::filesystem::is_regular_file(status) && !desktopEntry && ::access(path.c_str(), X_OK) == 0)
        action.what = KeyFunctionAction::StartProgram;
    else
        action.what = KeyFunctionAction::OpenPath;
    return action;
}

KeyFunctionAction RunKeyFunction(int kind, int id, const store::ConfigStore& store, platform::IShell& shell,
                                 platform::ITextOutput& textOutput)
{
    KeyFunctionAction action;
    switch (kind) {
        case kKindProgram: {
            std::string caption, param;
            int type = 0;
            if (!store.GetKeyExtra(id, caption, param, type)) {
                platform::TraceF("km: key function: no program record %d", id);
                return action;
            }
            // The program's path is the extra row's param; the caption is not used here.
            action = ProgramAction(param);
            if (action.what == KeyFunctionAction::StartProgram)
                action.carriedOut = shell.StartProgram(action.target, {});
            else if (action.what == KeyFunctionAction::OpenPath)
                action.carriedOut = shell.OpenPath(action.target);
            else
                platform::TraceF("km: key function: program record %d names no existing file", id);
            return action;
        }
        case kKindWebPage: {
            std::string caption, param;
            int type = 0;
            if (!store.GetKeyExtra(id, caption, param, type)) {
                platform::TraceF("km: key function: no web page record %d", id);
                return action;
            }
            // For web pages the address is the caption, run through the same check Apply makes.
            const auto url = WebAddressToUrl(caption);
            if (!url) {
                platform::TraceF("km: key function: the address of web page record %d cannot be opened", id);
                return action;
            }
            action.what = KeyFunctionAction::OpenUrl;
            action.target = *url;
            action.carriedOut = shell.OpenUrl(*url);
            return action;
        }
        case kKindText: {
            std::string content;
            if (!store.GetTextContent(id, content) || content.empty()) {
                platform::TraceF("km: key function: text %d is missing or empty", id);
                return action;
            }
            action.what = KeyFunctionAction::TypeText;
            action.target = content;
            // Success means the text output reported Typed; any other PasteResult is traced as not
            // typed.
            action.carriedOut = textOutput.PasteText(content) == platform::PasteResult::Typed;
            platform::TraceF("km: key function: text %d %s", id, action.carriedOut ? "typed" : "not typed");
            return action;
        }
        default:
            return action;
    }
}

}  // namespace kestry::device
