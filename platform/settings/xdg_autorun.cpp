/*
 * Turns starting at login on and off through a desktop entry file. Enable writes a fresh entry
 * whose Exec line DesktopExecCommand builds from the argument vector. Disable deletes the file,
 * and IsEnabled checks that it loads and is not hidden.
 */
#include "platform/settings/xdg_autorun.h"

#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/core/paths.h"

namespace kestry::platform {
namespace {

constexpr char kGroup[] = "Desktop Entry";

struct KeyFileDeleter {
    void operator()(GKeyFile* kf) const { g_key_file_free(kf); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileDeleter>;

// GetUserConfigFolder() is "<config home>/Kestry Mouse/"; the autostart
// folder is a sibling of it.
std::string DefaultPath()
{
    std::string folder = GetUserConfigFolder();
    folder.pop_back();
    // Example: "/home/u/.config/Kestry Mouse/" becomes "/home/u/.config/", giving
    // "/home/u/.config/autostart/kestry-mouse.desktop".
    folder.erase(folder.rfind('/') + 1);
    return folder + "autostart/kestry-mouse.desktop";
}

bool NeedsQuotes(const std::string& arg)
{
    if (arg.empty()) return true;
    return arg.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
}

}  // namespace

std::string DesktopExecCommand(const std::vector<std::string>& argv)
{
    std::string out;
    for (const std::string& arg : argv) {
        if (!out.empty()) out += ' ';
        const bool quote = NeedsQuotes(arg);
        if (quote) out += '"';
        for (char c : arg) {
            if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
            // A percent sign is doubled whether quoted or not, so 50% becomes 50%%.
            if (c == '%') out += '%';
            out += c;
        }
        if (quote) out += '"';
    }
    return out;
}

XdgAutorun::XdgAutorun() : XdgAutorun(DefaultPath())
{
}

XdgAutorun::XdgAutorun(std::string desktopFile) : path_(std::move(desktopFile))
{
}

bool XdgAutorun::IsEnabled()
{
    KeyFilePtr kf(g_key_file_new());
    if (!g_key_file_load_from_file(kf.get(), path_.c_str(), G_KEY_FILE_NONE, nullptr)) return false;
    // A missing Hidden key reads as false, so the entry counts as enabled; a missing or
    // unparseable file counts as disabled.
    return !g_key_file_get_boolean(kf.get(), kGroup, "Hidden", nullptr);
}

bool XdgAutorun::Enable(const std::string& executable, const std::vector<std::string>& args)
{
    if (!CreateFolderPath(path_.substr(0, path_.rfind('/')))) return false;
    std::vector<std::string> argv = args;
    // A new key file is built rather than loaded, so any existing entry, including a Hidden key in
    // it, is replaced whole.
    argv.insert(argv.begin(), executable);
    KeyFilePtr kf(g_key_file_new());
    g_key_file_set_string(kf.get(), kGroup, "Type", "Application");
    g_key_file_set_string(kf.get(), kGroup, "Name", kDeviceName);
    g_key_file_set_string(kf.get(), kGroup, "Exec", DesktopExecCommand(argv).c_str());
    g_key_file_set_string(kf.get(), kGroup, "Terminal", "false");
    GError* error = nullptr;
    bool ok = g_key_file_save_to_file(kf.get(), path_.c_str(), &error);
    g_clear_error(&error);
    return ok;
}

bool XdgAutorun::Disable()
{
    // Having no file to remove is success too.
    return ::unlink(path_.c_str()) == 0 || errno == ENOENT;
}

}  // namespace kestry::platform
