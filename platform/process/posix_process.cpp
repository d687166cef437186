// Child processes over posix_spawn, their output read through one pipe.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/process/process.h"

extern char** environ;

namespace kestry::platform {
namespace {

// How long a child that is being let go may take to end before it is killed.
constexpr int kReapGraceMs = 2000;

class PosixChild : public IChildProcess {
public:
    PosixChild(pid_t pid, int readFd) : pid_(pid), fd_(readFd) {}
    // Closing the pipe first makes a child that is still writing fail at once, since SIGPIPE is
    // reset to default for it. The child then gets kReapGraceMs to end before it is killed and
    // reaped.
    ~PosixChild() override
    {
        CloseOutput();
        if (!exit_.ended && !Wait(kReapGraceMs)) Kill();
    }

    long Read(char* buf, size_t size, int timeoutMs) override
    {
        if (fd_ < 0) return -1;
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            // -1 waits for data without limit. poll also returns at the end of output, where read
            // then gives 0.
            int r = poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
            if (r < 0) {
                // Interrupted by a signal: poll again with the full time-out.
                if (errno == EINTR) continue;
                return -1;
            }
            if (r == 0) return -2;
            ssize_t n = read(fd_, buf, size);
            if (n < 0 && errno == EINTR) continue;
            return n < 0 ? -1 : static_cast<long>(n);
        }
    }

    void CloseOutput() override
    {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

    bool Wait(int timeoutMs) override
    {
        if (exit_.ended) return true;
        // The deadline matters only with a non-negative time-out; a negative one makes waitpid
        // block.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        for (;;) {
            int status = 0;
            // With a time-out, WNOHANG polls every 5 ms until the deadline, and a zero time-out
            // checks once.
            pid_t r = waitpid(pid_, &status, timeoutMs < 0 ? 0 : WNOHANG);
            if (r == pid_) {
                Record(status);
                return true;
            }
            if (r < 0 && errno != EINTR) return false;  // not our child any more: nothing to wait for
            if (r == 0) {
                if (std::chrono::steady_clock::now() >= until) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }

    ProcessExit Exit() const override { return exit_; }

    void Kill() override
    {
        if (exit_.ended) return;
        // The blocking Wait reaps the child so that Exit() reports the signal.
        kill(pid_, SIGKILL);
        Wait(-1);
    }

private:
    void Record(int status)
    {
        exit_.ended = true;
        exit_.exited = WIFEXITED(status);
        // A child ended by a signal gets code -1 and its signal number; a normal exit gets signal
        // 0.
        exit_.code = exit_.exited ? WEXITSTATUS(status) : -1;
        exit_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

    pid_t pid_;
    int fd_;
    ProcessExit exit_;
};

// The inherited environment with the options' variables added or replaced.
std::vector<std::string> BuildEnvironment(const ProcessOptions& options)
{
    std::vector<std::string> env;
    // An entry without '=' is matched by its whole text.
    for (char** e = environ; e && *e; ++e) {
        std::string entry(*e);
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // Example: with LANG=C in the options, an inherited LANG entry is dropped here and LANG=C
        // is appended after the inherited ones. A name given twice in the options is appended
        // twice.
        for (const auto& [n, v] : options.environment) replaced = replaced || n == name;
        if (!replaced) env.push_back(std::move(entry));
    }
    for (const auto& [n, v] : options.environment) env.push_back(n + "=" + v);
    return env;
}

class PosixLauncher : public IProcessLauncher {
public:
    std::unique_ptr<IChildProcess> Start(const std::vector<std::string>& argv, const ProcessOptions& options,
                                         int* error) override
    {
        auto fail = [error](int e) -> std::unique_ptr<IChildProcess> {
            if (error) *error = e;
            return nullptr;
        };
        // An empty program path reports ENOENT, like a missing file.
        if (argv.empty() || argv[0].empty()) return fail(ENOENT);
        int fds[2];
        // O_CLOEXEC keeps both ends out of every exec. Only the dup2 copies on 1 and 2 survive, so
        // the output ends once every process holding those copies has closed them.
        if (pipe2(fds, O_CLOEXEC) != 0) return fail(errno);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input is /dev/null; standard output and error share the pipe's write end.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);

        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        // The child starts with no blocked signals, and with SIGPIPE, SIGINT and SIGTERM at their
        // default actions whatever this process does with them.
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        // A session of its own: no controlling terminal, nothing shown.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<std::string> envStrings = BuildEnvironment(options);
        std::vector<char*> env;
        // These pointers point into envStrings, which must outlive the spawn call.
        for (auto& e : envStrings) env.push_back(e.data());
        env.push_back(nullptr);

        pid_t pid = 0;
        // A name without '/' is searched for on PATH; a path is used as given.
        const bool search = argv[0].find('/') == std::string::npos;
        int rc = search ? posix_spawnp(&pid, argv[0].c_str(), &actions, &attr, args.data(), env.data())
                        : posix_spawn(&pid, argv[0].c_str(), &actions, &attr, args.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        close(fds[1]);  // the child holds the write end now; reading ends when it exits
        if (rc != 0) {
            close(fds[0]);
            // posix_spawn returns the error number rather than setting errno.
            return fail(rc);
        }
        return std::make_unique<PosixChild>(pid, fds[0]);
    }
};

}  // namespace

std::unique_ptr<IProcessLauncher> MakePosixLauncher()
{
    return std::make_unique<PosixLauncher>();
}

}  // namespace kestry::platform
