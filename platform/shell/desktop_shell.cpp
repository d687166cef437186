/*
 * Implements IShell for a Linux desktop by combining SpawnDetached with GIO. URLs and paths go to
 * xdg-open when it is on $PATH, and otherwise to GIO's default handler. .desktop files, and files
 * handed to their registered application, are launched through GDesktopAppInfo, with
 * StartOwnSession putting the child in a session of its own. Programs, pkexec-elevated programs
 * and system tools all go through SpawnDetached as argument vectors. DesktopShell keeps no state,
 * and MakeDesktopShell returns a new one on each call.
 */
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "platform/shell/detached_spawn.h"
#include "platform/shell/shell.h"
#include "platform/shell/system_tools.h"

namespace kestry::platform {
namespace {

// "scheme:rest" with a scheme as URLs spell it, and no control characters:
// nothing that the opener could take for an option or a second line.
bool IsPlainUrl(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == 0 || colon == std::string::npos || !std::isalpha(uint8_t(url[0]))) return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        // A space or slash before the first colon fails here; "a b:c" is refused.
        if (!std::isalnum(uint8_t(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    // The control-character check covers the whole string, including the part after the colon.
    for (const char c : url) {
        if (uint8_t(c) < 0x20 || c == 0x7F) return false;
    }
    return true;
}

bool EndsWith(const std::string& s, std::string_view end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string Absolute(const std::string& path)
{
    // A relative path is joined to the working directory without normalizing it: "../x" in /home/u
    // becomes "/home/u/../x". The result is empty when getcwd fails, and callers treat empty as
    // failure.
    if (path.empty() || path.starts_with('/')) return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return {};
    return std::string(cwd) + "/" + path;
}

// The desktop's default handler through GIO, for a system without xdg-open.
bool LaunchDefaultForUri(const std::string& uri)
{
    GError* error = nullptr;
    const bool ok = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
    // Only the boolean reaches the caller; the error text is dropped.
    if (error) g_error_free(error);
    return ok;
}

void StartOwnSession(gpointer)
{
    // Passed to GIO as the child setup function, so it runs in the child before exec and makes the
    // program lead its own session.
    setsid();
}

// A .desktop file's Exec line, run as GIO runs it, detached as SpawnDetached
// detaches (GIO reaps its intermediate child itself).
bool LaunchDesktopFile(const std::string& path)
{
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(path.c_str());
    // Null when GIO cannot load the file as an application entry.
    if (!info) return false;
    GError* error = nullptr;
    const auto flags = GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL |
                                   G_SPAWN_STDIN_FROM_DEV_NULL);
    // No URIs are passed, and the same setup and flags are used as in LaunchWithFile.
    const bool ok = g_desktop_app_info_launch_uris_as_manager(info, nullptr, nullptr, flags, StartOwnSession, nullptr,
                                                              nullptr, nullptr, &error);
    if (error) g_error_free(error);
    g_object_unref(info);
    return ok;
}

// The application GIO registers as the default for the file's content type
// (by name and content), or null.
GAppInfo* DefaultApplicationFor(GFile* file)
{
    // Null on any query failure, such as an unreadable file; no error is kept.
    GFileInfo* info =
        g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    if (!info) return nullptr;
    const char* type = g_file_info_get_content_type(info);
    // FALSE: the application need not handle URIs.
    GAppInfo* app = type ? g_app_info_get_default_for_type(type, FALSE) : nullptr;
    g_object_unref(info);
    return app;
}

// Starts the application with the file, detached like LaunchDesktopFile.
bool LaunchWithFile(GAppInfo* app, GFile* file)
{
    GError* error = nullptr;
    bool ok;
    // Only desktop entries go through the launch-as-manager path that runs StartOwnSession. Other
    // GAppInfo kinds use plain g_app_info_launch, which has no session setup.
    if (G_IS_DESKTOP_APP_INFO(app)) {
        gchar* uri = g_file_get_uri(file);
        GList* uris = g_list_append(nullptr, uri);
        const auto flags = GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL |
                                       G_SPAWN_STDIN_FROM_DEV_NULL);
        ok = g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(app), uris, nullptr, flags, StartOwnSession,
                                                       nullptr, nullptr, nullptr, &error);
        // The list is freed before the string it points to; g_list_free frees only the nodes.
        g_list_free(uris);
        g_free(uri);
    } else {
        GList* files = g_list_append(nullptr, file);
        ok = g_app_info_launch(app, files, nullptr, &error);
        // The list borrows `file`; the caller still owns it.
        g_list_free(files);
    }
    if (error) g_error_free(error);
    return ok;
}

// Opens a URI with xdg-open when it is there, else with GIO.
bool OpenWithDefault(const std::string& argument, const std::string& uri)
{
    // xdg-open gets the raw path or URL, while GIO needs a URI. True here means that xdg-open
    // started, not that a handler was found.
    if (!FindProgram("xdg-open").empty()) return SpawnDetached({"xdg-open", argument});
    return LaunchDefaultForUri(uri);
}

class DesktopShell final : public IShell {
public:
    bool OpenUrl(const std::string& url) override
    {
        if (!IsPlainUrl(url)) return false;
        return OpenWithDefault(url, url);
    }

