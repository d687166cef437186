#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kestry::platform {

// Size of the pieces a body is handed over in: every piece but the last is
// exactly this long, so per-piece progress and stop checks behave the same
// whatever the network delivers at once.
inline constexpr size_t kNetChunkSize = 10240;

enum class NetStatus {
    Ok,        // the whole body was received
    NoHandle,  // no transfer handle could be made
    Failed,    // connection, TLS, HTTP status, time-out, truncated body, or the receiver refused
    Stopped,   // the keep-going check said stop
};

struct NetResult {
    NetStatus status = NetStatus::Failed;
    std::string error;  // what went wrong, for traces and messages; empty on success
};

// How a transfer is made. The defaults are those of the program.
struct NetOptions {
    std::string userAgent = "KestryMouse/1.0";
    uint32_t connectTimeoutMs = 15000;
    // The transfer is aborted when it stays below lowSpeedBytes per second
    // for lowSpeedSeconds (a stalled server).
    uint32_t lowSpeedBytes = 1;
    uint32_t lowSpeedSeconds = 30;
    // A file of certificates to trust instead of the system's (tests, private
    // servers). Certificates are always checked.
    std::string caFile;
};

// What a GET hands its body to. Called on the calling thread.
class INetReceiver {
public:
    enum class Step { Continue, Stop, Fail };
    virtual ~INetReceiver() = default;
    // The server answered with success; contentLength is -1 when it gave none.
    // Called once, before the first piece (also for an empty body). False fails the transfer.
    virtual bool OnResponse(int64_t contentLength) = 0;
    // The next piece of the body, at most kNetChunkSize bytes. Stop ends the
    // transfer as Stopped, Fail as Failed.
    virtual Step OnChunk(const char* data, size_t size) = 0;
};

// HTTP(S) GET of texts and files. Blocking, on the calling thread; one
// transfer per call, so calls from several threads do not interfere.
class INet {
public:
    virtual ~INet() = default;
    // keepGoing is asked regularly while waiting (connect, stalled server) and
    // ends the transfer as Stopped when it returns false; may be empty.
    virtual NetResult Get(const std::string& url, INetReceiver& receiver, const std::function<bool()>& keepGoing) = 0;
};

// libcurl, loaded and initialised once per process by the first transfer, so
// a process that downloads nothing never maps it (a transfer when it cannot be
// loaded ends as NoHandle, with the reason). InitNetwork() does it at once.
std::unique_ptr<INet> MakeCurlNet(NetOptions options = {});
void InitNetwork();

}  // namespace kestry::platform
