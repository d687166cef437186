/*
 * Unpacks a zip archive below a folder one entry at a time, so that every written path stays
 * inside that folder. ExtractZip walks the entries, turns each name into a relative path with
 * SafeEntryPath, and rejects any Unix-made entry whose type is neither a folder nor a regular
 * file. It then creates the parent folders with MakeFolders and writes file contents with
 * WriteEntry. A byte total shared by all entries enforces kExtractLimit. The first failure ends
 * the walk and puts its text in *error when that pointer is given; files already written are left
 * in place.
 */
#include "upgrade/extract_zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/core/paths.h"

namespace kestry::upgrade {
namespace {

constexpr size_t kReadSize = 64 * 1024;

// Fail fills *error only when the pointer is non-null and always returns false, so a caller can
// return its result directly.
bool Fail(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
    return false;
}

// Creates each missing folder of `relative` below `base`; an existing part
// must be a real folder (not a link to somewhere else).
bool MakeFolders(const std::string& base, const std::string& relative, std::string* error)
{
    std::string path = base;
    size_t start = 0;
    while (start < relative.size()) {
        size_t slash = relative.find('/', start);
        // Only parts that a '/' follows become folders, and the trailing file name is skipped.
        // Example: "a/b/c.bin" creates base+"a/" and then base+"a/b/".
        if (slash == std::string::npos) break;
        path += relative.substr(start, slash - start + 1);
        start = slash + 1;
        // An existing part is accepted, and lstat then checks it; lstat does not follow links, so
        // a link to a folder fails.
        if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            return Fail(error, "cannot create " + path + ": " + std::strerror(errno));
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(error, path + " is not a folder");
    }
    return true;
}

bool WriteEntry(platform::IZipArchive& archive, const std::string& path, const platform::ZipEntryInfo& info,
                uint64_t& total, std::string* error)
{
    struct stat st;
    // A file or link already at the path is removed so that the O_EXCL open can create a new one;
    // a folder there is refused.
    if (lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Fail(error, path + " is a folder");
        unlink(path.c_str());
    }
    if (!archive.OpenEntry()) return Fail(error, "cannot read the entry " + info.name);
    // O_EXCL and O_NOFOLLOW make the open fail if something appears at the path again. The file
    // starts at 0600 and gets its final mode only after all its data is written.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        archive.CloseEntry();
        return Fail(error, "cannot create " + path + ": " + std::strerror(errno));
    }
    std::vector<char> buffer(kReadSize);
    std::string why;
    for (;;) {
        long n = archive.ReadEntry(buffer.data(), buffer.size());
        if (n < 0) {
            why = "cannot read the entry " + info.name;
            break;
        }
        if (n == 0) break;
        // The total is counted before writing, so extraction stops at the piece that crosses the
        // limit, and that piece is not written.
        total += static_cast<uint64_t>(n);
        if (total > kExtractLimit) {
            why = "the archive unpacks to more than " + std::to_string(kExtractLimit) + " bytes";
            break;
        }
        for (long done = 0; done < n;) {
            ssize_t w = write(fd, buffer.data() + done, static_cast<size_t>(n - done));
            // An inner failure sets `why`, which ends both the write loop and the read loop.
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                why = "cannot write " + path + ": " + std::strerror(w < 0 ? errno : ENOSPC);
                break;
            }
            done += w;
        }
        if (!why.empty()) break;
    }
    // Closing the entry checks its CRC: only then is the data known to be whole.
    if (!archive.CloseEntry() && why.empty()) why = "the entry " + info.name + " is damaged (CRC)";
    // close can report a delayed write error, so its result is checked as well.
    if (close(fd) != 0 && why.empty()) why = "cannot write " + path + ": " + std::strerror(errno);
    if (!why.empty()) {
        unlink(path.c_str());
        return Fail(error, why);
    }
    // Only the permission bits are kept, and only when the entry was made on Unix and they are
    // non-zero. Example: 0100755 gives 0755; a Windows entry gives 0644.
    mode_t mode = info.madeOnUnix && (info.unixMode & 0777) ? (info.unixMode & 0777) : 0644;
    chmod(path.c_str(), mode);
    return true;
}

}  // namespace

// Backslashes count as separators. Empty and "." parts are dropped, and a ".." part, a leading
// '/', a NUL or a drive letter makes the result nullopt. Example: ".\\a//b.bin" gives "a/b.bin",
// "x/../y" gives nullopt, and "./" leaves nothing and gives nullopt.
std::optional<std::string> SafeEntryPath(const std::string& name)
{
    std::string n = name;
    for (char& c : n)
        if (c == '\\') c = '/';
    if (n.empty() || n[0] == '/' || n.find('\0') != std::string::npos) return std::nullopt;
    if (n.size() >= 2 && n[1] == ':' && std::isalpha(static_cast<unsigned char>(n[0]))) return std::nullopt;
    const bool folder = n.back() == '/';
    std::string out;
    size_t start = 0;
    // The `<=` lets the part after the last slash be read; after a trailing slash that part is
    // empty and is skipped.
    while (start <= n.size()) {
        size_t slash = n.find('/', start);
        if (slash == std::string::npos) slash = n.size();
        std::string part = n.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return std::nullopt;
        if (!out.empty()) out += '/';
        out += part;
    }
    if (out.empty()) return std::nullopt;
    if (folder) out += '/';
    return out;
}

bool ExtractZip(const std::string& zipPath, const std::string& folder, platform::IZipOpener& opener, std::string* error)
{
    auto archive = opener.Open(zipPath);
    if (!archive) return Fail(error, "cannot open the archive " + zipPath);
    std::string base = folder;
    if (base.empty() || base.back() != '/') base += '/';
    if (!platform::CreateFolderPath(base)) return Fail(error, "cannot create " + base);

    uint64_t total = 0;
    platform::ZipEntryInfo info;
    for (;;) {
        switch (archive->NextEntry(info)) {
            case platform::ZipStep::End:
                return true;
            case platform::ZipStep::Error:
                return Fail(error, "the archive " + zipPath + " is damaged");
            case platform::ZipStep::Entry:
                break;
        }
        auto relative = SafeEntryPath(info.name);
        if (!relative) return Fail(error, "the entry name \"" + info.name + "\" leaves the folder");
        // Entries not made on Unix carry no type and pass. Whether an entry is a folder or a file
        // comes from the trailing slash of its name.
        const mode_t type = info.madeOnUnix ? (info.unixMode & S_IFMT) : 0;
        const bool isFolder = relative->back() == '/';
        if (type != 0 && type != (isFolder ? S_IFDIR : S_IFREG))
            return Fail(error, "the entry " + info.name + " is not a regular file");
        if (!MakeFolders(base, *relative, error)) return false;
        // Folder entries need only MakeFolders.
        if (!isFolder && !WriteEntry(*archive, base + *relative, info, total, error)) return false;
    }
}

}  // namespace kestry::upgrade
