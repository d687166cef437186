#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestry::platform {
class IShell;
class ITextOutput;
}  // namespace kestry::platform
namespace kestry::store {
class ConfigStore;
}

namespace kestry::device {

// What a pressed program, web page or text button led to.
struct KeyFunctionAction {
    enum What { Nothing, StartProgram, OpenPath, OpenUrl, TypeText };
    What what = Nothing;
    std::string target;       // the program or file, the address, or the text
    bool carriedOut = false;  // the shell or the text output reported success
};

// The address a stored web-page text opens, or nothing when the text cannot
// be opened safely. Surrounding blanks are ignored; a leading "https://" or
// "http://" (any case) is the scheme, and https stays https; text without a
// scheme opens over http, its host with "www." in front unless it has one or
// is an IP address or localhost; text with inner blanks, control characters
// or another scheme is refused.
std::optional<std::string> WebAddressToUrl(std::string_view stored);

// How a stored program path is started: a regular executable file directly,
// any other existing file or folder with its opener (a .desktop file is
// launched), and a missing or empty path not at all.
KeyFunctionAction ProgramAction(const std::string& path);

// The host action of notification 0x50: kind 9 starts the stored program,
// kind 10 opens the stored web address, kind 11 types the stored text. A
// missing row, an empty path or text, or any other kind does nothing. Runs on
// the device worker; the shell and the text output do the work.
KeyFunctionAction RunKeyFunction(int kind, int id, const store::ConfigStore& store, platform::IShell& shell,
                                 platform::ITextOutput& textOutput);

}  // namespace kestry::device
