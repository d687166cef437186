#pragma once

#include <string>

namespace kestry::platform {

// The per-user folder for a program's run-time files (lock, socket):
// $XDG_RUNTIME_DIR/<name> when that variable names an absolute folder, else
// /tmp/<name>-<uid>. Created with mode 0700. Empty when the folder cannot be
// made or is not a real folder owned by this user (a symlink or a folder
// planted by someone else in /tmp is refused, never used).
std::string PrivateRuntimeFolder(const std::string& name);

}  // namespace kestry::platform
