/*
 * Keeps the settings in one key file and reads it afresh on every call. A single process-wide
 * mutex serializes all calls of all instances. Create makes the file, and Write only rewrites a
 * file that already loads, so Create must come first when the file is missing.
 */
#include "platform/settings/keyfile_settings_store.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>

#include "platform/core/paths.h"

namespace kestry::platform {
namespace {

constexpr char kGroup[] = "Settings";

// The device worker reads settings while the UI thread writes them.
std::mutex& FileLock()
{
    static std::mutex lock;
    return lock;
}

struct KeyFileDeleter {
    void operator()(GKeyFile* kf) const { g_key_file_free(kf); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileDeleter>;

// The parsed file, or null when it is missing, unreadable or not parseable.
KeyFilePtr LoadFile(const std::string& path)
{
    KeyFilePtr kf(g_key_file_new());
    GError* error = nullptr;
    // Comments are kept, so they survive the load-and-save in Write.
    if (!g_key_file_load_from_file(kf.get(), path.c_str(), G_KEY_FILE_KEEP_COMMENTS, &error)) {
        g_clear_error(&error);
        return nullptr;
    }
    return kf;
}

std::string FolderOf(const std::string& path)
{
    auto slash = path.rfind('/');
    // A bare file name gives ".", the current folder.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

KeyFileSettingsStore::KeyFileSettingsStore() : KeyFileSettingsStore(GetUserConfigFolder() + "settings.ini")
{
}

KeyFileSettingsStore::KeyFileSettingsStore(std::string path) : path_(std::move(path))
{
}

SettingsState KeyFileSettingsStore::State()
{
    std::lock_guard lock(FileLock());
    struct stat st {};
    // Any stat error other than a missing file, such as a denied permission, counts as Failed. So
    // does a file that does not parse.
    if (stat(path_.c_str(), &st) != 0) return errno == ENOENT ? SettingsState::Missing : SettingsState::Failed;
    return LoadFile(path_) ? SettingsState::Present : SettingsState::Failed;
}

bool KeyFileSettingsStore::Create()
{
    std::lock_guard lock(FileLock());
    if (!CreateFolderPath(FolderOf(path_))) return false;
    // Without O_TRUNC an existing file keeps its contents; a new file is readable by its owner
    // only (0600).
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::optional<std::string> KeyFileSettingsStore::Read(std::string_view name)
{
    std::lock_guard lock(FileLock());
    KeyFilePtr kf = LoadFile(path_);
    if (!kf) return std::nullopt;
    // A missing name, or no "Settings" group, gives null and so nullopt.
    gchar* value = g_key_file_get_string(kf.get(), kGroup, std::string(name).c_str(), nullptr);
    if (!value) return std::nullopt;
    std::string out(value);
    g_free(value);
    return out;
}

bool KeyFileSettingsStore::Write(std::string_view name, std::string_view value)
{
    std::lock_guard lock(FileLock());
    KeyFilePtr kf = LoadFile(path_);
    if (!kf) return false;
    // Adds or replaces this one name; every other group and name is saved back as loaded.
    g_key_file_set_string(kf.get(), kGroup, std::string(name).c_str(), std::string(value).c_str());
    GError* error = nullptr;
    bool ok = g_key_file_save_to_file(kf.get(), path_.c_str(), &error);
    g_clear_error(&error);
    return ok;
}

}  // namespace kestry::platform
