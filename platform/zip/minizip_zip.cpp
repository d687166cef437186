// Zip archives through minizip.
#include <unzip.h>
#include <zip.h>

#include <algorithm>

#include "platform/zip/zip.h"

namespace kestry::platform {
namespace {

// "Version made by": the host system in the high byte, 3 = Unix.
constexpr unsigned kHostUnix = 3;

// Owns the unzFile from unzOpen64 and closes it, along with any open entry, when destroyed.
// Entries are visited in order through NextEntry, and only the current one can be opened and read.
class MinizipArchive : public IZipArchive {
public:
    explicit MinizipArchive(unzFile f) : f_(f) {}
    ~MinizipArchive() override
    {
        if (open_) unzCloseCurrentFile(f_);
        unzClose(f_);
    }

    ZipStep NextEntry(ZipEntryInfo& info) override
    {
        // minizip reads only the current file, so an entry still open is closed before moving on.
        if (open_) CloseEntry();
        int rc = started_ ? unzGoToNextFile(f_) : unzGoToFirstFile(f_);
        // Set even when the move fails, so a later call always advances.
        started_ = true;
        if (rc == UNZ_END_OF_LIST_OF_FILE) return ZipStep::End;
        if (rc != UNZ_OK) return ZipStep::Error;
        unz_file_info64 fi;
        char name[4096];
        if (unzGetCurrentFileInfo64(f_, &fi, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return ZipStep::Error;
        // fi.size_filename is the full name length. For a 5000-byte name only part would fit in
        // the buffer, so the entry is rejected instead of being cut short.
        if (fi.size_filename >= sizeof name) return ZipStep::Error;  // a name this long is not ours
        info.name.assign(name, fi.size_filename);
        info.size = fi.uncompressed_size;
        // The high byte of "version made by" is the host. For example, 0x031E gives (0x031E >> 8)
        // & 0xFF = 3, which is Unix.
        info.madeOnUnix = ((fi.version >> 8) & 0xFF) == kHostUnix;
        // Unix archivers keep the mode in the top 16 bits. For example, 0x81A40000 >> 16 = 0x81A4.
        info.unixMode = info.madeOnUnix ? static_cast<uint32_t>(fi.external_fa >> 16) : 0;
        return ZipStep::Entry;
    }

    bool OpenEntry() override
    {
        // A failed open leaves open_ false, so ReadEntry then returns -1.
        open_ = unzOpenCurrentFile(f_) == UNZ_OK;
        return open_;
    }

    long ReadEntry(char* buf, size_t size) override
    {
        if (!open_) return -1;
        int n = unzReadCurrentFile(f_, buf, static_cast<unsigned>(size));
        // Every minizip error code becomes -1; 0 means the entry is exhausted.
        return n < 0 ? -1 : n;
    }

    bool CloseEntry() override
    {
        if (!open_) return false;
        // Cleared before closing, so a failed close is not tried again by the destructor.
        open_ = false;
        return unzCloseCurrentFile(f_) == UNZ_OK;
    }

private:
    unzFile f_;
    bool started_ = false;
    bool open_ = false;
};

class MinizipOpenerImpl : public IZipOpener {
public:
    std::unique_ptr<IZipArchive> Open(const std::string& path) override
    {
        unzFile f = unzOpen64(path.c_str());
        if (!f) return nullptr;
        return std::make_unique<MinizipArchive>(f);
    }
};

// Replays the entries configured on a FakeZipOpener, which it holds by reference, so the opener
// must outlive it.
class FakeArchive : public IZipArchive {
public:
    explicit FakeArchive(const FakeZipOpener& z) : z_(z) {}
    ZipStep NextEntry(ZipEntryInfo& info) override
    {
        ++index_;
        // Past the last entry it reports End, or Error when directoryError is set.
        if (index_ >= z_.entries.size()) return z_.directoryError ? ZipStep::Error : ZipStep::End;
        info = z_.entries[index_].info;
        read_ = 0;
        return ZipStep::Entry;
    }
    bool OpenEntry() override { return index_ < z_.entries.size() && !z_.entries[index_].failOpen; }
    long ReadEntry(char* buf, size_t size) override
    {
        const auto& e = z_.entries[index_];
        size_t end = e.data.size();
        if (e.failReadAfter >= 0 && read_ >= static_cast<size_t>(e.failReadAfter)) return -1;
        // A non-negative failReadAfter caps the readable bytes. With 10 bytes of data and
        // failReadAfter 4, a read of 8 returns 4 and the next read returns -1.
        if (e.failReadAfter >= 0) end = std::min(end, static_cast<size_t>(e.failReadAfter));
        size_t n = std::min(size, end - read_);
        e.data.copy(buf, n, read_);
        read_ += n;
        return static_cast<long>(n);
    }
    bool CloseEntry() override { return !z_.entries[index_].crcError; }

private:
    const FakeZipOpener& z_;
    // Starts at the largest size_t so that the first ++index_ wraps it to 0.
    size_t index_ = static_cast<size_t>(-1);
    size_t read_ = 0;
};

}  // namespace

IZipOpener& MinizipOpener()
{
    // One shared instance, initialised on the first call.
    static MinizipOpenerImpl opener;
    return opener;
}

std::unique_ptr<IZipArchive> FakeZipOpener::Open(const std::string&)
{
    if (openFails) return nullptr;
    return std::make_unique<FakeArchive>(*this);
}

bool WriteZip(const std::string& path, const std::vector<ZipWriteEntry>& entries)
{
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!z) return false;
    // Once a step fails, ok stays false and the && skips the remaining minizip calls, but the loop
    // still finishes and zipClose still runs.
    bool ok = true;
    for (const auto& e : entries) {
        zip_fileinfo fi{};
        uLong versionMadeBy = 20;  // 2.0, MS-DOS
        if (e.unixMode != 0) {
            fi.external_fa = static_cast<uLong>(e.unixMode) << 16;
            // Marks the host as Unix so NextEntry can read the mode back. For example, mode 0x1ED
            // is stored as 0x1ED0000, with versionMadeBy (3 << 8) | 20 = 0x314.
            versionMadeBy = (kHostUnix << 8) | 20;
        }
        ok = ok && zipOpenNewFileInZip4_64(z, e.name.c_str(), &fi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                           Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                           nullptr, 0, versionMadeBy, 0, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(z, e.data.data(), static_cast<unsigned>(e.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(z) == ZIP_OK;
    }
    // The archive is always closed; the result is true only if the close and every entry
    // succeeded.
    return zipClose(z, nullptr) == ZIP_OK && ok;
}

}  // namespace kestry::platform
