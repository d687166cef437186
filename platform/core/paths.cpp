/*
 * Builds the program's folder paths on Linux, each ending in '/', and creates folder trees. The
 * per-user folders come from an XDG variable holding an absolute path, or else from a default
 * below the home folder. The home folder comes from $HOME, then the password entry, then "/tmp".
 */
#include "platform/core/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include <vector>

namespace kestry::platform {
namespace {

std::string WithSlash(std::string p)
{
    // An empty path becomes "/".
    if (p.empty() || p.back() != '/') p.push_back('/');
    return p;
}

std::string HomeFolder()
{
    // An unset or empty HOME falls through to the password entry.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

// An XDG base folder: the variable when it holds an absolute path, else the default below $HOME.
std::string XdgFolder(const char* variable, const char* fallbackBelowHome)
{
    // A relative value is ignored: XDG_DATA_HOME=data still gives the default below $HOME.
    if (const char* v = std::getenv(variable); v && v[0] == '/') return WithSlash(v);
    return WithSlash(HomeFolder() + "/" + fallbackBelowHome);
}

}  // namespace

std::string ProgramFolder()
{
    std::vector<char> buf(4096);
    // readlink writes no terminator, so the string is built from n; the size - 1 leaves room for
    // one.
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return "./";
    std::string exe(buf.data(), static_cast<size_t>(n));
    auto slash = exe.rfind('/');
    // "/usr/bin/km" gives "/usr/bin/".
    return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
}

std::string GetUserDataFolder(std::string_view deviceName)
{
    return XdgFolder("XDG_DATA_HOME", ".local/share") + std::string(deviceName) + " Files/";
}

std::string GetUserConfigFolder(std::string_view deviceName)
{
    return XdgFolder("XDG_CONFIG_HOME", ".config") + std::string(deviceName) + "/";
}

std::string FromWindows(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '\\') c = '/';
        // "db\\\\x.db" gives "db/x.db"; a run of mixed slashes also becomes one '/'.
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out.push_back(c);
    }
    return out;
}

bool CreateFolderPath(const std::string& path)
{
    if (path.empty()) return false;
    std::string partial;
    size_t pos = 0;
    // The test uses <= so that a last component without a trailing '/' is created too. For "/a/b"
    // the empty prefix (root) is skipped, then "/a" and "/a/b" are made.
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        partial = path.substr(0, next);
        // EEXIST is accepted even when a prefix is a file, so the stat below decides the result.
        if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        pos = next + 1;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& path)
{
    struct stat st {};
    // Any kind of entry counts, and stat follows links, so a dangling link reports false.
    return stat(path.c_str(), &st) == 0;
}

}  // namespace kestry::platform
