// HTTP(S) GET over libcurl: one easy handle per call, on the calling thread.
// libcurl is loaded by the first transfer, not at start-up.
#include <string>

#include "platform/net/curl_library.h"
#include "platform/net/net.h"

namespace kestry::platform {
namespace {

// One transfer: re-chunks what curl delivers into kNetChunkSize pieces and
// keeps what the callbacks decided, so the result can be told apart afterwards.
struct Transfer {
    const curl::Library* lib = nullptr;
    CURL* curl = nullptr;
    INetReceiver* receiver = nullptr;
    const std::function<bool()>* keepGoing = nullptr;
    // Holds bytes received but not yet handed on; after each Take it holds fewer than
    // kNetChunkSize.
    std::string pending;
    bool responded = false;
    // Set to -1 when the server states no length; otherwise Finish checks received against it.
    int64_t contentLength = -1;
    int64_t received = 0;
    bool stopped = false;  // by the receiver or the keep-going check
    bool refused = false;  // by the receiver
    std::string error;

    long ResponseCode() const
    {
        long code = 0;
        lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }

    // The first piece (or the end of an empty body): the server's answer is known.
    bool Respond()
    {
        // responded is set before the checks, so status and length are examined once: on the first
        // write, or at Finish for an empty body.
        if (responded) return true;
        responded = true;
        long code = ResponseCode();
        // Only 2xx codes count; any other code refuses the body without calling OnResponse.
        if (code < 200 || code > 299) {
            error = "HTTP status " + std::to_string(code);
            refused = true;
            return false;
        }
        curl_off_t length = -1;
        if (lib->easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) length = -1;
        contentLength = length < 0 ? -1 : static_cast<int64_t>(length);
        if (!receiver->OnResponse(contentLength)) {
            error = "refused by the receiver";
            refused = true;
            return false;
        }
        return true;
    }

    bool Hand(const char* data, size_t size)
    {
        // Counted before the receiver's verdict, so a chunk that stops the transfer is still
        // included in received.
        received += static_cast<int64_t>(size);
        switch (receiver->OnChunk(data, size)) {
            case INetReceiver::Step::Continue:
                return true;
            case INetReceiver::Step::Stop:
                stopped = true;
                return false;
            case INetReceiver::Step::Fail:
                error = "refused by the receiver";
                refused = true;
                return false;
        }
        return false;
    }

    bool Take(const char* data, size_t size)
    {
        if (!Respond()) return false;
        pending.append(data, size);
        size_t at = 0;
        bool ok = true;
        // Were the chunk size 4, 10 pending bytes would go out as two pieces of 4 and leave 2. A
        // failed piece ends the loop, but its bytes are still erased.
        while (ok && pending.size() - at >= kNetChunkSize) {
            ok = Hand(pending.data() + at, kNetChunkSize);
            at += kNetChunkSize;
        }
        pending.erase(0, at);
        return ok;
    }

    // After a complete transfer: the rest of the body.
    bool Finish()
    {
        if (!Respond()) return false;
        // The last piece is shorter than kNetChunkSize, or absent when the body was a whole number
        // of chunks.
        if (!pending.empty() && !Hand(pending.data(), pending.size())) return false;
        pending.clear();
        // A promised length of 1000 with 900 bytes received fails as "received 900 of 1000 bytes".
        if (contentLength >= 0 && received != contentLength) {
            error = "received " + std::to_string(received) + " of " + std::to_string(contentLength) + " bytes";
            refused = true;
            return false;
        }
        return true;
    }
};

size_t WriteCallback(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Returning fewer bytes than were delivered makes libcurl abort the transfer, which is how a
    // refusal or stop reaches easy_perform.
    return t->Take(data, n) ? n : 0;
}

int ProgressCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    // An empty keepGoing never stops the transfer. A nonzero return aborts it, and stopped lets
    // Get report Stopped instead of the abort's error code.
    if (*t->keepGoing && !(*t->keepGoing)()) {
        t->stopped = true;
        return 1;
    }
    return 0;
}

class CurlNet : public INet {
public:
    explicit CurlNet(NetOptions options) : options_(std::move(options)) {}

    NetResult Get(const std::string& url, INetReceiver& receiver, const std::function<bool()>& keepGoing) override
    {
        std::string loadError;
        const curl::Library* lib = curl::Load(&loadError);
        if (!lib) return {NetStatus::NoHandle, loadError};
        CURL* curl = lib->easy_init();
        if (!curl) return {NetStatus::NoHandle, "no transfer handle"};
        // The list is freed only after easy_perform, since curl reads it during the transfer.
        curl_slist* headers = nullptr;
        headers = lib->slist_append(headers, "Accept: */*");
        headers = lib->slist_append(headers, "Cache-Control: no-cache");
        headers = lib->slist_append(headers, "Pragma: no-cache");

        Transfer t;
        t.lib = lib;
        t.curl = curl;
        t.receiver = &receiver;
        t.keepGoing = &keepGoing;
        char errorBuffer[CURL_ERROR_SIZE] = {};
        const bool https = url.rfind("https:", 0) == 0;

        lib->easy_setopt(curl, CURLOPT_URL, url.c_str());
        lib->easy_setopt(curl, CURLOPT_USERAGENT, options_.userAgent.c_str());
        lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect never leaves HTTPS: it is the only integrity the server offers.
        lib->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
        lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        lib->easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
        // Keeps libcurl from using signals for timeouts, which matters when transfers run on
        // several threads.
        lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        lib->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        lib->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!options_.caFile.empty()) lib->easy_setopt(curl, CURLOPT_CAINFO, options_.caFile.c_str());
        lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeoutMs));
        lib->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(options_.lowSpeedBytes));
        lib->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.lowSpeedSeconds));
        // HTTP codes of 400 and above make easy_perform fail; Respond still refuses any other
        // non-2xx code.
        lib->easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteCallback);
        lib->easy_setopt(curl, CURLOPT_WRITEDATA, &t);
        // Enabling progress is what makes ProgressCallback run, so keepGoing is consulted during
        // the transfer.
        lib->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        lib->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
        lib->easy_setopt(curl, CURLOPT_XFERINFODATA, &t);

        const CURLcode code = lib->easy_perform(curl);
        NetResult result{NetStatus::Ok, {}};
        // Stopped is tested first because a stop also makes easy_perform return an error. A
        // refusal comes next, so the receiver's reason wins over curl's.
        if (t.stopped) {
            result = {NetStatus::Stopped, "stopped"};
        } else if (t.refused) {
            result = {NetStatus::Failed, t.error};
        } else if (code != CURLE_OK) {
            // Uses curl's detailed message when it wrote one, else the generic text for the code.
            result = {NetStatus::Failed, errorBuffer[0] ? errorBuffer : lib->easy_strerror(code)};
        } else if (!t.Finish()) {
            result = t.stopped ? NetResult{NetStatus::Stopped, "stopped"} : NetResult{NetStatus::Failed, t.error};
        }
        lib->slist_free_all(headers);
        lib->easy_cleanup(curl);
        return result;
    }

private:
    NetOptions options_;
};

}  // namespace

void InitNetwork()
{
    // Loads libcurl ahead of the first transfer. The outcome is kept by Load's once-only state, so
    // a failure here is reported again by the first Get.
    curl::Load();
}

std::unique_ptr<INet> MakeCurlNet(NetOptions options)
{
    return std::make_unique<CurlNet>(std::move(options));
}

}  // namespace kestry::platform
