#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/instance/instance.h"
#include "platform/instance/private_folder.h"

namespace kestry::platform {
namespace {

// The words of the socket protocol: one line per connection, answered with
// "ok" once the running instance has taken the command.
struct CommandWord {
    InstanceCommand command;
    std::string_view word;
};
constexpr CommandWord kCommandWords[] = {
    {InstanceCommand::Activate, "activate"},
    {InstanceCommand::ExitRequest, "exit"},
};
constexpr std::string_view kAnswer = "ok\n";
constexpr size_t kMaxLine = 64;
constexpr size_t kMaxClients = 16;
// How long either side waits for the other's line before giving up.
constexpr int kLineWaitMs = 1000;

std::string_view WordOf(InstanceCommand command)
{
    for (const CommandWord& c : kCommandWords) {
        if (c.command == command) return c.word;
    }
    return {};
}

std::optional<InstanceCommand> CommandOf(std::string_view word)
{
    for (const CommandWord& c : kCommandWords) {
        if (c.word == word) return c.command;
    }
    return std::nullopt;
}

// An owned file descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& o) noexcept : fd_(o.Release()) {}
    Fd& operator=(Fd&& o) noexcept
    {
        if (this != &o) Reset(o.Release());
        return *this;
    }
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset(int fd = -1)
    {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// The socket's address; false when the path does not fit.
bool MakeAddress(const std::string& path, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Reads up to and without the first '\n' within the wait. Nothing when the
// line does not come or is too long.
std::optional<std::string> ReadLine(int fd)
{
    std::string line;
    char buf[kMaxLine];
    for (;;) {
        pollfd pfd{fd, POLLIN, 0};
        const int n = poll(&pfd, 1, kLineWaitMs);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        const ssize_t got = recv(fd, buf, sizeof buf, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        line.append(buf, static_cast<size_t>(got));
        if (const size_t end = line.find('\n'); end != std::string::npos) return line.substr(0, end);
        if (line.size() > kMaxLine) return std::nullopt;
    }
}

bool WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

class UnixInstance final : public IInstance {
public:
    explicit UnixInstance(const std::string& folder) : dir_(PrivateRuntimeFolder(folder)) {}

    ~UnixInstance() override
    {
        if (thread_.joinable()) {
            const uint64_t one = 1;
            (void)!write(wake_.Get(), &one, sizeof one);
            thread_.join();
        }
        // The socket goes while the lock is still held, so a new first
        // instance never sees its file vanish after binding its own.
        if (listen_.Valid()) unlink(SocketPath().c_str());
    }

    bool Acquire() override
    {
        if (lock_.Valid()) return true;
        if (dir_.empty()) return true;  // no lock can be made: run as the first instance
        Fd fd(open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd.Valid()) return true;
        while (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            return errno != EWOULDBLOCK;
        }
        lock_ = std::move(fd);
        return true;
    }

    bool Listen(std::function<void(InstanceCommand)> onCommand) override
    {
        // Only the holder of the lock binds, so removing a file left by a
        // process that died cannot take the socket of a live one.
        if (!lock_.Valid() || listen_.Valid() || !onCommand) return false;
        sockaddr_un addr;
        const std::string path = SocketPath();
        if (!MakeAddress(path, addr)) return false;
        Fd sock(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        Fd wake(eventfd(0, EFD_CLOEXEC));
        if (!sock.Valid() || !wake.Valid()) return false;
        unlink(path.c_str());
        if (bind(sock.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return false;
        if (listen(sock.Get(), 8) != 0) {
            unlink(path.c_str());
            return false;
        }
        listen_ = std::move(sock);
        wake_ = std::move(wake);
        thread_ = std::thread([this, handler = std::move(onCommand)] { Serve(handler); });
        return true;
    }

    bool Send(InstanceCommand command) override
    {
        const std::string_view word = WordOf(command);
        sockaddr_un addr;
        if (dir_.empty() || word.empty() || !MakeAddress(SocketPath(), addr)) return false;
        Fd sock(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!sock.Valid()) return false;
        // Bounds the connect as well when the listener's backlog is full.
        const timeval wait{kLineWaitMs / 1000, (kLineWaitMs % 1000) * 1000};
        setsockopt(sock.Get(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        if (connect(sock.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return false;
        if (!WriteAll(sock.Get(), std::string(word) + "\n")) return false;
        const std::optional<std::string> answer = ReadLine(sock.Get());
        return answer && *answer + "\n" == kAnswer;
    }

private:
    // A connection of the listener: what it sent so far and until when it may.
    struct Client {
        Fd fd;
        std::string line;
        std::chrono::steady_clock::time_point deadline;
    };

    std::string LockPath() const { return dir_ + "/instance.lock"; }
    std::string SocketPath() const { return dir_ + "/instance.sock"; }

    // The listener thread, until the wake descriptor is written. Clients are
    // served side by side, so one that connects and says nothing delays no
    // other; each gets its line's wait and is then dropped.
    void Serve(const std::function<void(InstanceCommand)>& handler)
    {
        std::vector<Client> clients;
        std::vector<pollfd> fds;
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            int wait = -1;
            fds.assign({{wake_.Get(), POLLIN, 0}, {listen_.Get(), POLLIN, 0}});
            for (const Client& c : clients) {
                fds.push_back({c.fd.Get(), POLLIN, 0});
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(c.deadline - now).count();
                wait = std::max(0, wait < 0 ? int(left) : std::min(wait, int(left)));
            }
            if (poll(fds.data(), fds.size(), wait) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[0].revents) return;
            for (size_t i = clients.size(); i-- > 0;) {
                Client& c = clients[i];
                bool closed = false;
                if (fds[i + 2].revents) {
                    char buf[kMaxLine];
                    const ssize_t got = recv(c.fd.Get(), buf, sizeof buf, MSG_DONTWAIT);
                    if (got > 0) {
                        c.line.append(buf, static_cast<size_t>(got));
                    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                        closed = true;
                    }
                }
                const bool done = closed || c.line.find('\n') != std::string::npos || c.line.size() > kMaxLine ||
                                  std::chrono::steady_clock::now() >= c.deadline;
                if (!done) continue;
                const size_t end = c.line.find('\n');
                if (end != std::string::npos) {
                    if (const std::optional<InstanceCommand> command = CommandOf(c.line.substr(0, end))) {
                        handler(*command);
                        WriteAll(c.fd.Get(), kAnswer);
                    }
                }
                clients.erase(clients.begin() + static_cast<ptrdiff_t>(i));
            }
            if (fds[1].revents) Accept(clients);
        }
    }

    void Accept(std::vector<Client>& clients)
    {
        Fd conn(accept4(listen_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!conn.Valid()) return;
        // The folder is private; the peer's user is checked all the same.
        ucred peer{};
        socklen_t len = sizeof peer;
        if (getsockopt(conn.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != geteuid()) return;
        if (clients.size() >= kMaxClients) clients.erase(clients.begin());
        clients.push_back(
            {std::move(conn), {}, std::chrono::steady_clock::now() + std::chrono::milliseconds(kLineWaitMs)});
    }

    const std::string dir_;
    Fd lock_;
    Fd listen_;
    Fd wake_;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<IInstance> MakeInstance(const std::string& folder)
{
    return std::make_unique<UnixInstance>(folder);
}

}  // namespace kestry::platform
