#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/shell.h"

namespace kestry::platform {

// The commands that may open `tool`, in the order to try them, for the
// desktop named by `currentDesktop` (the value of $XDG_CURRENT_DESKTOP, a
// colon-separated list such as "ubuntu:GNOME"). A tool tied to desktops
// gives the current desktop's command only; on a desktop it does not know,
// every command of the tool in turn.
std::vector<std::vector<std::string>> SystemToolCommands(SystemTool tool, std::string_view currentDesktop);

}  // namespace kestry::platform