    bool OpenPath(const std::string& path) override
    {
        struct stat st {};
        // stat follows symlinks, so a link to an existing file is accepted.
        if (path.empty() || stat(path.c_str(), &st) != 0) return false;
        const std::string absolute = Absolute(path);
        if (absolute.empty()) return false;
        // Only a regular file is launched as an entry; a directory named "x.desktop" is opened
        // like any folder.
        if (S_ISREG(st.st_mode) && EndsWith(absolute, ".desktop")) return LaunchDesktopFile(absolute);
        // g_filename_to_uri takes only absolute paths, which is why Absolute runs first.
        gchar* uri = g_filename_to_uri(absolute.c_str(), nullptr, nullptr);
        if (!uri) return false;
        const bool ok = OpenWithDefault(absolute, uri);
        g_free(uri);
        return ok;
    }

    OpenResult OpenWithDefaultApplication(const std::string& path) override
    {
        struct stat st {};
        // Directories and other non-regular files count as Failed, not NoApplication.
        if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return OpenResult::Failed;
        const std::string absolute = Absolute(path);
        if (absolute.empty()) return OpenResult::Failed;
        GFile* file = g_file_new_for_path(absolute.c_str());
        GAppInfo* app = DefaultApplicationFor(file);
        OpenResult result = OpenResult::NoApplication;
        if (app) {
            result = LaunchWithFile(app, file) ? OpenResult::Started : OpenResult::Failed;
            g_object_unref(app);
        }
        g_object_unref(file);
        return result;
    }

    bool StartProgram(const std::string& path, const std::vector<std::string>& args) override
    {
        // SpawnDetached resolves argv[0] with FindProgram, so a bare name is searched in $PATH.
        std::vector<std::string> argv{path};
        argv.insert(argv.end(), args.begin(), args.end());
        return SpawnDetached(argv);
    }

    bool StartElevated(const std::string& path, const std::vector<std::string>& args) override
    {
        // pkexec runs programs by absolute path only.
        const std::string program = Absolute(FindProgram(path));
        // The command fails when the program is not found, getcwd fails or pkexec is missing.
        // Success only means pkexec started; the authorization itself is not awaited.
        if (program.empty() || FindProgram("pkexec").empty()) return false;
        std::vector<std::string> argv{"pkexec", program};
        argv.insert(argv.end(), args.begin(), args.end());
        return SpawnDetached(argv);
    }

    bool StartSystemTool(SystemTool tool) override
    {
        // An unset variable acts as an empty list, which no desktop-specific row matches, so every
        // command of the tool is tried.
        const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
        for (const std::vector<std::string>& argv : SystemToolCommands(tool, desktop ? desktop : "")) {
            // The first command that execs wins; a program that starts and then exits with an
            // error is not followed by the next command.
            if (SpawnDetached(argv)) return true;
        }
        return false;
    }
};

}  // namespace

std::unique_ptr<IShell> MakeDesktopShell()
{
    return std::make_unique<DesktopShell>();
}

}  // namespace kestry::platform
