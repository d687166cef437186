/*
 * Serves GETs from the scripted reply table and logs each requested URL. Get copies the reply
 * under the mutex, then drives the receiver outside it: one OnResponse, then the body in
 * kNetChunkSize pieces, optionally cut after failAfter bytes.
 */
#include "platform/net/fake_net.h"

#include <algorithm>

namespace kestry::platform {

void FakeNet::SetReply(const std::string& url, Reply reply)
{
    std::lock_guard lock(mutex_);
    replies_[url] = std::move(reply);
}

std::vector<std::string> FakeNet::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void FakeNet::ClearRequests()
{
    std::lock_guard lock(mutex_);
    requests_.clear();
}

NetResult FakeNet::Get(const std::string& url, INetReceiver& receiver, const std::function<bool()>& keepGoing)
{
    Reply reply;
    {
        std::lock_guard lock(mutex_);
        // Logged before the lookup, so URLs without a reply appear in Requests() too.
        requests_.push_back(url);
        auto it = replies_.find(url);
        if (it == replies_.end()) return {NetStatus::Failed, "no reply for " + url};
        // Copied so that the receiver's callbacks run without the lock held.
        reply = it->second;
    }
    if (reply.status == NetStatus::NoHandle || reply.status == NetStatus::Failed) return {reply.status, reply.error};
    if (keepGoing && !keepGoing()) return {NetStatus::Stopped, "stopped"};
    // -2 means the body's own size, so a 25000-byte body reports 25000; any other value, -1
    // included, is passed on as set.
    const int64_t length = reply.contentLength == -2 ? static_cast<int64_t>(reply.body.size()) : reply.contentLength;
    if (!receiver.OnResponse(length)) return {NetStatus::Failed, "refused by the receiver"};
    size_t end = reply.body.size();
    // Example: failAfter 15000 on that body hands over 10240 and 4760 bytes, then ends Failed with
    // reply.error.
    if (reply.failAfter >= 0) end = std::min(end, static_cast<size_t>(reply.failAfter));
    for (size_t at = 0; at < end; at += kNetChunkSize) {
        size_t n = std::min(kNetChunkSize, end - at);
        switch (receiver.OnChunk(reply.body.data() + at, n)) {
            case INetReceiver::Step::Continue:
                break;
            case INetReceiver::Step::Stop:
                return {NetStatus::Stopped, "stopped"};
            case INetReceiver::Step::Fail:
                return {NetStatus::Failed, "refused by the receiver"};
        }
    }
    if (reply.failAfter >= 0) return {NetStatus::Failed, reply.error};
    // A scripted Stopped still hands over the whole body first.
    if (reply.status == NetStatus::Stopped) return {NetStatus::Stopped, "stopped"};
    return {NetStatus::Ok, {}};
}

}  // namespace kestry::platform
