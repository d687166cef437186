#include "platform/instance/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kestry::platform {

std::string PrivateRuntimeFolder(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return {};
    std::string path;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
        path = std::string(runtime) + "/" + name;
    } else {
        path = "/tmp/" + name + "-" + std::to_string(geteuid());
    }
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return {};
    // lstat: a symlink in the place of the folder is not followed.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return {};
    // Ours, but readable by others (made by an older run with another umask): close it.
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return {};
    return path;
}

}  // namespace kestry::platform
