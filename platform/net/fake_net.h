#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/net.h"

namespace kestry::platform {

// Test double: answers from a table of replies by URL and records what was
// asked. A URL without a reply fails as an unreachable server would.
class FakeNet : public INet {
public:
    struct Reply {
        NetStatus status = NetStatus::Ok;  // NoHandle and Failed end before any body is handed over
        std::string body;
        int64_t contentLength = -2;  // -2: the body's length; -1: not given
        // Fails the transfer after this many body bytes (a cut connection); -1: never.
        int64_t failAfter = -1;
        std::string error = "scripted failure";
    };

    void SetReply(const std::string& url, Reply reply);
    void SetBody(const std::string& url, std::string body) { SetReply(url, Reply{NetStatus::Ok, std::move(body)}); }
    std::vector<std::string> Requests() const;
    void ClearRequests();

    NetResult Get(const std::string& url, INetReceiver& receiver, const std::function<bool()>& keepGoing) override;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::vector<std::string> requests_;
};

}  // namespace kestry::platform
