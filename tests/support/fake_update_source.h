#pragma once

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/zip/zip.h"
#include "upgrade/extract_zip.h"
#include "upgrade/self_update.h"

namespace kestry::testing {

// The bytes of a zip archive with these entries (made by minizip's writer).
inline std::string ZipBytes(const std::vector<platform::ZipWriteEntry>& entries)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("km_zip_" + std::to_string(getpid()) + ".zip")).string();
    std::string bytes;
    if (platform::WriteZip(path, entries)) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        bytes = s.str();
    }
    std::remove(path.c_str());
    return bytes;
}

// A Debian package as far as its first bytes go.
inline std::string DebBytes()
{
    return "!<arch>\ndebian-binary   0           0     0     100644  4         `\n2.0\n";
}

// A download server in memory: URL -> body. Real unpacking. With `hold`
// set, every transfer waits (and counts itself in `waiting`) until Release
// or Cancel, so a test can act while one runs.
class FakeUpdateSource : public upgrade::IUpdateSource {
public:
    bool DownloadText(const std::string& url, std::string& text) override
    {
        const std::string* body = Request(url);
        if (!body) return false;
        text = *body;
        return true;
    }
    bool DownloadToFile(const std::string& url, const std::string& path,
                        const std::function<void(int)>& progress) override
    {
        if (std::filesystem::exists(path)) staleFileSeen = true;
        const std::string* body = Request(url);
        if (!body) return false;
        if (progress) progress(50);
        std::ofstream(path, std::ios::binary) << *body;
        if (progress) progress(100);
        return true;
    }
    bool ExtractZip(const std::string& zipPath, const std::string& folder) override
    {
        return upgrade::ExtractZip(zipPath, folder);
    }
    void Cancel() override
    {
        std::lock_guard lock(mutex_);
        cancelled = true;
        cv_.notify_all();
    }

    void Release()
    {
        std::lock_guard lock(mutex_);
        hold = false;
        cv_.notify_all();
    }
    std::vector<std::string> Requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    std::map<std::string, std::string> files;  // set before transfers run
    bool hold = false;
    std::atomic<int> waiting{0};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> staleFileSeen{false};

private:
    const std::string* Request(const std::string& url)
    {
        std::unique_lock lock(mutex_);
        requests_.push_back(url);
        ++waiting;
        cv_.wait(lock, [this] { return !hold || cancelled; });
        --waiting;
        if (cancelled) return nullptr;
        auto it = files.find(url);
        return it == files.end() ? nullptr : &it->second;
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::string> requests_;
};

}  // namespace kestry::testing
