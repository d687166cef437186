#pragma once

#include <functional>
#include <string>

#include "upgrade/self_update.h"

namespace kestry::app {

// The program's message box: (message, title, kind) -> result.
using MessageBoxFn = std::function<int(const std::string& message, const std::string& title, int kind)>;
// A language text by number.
using TextFn = std::function<std::string(int id)>;

// What the user learns once a downloaded update of the program has been
// handed on, on the UI thread; the same for the settings dialog and the main
// window. True when the installer runs: the caller then leaves through the
// program's orderly exit. Without an installer, or when it did not start,
// the message says where the package is and how to install it by hand.
// Nothing is shown for a missing or broken package or a stopped download.
bool TellInstallOutcome(const upgrade::InstallOutcome& outcome, const MessageBoxFn& box, const TextFn& text);

// The message without an installer: the reason, the folder (the home folder
// written "~") and the command that installs the package.
std::string InstallByHandMessage(const upgrade::InstallOutcome& outcome, const TextFn& text);

}  // namespace kestry::app
