// HTTP answers from the download server, through the real transfer code: a loopback server
// sends the input as its whole answer (status line, headers, body) and closes.
//
// Every connection the process makes must stay on this machine: the transfers go through
// the loopback server as their proxy (so that redirects to any address come back to it),
// and connect() refuses, by aborting, any address that is not a loopback one.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/net/net.h"
#include "upgrade/downloader.h"

using namespace kestry;

extern "C" int connect(int fd, const struct sockaddr* address, socklen_t length)
{
    using Connect = int (*)(int, const struct sockaddr*, socklen_t);
    static const auto real = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "connect"));
    bool loopback = false;
    if (address && address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        loopback = (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    } else if (address && address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        loopback = IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    } else if (address && address->sa_family == AF_UNIX) {
        loopback = true;
    }
    if (!loopback) fuzz::Fail("a connection to an address off this machine");
    return real(fd, address, length);
}

namespace {

// Answers every connection with the current answer, then closes it.
class AnswerServer {
public:
    AnswerServer()
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            fuzz::Fail("the loopback server does not start");
        port_ = ntohs(address.sin_port);
        std::thread([this] { Serve(); }).detach();
    }
    int Port() const { return port_; }
    void SetAnswer(std::string_view answer)
    {
        std::lock_guard lock(mutex_);
        answer_ = answer;
    }

private:
    void Serve()
    {
        for (;;) {
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            ReadRequest(client);
            std::string answer;
            {
                std::lock_guard lock(mutex_);
                answer = answer_;
            }
            for (size_t at = 0; at < answer.size();) {
                const ssize_t n = send(client, answer.data() + at, answer.size() - at, MSG_NOSIGNAL);
                if (n <= 0) break;
                at += static_cast<size_t>(n);
            }
            // Whatever else the client sent is read before closing, so that it is not reset;
            // nothing is waited for, as a kept-alive client would hold up the next one.
            shutdown(client, SHUT_WR);
            char sink[4096];
            pollfd p{client, POLLIN, 0};
            while (poll(&p, 1, 0) > 0 && recv(client, sink, sizeof sink, 0) > 0) {
            }
            close(client);
        }
    }
    // The request's head, so that the client is not reset while it still sends.
    static void ReadRequest(int client)
    {
        std::string head;
        char buffer[2048];
        pollfd p{client, POLLIN, 0};
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && poll(&p, 1, 1000) > 0) {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, static_cast<size_t>(n));
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::string answer_;
};

struct Rig {
    AnswerServer server;
    std::unique_ptr<platform::INet> net;
    std::string url;
    std::string file;

    Rig()
    {
        const std::string proxy = "http://127.0.0.1:" + std::to_string(server.Port());
        for (const char* name : {"http_proxy", "https_proxy", "ALL_PROXY", "all_proxy"}) setenv(name, proxy.c_str(), 1);
        for (const char* name : {"no_proxy", "NO_PROXY", "HTTPS_PROXY"}) unsetenv(name);
        platform::InitNetwork();
        platform::NetOptions options;
        options.connectTimeoutMs = 5000;
        options.lowSpeedSeconds = 5;
        net = platform::MakeCurlNet(options);
        url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/firmware/version.txt";
        file = fuzz::ScratchFolder() + "download.bin";
    }
};

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Rig rig;
    rig.server.SetAnswer(std::string_view(reinterpret_cast<const char*>(data), size));
    upgrade::Downloader downloader(*rig.net);

    constexpr size_t kLimit = 1024;
    std::string text = "old";
    const int textResult = downloader.DownloadText(rig.url, text, kLimit);
    if (textResult == upgrade::kDownloadOk && text.size() > kLimit) fuzz::Fail("a text beyond its limit");
    if (textResult != upgrade::kDownloadOk && textResult != upgrade::kDownloadStopped && !text.empty())
        fuzz::Fail("a failed text download left text");
    if (textResult != upgrade::kDownloadOk && downloader.LastError().empty()) fuzz::Fail("a failure without a reason");

    std::vector<int> progress;
    const int fileResult = downloader.DownloadToFile(rig.url, rig.file, [&](int v) { progress.push_back(v); });
    if (fileResult == upgrade::kDownloadOk) {
        if (!Exists(rig.file)) fuzz::Fail("a finished download without its file");
        if (progress.empty() || progress.back() != 100) fuzz::Fail("a finished download whose bar is not full");
    } else {
        if (Exists(rig.file)) fuzz::Fail("a failed download left its file");
        if (downloader.LastError().empty()) fuzz::Fail("a failure without a reason");
    }
    for (size_t i = 0; i < progress.size(); ++i) {
        if (progress[i] < 0 || progress[i] > 100) fuzz::Fail("progress out of range");
        if (i > 0 && progress[i] < progress[i - 1]) fuzz::Fail("progress went back");
    }
    unlink(rig.file.c_str());
    return 0;
}
