/*
 * Adapts the network layer's receiver callbacks to two kinds of download: a body read into a
 * string under a size cap, and a body streamed into a file with progress. Each Downloader call
 * re-arms the continue flag and clears the error, passes a receiver to net_.Get with KeepGoing as
 * the stop check, and maps the NetStatus to a DownloadResult. The file download also checks the
 * close result and the announced length before it counts as a success, and deletes a file it
 * created on any failure. All progress goes through Report, which drops a value equal to the last
 * one sent.
 */
#include "upgrade/downloader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kestry::upgrade {
namespace {

using platform::INetReceiver;
using platform::NetStatus;

// A status outside the switch falls through to kDownloadFailed.
int ToResult(NetStatus status)
{
    switch (status) {
        case NetStatus::Ok:
            return kDownloadOk;
        case NetStatus::NoHandle:
            return kDownloadNoHandle;
        case NetStatus::Failed:
            return kDownloadFailed;
        case NetStatus::Stopped:
            return kDownloadStopped;
    }
    return kDownloadFailed;
}

class TextReceiver : public INetReceiver {
public:
    TextReceiver(std::string& text, size_t limit, std::function<bool()> keepGoing)
        : text_(text), limit_(limit), keepGoing_(std::move(keepGoing))
    {
    }
    // A negative length means the server announced none and is accepted; a known length over the
    // limit is refused before any body arrives.
    bool OnResponse(int64_t length) override { return length < 0 || static_cast<uint64_t>(length) <= limit_; }
    Step OnChunk(const char* data, size_t size) override
    {
        // The check comes before appending, so the string never grows past the limit; tooLong lets
        // DownloadText tell this case apart from a network error.
        if (text_.size() + size > limit_) {
            tooLong = true;
            return Step::Fail;
        }
        text_.append(data, size);
        return keepGoing_() ? Step::Continue : Step::Stop;
    }
    bool tooLong = false;

private:
    std::string& text_;
    size_t limit_;
    std::function<bool()> keepGoing_;
};

// Writes the body to the file as it comes, with the progress of each piece.
class FileReceiver : public INetReceiver {
public:
    FileReceiver(const std::string& path, std::function<void(int)> report, std::function<bool()> keepGoing)
        : path_(path), report_(std::move(report)), keepGoing_(std::move(keepGoing))
    {
    }
    ~FileReceiver() override { Close(); }

    bool OnResponse(int64_t length) override
    {
        report_(8);
        // Removing the old file first, together with O_NOFOLLOW, makes open fail rather than write
        // through a symbolic link left at the path.
        unlink(path_.c_str());
        fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd_ < 0) {
            error = "cannot create " + path_ + ": " + std::strerror(errno);
            return false;
        }
        created = true;
        contentLength = length;
        // blocks_ is the number of whole chunks in the announced length; it is 0 for an unknown or
        // short length, and then no per-piece progress is sent. Example, if every piece is one
        // chunk: with length 5 chunks, blocks_ is 5, the first piece gives 90/5+10 = 28 and the
        // fifth gives 450/5+10 = 100.
        blocks_ = length > 0 ? length / static_cast<int64_t>(platform::kNetChunkSize) : 0;
        report_(10);
        return true;
    }

    Step OnChunk(const char* data, size_t size) override
    {
        size_t done = 0;
        // Short writes are resumed and EINTR is retried; a write that returns 0 is reported as
        // ENOSPC.
        while (done < size) {
            ssize_t n = write(fd_, data + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error = "cannot write " + path_ + ": " + std::strerror(n < 0 ? errno : ENOSPC);
                return Step::Fail;
            }
            done += static_cast<size_t>(n);
        }
        written += static_cast<int64_t>(size);
        count_ += 90;
        // The last, shorter piece would go past 100: the bar ends full, never beyond.
        if (blocks_ > 0) report_(static_cast<int>(std::min<int64_t>(count_ / blocks_ + 10, 100)));
        return keepGoing_() ? Step::Continue : Step::Stop;
    }

    // False when closing reports a write error.
    bool Close()
    {
        // After the first close fd_ is -1, so the destructor's Close does nothing after an
        // explicit Close.
        if (fd_ < 0) return true;
        int rc = close(fd_);
        fd_ = -1;
        if (rc != 0) error = "cannot write " + path_ + ": " + std::strerror(errno);
        return rc == 0;
    }

    bool created = false;
    int64_t contentLength = -1;
    int64_t written = 0;
    std::string error;

private:
    std::string path_;
    std::function<void(int)> report_;
    std::function<bool()> keepGoing_;
    int fd_ = -1;
    int64_t blocks_ = 0;
    int64_t count_ = 0;
};

}  // namespace

std::string Downloader::LastError() const
{
    std::lock_guard lock(errorMutex_);
    return lastError_;
}

void Downloader::SetError(std::string error)
{
    std::lock_guard lock(errorMutex_);
    lastError_ = std::move(error);
}

void Downloader::Report(const std::function<void(int)>& progress, int value)
{
    // lastProgress_ carries over between transfers, so a new transfer does not resend 0 when the
    // last value sent was already 0.
    if (!progress || value == lastProgress_) return;
    lastProgress_ = value;
    progress(value);
}

int Downloader::DownloadText(const std::string& url, std::string& text, size_t limit)
{
    text.clear();
    // ClearContinueFlag lasts only until the next transfer re-arms the flag here; after Shutdown
    // the flag stays false.
    continue_ = !shutdown_;
    SetError({});
    TextReceiver receiver(text, limit, [this] { return KeepGoing(); });
    platform::NetResult r = net_.Get(url, receiver, [this] { return KeepGoing(); });
    if (r.status != NetStatus::Ok) {
        SetError(receiver.tooLong ? "the text is longer than " + std::to_string(limit) + " bytes" : r.error);
        // A stopped transfer keeps the partial text; any other failure empties it.
        if (r.status != NetStatus::Stopped) text.clear();
    }
    return ToResult(r.status);
}

int Downloader::DownloadToFile(const std::string& url, const std::string& path,
                               const std::function<void(int)>& progress)
{
    continue_ = !shutdown_;
    SetError({});
    Report(progress, 0);
    Report(progress, 2);
    FileReceiver receiver(
        path, [&](int v) { Report(progress, v); }, [this] { return KeepGoing(); });
    platform::NetResult r = net_.Get(url, receiver, [this] { return KeepGoing(); });
    // The file is closed before the result is judged, because close can report a write error that
    // the earlier writes did not.
    bool closed = receiver.Close();
    int result = ToResult(r.status);
    // The receiver's own file error takes priority over the network's error text.
    std::string error = receiver.error.empty() ? r.error : receiver.error;
    if (result == kDownloadOk && !closed) result = kDownloadFailed;
    // The length check applies only when the server announced a length.
    if (result == kDownloadOk && receiver.contentLength >= 0 && receiver.written != receiver.contentLength) {
        result = kDownloadFailed;
        error =
            "received " + std::to_string(receiver.written) + " of " + std::to_string(receiver.contentLength) + " bytes";
    }
    if (result != kDownloadOk) {
        SetError(error);
        if (receiver.created) unlink(path.c_str());  // never leave a partial file behind
    }
    // A stopped transfer also ends at 100, although its file has already been deleted.
    if (result == kDownloadOk || result == kDownloadStopped) Report(progress, 100);
    return result;
}

}  // namespace kestry::upgrade
