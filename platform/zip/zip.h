#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestry::platform {

// One entry of a zip archive, as its central directory describes it.
struct ZipEntryInfo {
    std::string name;   // as stored (either separator)
    uint64_t size = 0;  // uncompressed size
    bool madeOnUnix = false;
    uint32_t unixMode = 0;  // st_mode bits (type and permissions) when madeOnUnix; 0 otherwise
};

enum class ZipStep { Entry, End, Error };

// Reading an archive entry by entry, in archive order.
class IZipArchive {
public:
    virtual ~IZipArchive() = default;
    // Moves to the next entry (the first on the first call) and describes it.
    virtual ZipStep NextEntry(ZipEntryInfo& info) = 0;
    // Opens the current entry's data.
    virtual bool OpenEntry() = 0;
    // Reads the open entry: bytes read, 0 at its end, -1 on an error.
    virtual long ReadEntry(char* buf, size_t size) = 0;
    // Closes the open entry; false when its data failed the check (CRC).
    virtual bool CloseEntry() = 0;
};

class IZipOpener {
public:
    virtual ~IZipOpener() = default;
    // Null when the file is missing or not an archive.
    virtual std::unique_ptr<IZipArchive> Open(const std::string& path) = 0;
};

// minizip (unzOpen64 and friends).
IZipOpener& MinizipOpener();

// Writes an archive with minizip's writer (tests and the simulated download
// server). Entries are stored deflated; a mode other than 0 marks the entry
// as made on Unix with that st_mode. False when the archive cannot be written.
struct ZipWriteEntry {
    std::string name;
    std::string data;
    uint32_t unixMode = 0;
};
bool WriteZip(const std::string& path, const std::vector<ZipWriteEntry>& entries);

// Test double: entries held in memory, each with its own failures.
class FakeZipOpener : public IZipOpener {
public:
    struct Entry {
        ZipEntryInfo info;
        std::string data;
        bool failOpen = false;
        long failReadAfter = -1;  // a read error after this many bytes; -1: none
        bool crcError = false;    // closing reports a bad CRC
    };
    std::vector<Entry> entries;
    bool openFails = false;
    bool directoryError = false;  // moving past the last entry reports an error

    std::unique_ptr<IZipArchive> Open(const std::string& path) override;
};

}  // namespace kestry::platform
