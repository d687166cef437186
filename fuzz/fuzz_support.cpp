/*
 * Shared helpers for the fuzz harnesses: ScratchFolder makes a per-process folder on first use and
 * hooks its removal to process exit, the file helpers write into it and empty it, IsUtf8 checks
 * encoding, Fail aborts, and Reader consumes the input from the front.
 */
#include "fuzz/fuzz_support.h"

#include <ftw.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace kestry::fuzz {
namespace {

std::string g_folder;

int RemoveEntry(const char* path, const struct stat*, int, struct FTW* ftw)
{
    // Level 0 is the folder itself, which EmptyFolder keeps; errors are ignored so the walk goes
    // on.
    if (ftw->level > 0) remove(path);
    return 0;
}

void RemoveScratch()
{
    if (g_folder.empty()) return;
    EmptyFolder(g_folder);
    rmdir(g_folder.c_str());
}

// Where scratch folders go: TMPDIR when set, else the memory file system when it has room.
// Every input rewrites files there; on a disk, ext4 flushes a file rewritten in place when it
// is closed, and a harness would spend most of its time waiting for that.
std::string ScratchBase()
{
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) return tmp;
    // 512 << 20 bytes is 512 MiB.
    constexpr unsigned long long kRoom = 512ull << 20;
    struct statvfs shm;
    if (statvfs("/dev/shm", &shm) == 0 && access("/dev/shm", W_OK) == 0 &&
        static_cast<unsigned long long>(shm.f_bavail) * shm.f_frsize >= kRoom)
        return "/dev/shm";
    return "/tmp";
}

}  // namespace

const std::string& ScratchFolder()
{
    if (g_folder.empty()) {
        std::string pattern = ScratchBase() + "/km-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) Fail("cannot make a scratch folder below " + pattern);
        g_folder = pattern + "/";
        // Registered once: later calls find g_folder already set.
        std::atexit(RemoveScratch);
    }
    return g_folder;
}

void WriteFileOrDie(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes first, so a failed flush also fails the check.
    out.close();
    if (!out) Fail("cannot write " + path);
}

void EmptyFolder(const std::string& folder)
{
    // FTW_DEPTH visits contents before their folder, so each folder is empty when removed;
    // FTW_PHYS removes links, not their targets.
    nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool IsUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t min = 0, cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, at least 0x80, so it passes; C0 80
            // gives 0 and fails as overlong.
            extra = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte, at i + extra, must lie inside the text.
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

void Fail(const std::string& what)
{
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
    std::abort();
}

std::string_view Reader::Piece(size_t max)
{
    // Example: max 8 and a length byte of 20 take 20 % 9 = 2 bytes, or fewer if fewer remain.
    const size_t want = Byte() % (max + 1);
    const size_t n = std::min(want, size_ - at_);
    std::string_view piece(reinterpret_cast<const char*>(data_) + at_, n);
    at_ += n;
    return piece;
}

std::string_view Reader::Rest()
{
    std::string_view rest(reinterpret_cast<const char*>(data_) + at_, size_ - at_);
    at_ = size_;
    return rest;
}

}  // namespace kestry::fuzz
