/*
 * Simulates the download server on the loopback interface. Start builds firmware packages and
 * version files from a DownloadOffer into an in-memory map from path to body, and a background
 * thread then serves that map over minimal HTTP/1.0. The map and the request log are shared with
 * the caller under one mutex, so SetFile and RemoveFile can change the offer while the server
 * runs. The destructor wakes the thread through a pipe and joins it before closing the
 * descriptors.
 */
#include "sim/download_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/zip/zip.h"
#include "sim/flash_target.h"

namespace kestry::sim {
namespace {

constexpr char kFirmwareFolder[] = "firmware-upgrade/kestry/km01/release/";
constexpr size_t kMaxRequest = 8192;
constexpr int kRequestWaitMs = 5000;

// The package (a zip holding the image) for a firmware file name prefix.
bool BuildPackage(const std::string& prefix, const std::string& version, size_t size, std::string& zip)
{
    // WriteZip takes a path, so the zip goes through a unique temporary file that is read back and
    // then removed on every path after creation.
    char pattern[] = "/tmp/km-sim-package-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd < 0) return false;
    close(fd);
    // 0100644 is the st_mode of a regular file with rw-r--r-- permissions, which marks the entry
    // as made on Unix.
    bool ok = platform::WriteZip(
        pattern, {{prefix + "_" + version + "_fota.fwimg", SimDownloadServer::ImageBytes(version, size), 0100644}});
    if (ok) {
        std::ifstream in(pattern, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        zip = s.str();
        ok = !zip.empty();
    }
    unlink(pattern);
    return ok;
}

std::string CollapseSlashes(const std::string& path)
{
    std::string out;
    // Runs of '/' become one and leading ones are dropped, so "/a//b/" and "a/b/" name the same
    // file; a trailing slash stays.
    for (char c : path)
        if (c != '/' || out.empty() || out.back() != '/') out += c;
    while (!out.empty() && out[0] == '/') out.erase(0, 1);
    return out;
}

void SendAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL keeps a client that hung up from raising SIGPIPE; on any other error or a
        // zero result the rest of the data is dropped silently.
        ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace

std::string SimDownloadServer::ImageBytes(const std::string& version, size_t size)
{
    // Magic text and a version line, then bytes from a fixed-seed linear congruential generator,
    // so equal version and size always give equal bytes; resize also cuts the header when size is
    // smaller.
    std::string image = kImageMagic + version + "\n";
    uint32_t x = 0x4B4D0101;
    while (image.size() < size) {
        x = x * 1103515245u + 12345u;
        image += static_cast<char>(x >> 24);
    }
    image.resize(size);
    return image;
}

std::unique_ptr<SimDownloadServer> SimDownloadServer::Start(const DownloadOffer& offer, std::string* error)
{
    auto fail = [error](const std::string& why) -> std::unique_ptr<SimDownloadServer> {
        if (error) *error = why;
        return nullptr;
    };
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(std::string("socket: ") + std::strerror(errno));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname then reads it back for Address.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        std::string why = std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno);
        close(fd);
        return fail(why);
    }
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0) {
        close(fd);
        return fail(std::string("pipe: ") + std::strerror(errno));
    }
    // Owned from here on: a failing return below destroys the server, whose destructor closes the
    // socket and the pipe; the thread has not started, so there is nothing to join.
    std::unique_ptr<SimDownloadServer> server(new SimDownloadServer(fd, ntohs(addr.sin_port), wake[0], wake[1]));

    const std::string folder = kFirmwareFolder;
    struct Kind {
        const char* prefix;
        const std::string& version;
    };
    // A kind with an empty version publishes no files, so requests for it get 404.
    for (const Kind& k : {Kind{"mouse", offer.mouseVersion}, Kind{"dongle", offer.receiverVersion}}) {
        if (k.version.empty()) continue;
        std::string zip;
        if (!BuildPackage(k.prefix, k.version, offer.imageSize, zip)) return fail("cannot build the firmware package");
        server->SetFile(folder + k.prefix + "_version", k.version + "\r\n");
        server->SetFile(folder + k.prefix + "_" + k.version + "_fota.zip", std::move(zip));
    }
    if (!offer.softwareVersion.empty())
        server->SetFile("software-upgrade/kestry/release/version", offer.softwareVersion + "\r\n");
    // Started last; the raw pointer stays valid because the destructor joins the thread before the
    // server is freed.
    server->thread_ = std::thread([s = server.get()] { s->Serve(); });
    return server;
}

SimDownloadServer::SimDownloadServer(int listenFd, int port, int wakeRead, int wakeWrite)
    : listenFd_(listenFd), port_(port), wakeRead_(wakeRead), wakeWrite_(wakeWrite)
{
}

SimDownloadServer::~SimDownloadServer()
{
    if (thread_.joinable()) {
        char c = 0;
        (void)!write(wakeWrite_, &c, 1);
        thread_.join();
    }
    close(listenFd_);
    close(wakeRead_);
    close(wakeWrite_);
}

std::string SimDownloadServer::Address() const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

void SimDownloadServer::SetFile(const std::string& path, std::string body)
{
    std::lock_guard lock(mutex_);
    files_[CollapseSlashes(path)] = std::move(body);
}

void SimDownloadServer::RemoveFile(const std::string& path)
{
    std::lock_guard lock(mutex_);
    files_.erase(CollapseSlashes(path));
}

std::vector<std::string> SimDownloadServer::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void SimDownloadServer::Serve()
{
    for (;;) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The wake pipe is checked first, so shutdown wins over a pending connection.
        if (p[1].revents) return;
        if (!(p[0].revents & POLLIN)) continue;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Connections are answered one at a time on this thread, so a slow client delays the next
        // one.
        Answer(fd);
        close(fd);
    }
}

void SimDownloadServer::Answer(int fd)
{
    std::string request;
    char buffer[1024];
    // Reading stops at the end of the headers or at 8192 bytes; a 5-second silence or a closed
    // connection ends the exchange without a response.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequest) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kRequestWaitMs) <= 0) return;
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        request.append(buffer, static_cast<size_t>(n));
    }
    std::istringstream line(request.substr(0, request.find("\r\n")));
    std::string method, target;
    line >> method >> target;
    // A query string is ignored and the path is normalised like SetFile's keys, so "GET //x?a=1"
    // finds "x".
    std::string path = CollapseSlashes(target.substr(0, target.find('?')));
    std::string body;
    bool found = false;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(path);
        auto it = files_.find(path);
        if (method == "GET" && it != files_.end()) {
            // The body is copied under the lock and sent after the lock is released, so socket
            // writes never hold up SetFile or Requests.
            body = it->second;
            found = true;
        }
    }
    if (!found) {
        SendAll(fd, "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    SendAll(fd, "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n");
    SendAll(fd, body);
}

}  // namespace kestry::sim
