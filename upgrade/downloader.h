#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

#include "platform/net/net.h"

namespace kestry::upgrade {

// Results of the download functions.
enum DownloadResult : int {
    kDownloadOk = 1,
    kDownloadNoHandle = 0,
    kDownloadFailed = -1,
    kDownloadStopped = -2,
};

// Version files are small: a longer body is refused.
inline constexpr size_t kDownloadTextLimit = 64 * 1024;

// One per download user: the continue flag and the last progress value.
// Transfers run on the caller's thread; ClearContinueFlag and Shutdown may
// be called from any thread to stop one.
class Downloader {
public:
    explicit Downloader(platform::INet& net) : net_(net) {}

    // The body of the URL as text, at most `limit` bytes (a longer one fails).
    int DownloadText(const std::string& url, std::string& text, size_t limit = kDownloadTextLimit);

    // Streams the URL to the file. `progress` (when set) gets 0, 2, 8, 10, the
    // per-piece values and 100, each only when it differs from the last one
    // given. A write error, or a body whose length differs from the length the
    // server announced, fails; on any failure the file is deleted.
    int DownloadToFile(const std::string& url, const std::string& path, const std::function<void(int)>& progress);

    // The running transfer stops after its current piece (or at once while it waits).
    void ClearContinueFlag() { continue_ = false; }
    // From now on every transfer stops at once: the owner is shutting down.
    void Shutdown()
    {
        shutdown_ = true;
        continue_ = false;
    }
    bool ShuttingDown() const { return shutdown_; }
    // A further stop condition asked during every transfer (the worker's stop request).
    void SetAbortCheck(std::function<bool()> abort) { abort_ = std::move(abort); }

    int LastProgress() const { return lastProgress_; }
    // Why the last transfer failed (empty after a success).
    std::string LastError() const;

private:
    bool KeepGoing() const { return continue_ && !shutdown_ && !(abort_ && abort_()); }
    void Report(const std::function<void(int)>& progress, int value);
    void SetError(std::string error);

    platform::INet& net_;
    std::atomic<bool> continue_{false};
    std::atomic<bool> shutdown_{false};
    std::atomic<int> lastProgress_{0};
    std::function<bool()> abort_;
    mutable std::mutex errorMutex_;
    std::string lastError_;
};

}  // namespace kestry::upgrade
