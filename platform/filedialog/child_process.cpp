/*
 * Finds programs on PATH and runs one as a child, with stdin read from /dev/null and stdout and
 * stderr each fed into a pipe. RunChild polls both pipes, collecting their output until both reach
 * end of stream. A third, wake pipe lets another thread interrupt the poll through the
 * CancelSignal action. On cancel the child gets SIGTERM, and Reap escalates to SIGKILL after
 * kTermGrace before reporting the exit status.
 */
#include "platform/filedialog/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/filedialog/file_dialog.h"

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace kestry::platform {
namespace {

// How long a child may take to leave after SIGTERM before it is killed.
constexpr auto kTermGrace = std::chrono::milliseconds(2000);

// A pipe whose ends are closed with the object; both ends close on exec.
struct Pipe {
    int fd[2] = {-1, -1};
    // O_CLOEXEC keeps these ends out of the child; the spawn's dup2 gives it stdout and stderr
    // without that flag.
    bool Open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
    void Close(int i)
    {
        if (fd[i] >= 0) ::close(fd[i]);
        fd[i] = -1;
    }
    ~Pipe()
    {
        Close(0);
        Close(1);
    }
};

// Reads what is there; false at the end of the stream or on an error.
bool Drain(int fd, std::string& into)
{
    char buffer[4096];
    // A full 4096-byte read may leave more, so reading continues; a short read or EAGAIN means the
    // pipe is empty for now. A read of 0, the end of the stream, returns false.
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<size_t>(n));
            if (static_cast<size_t>(n) < sizeof buffer) return true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;
    }
}

// Waits for the child; after SIGTERM, kills it when it does not leave in time.
int Reap(pid_t pid, bool terminated)
{
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + kTermGrace;
    for (;;) {
        // After SIGTERM it polls with WNOHANG every 10 ms until the deadline; otherwise it blocks.
        // A waitpid failure other than EINTR returns status 0.
        pid_t r = ::waitpid(pid, &status, terminated ? WNOHANG : 0);
        if (r == pid) return status;
        if (r < 0 && errno != EINTR) return 0;
        if (terminated && r == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                terminated = false;  // the blocking wait collects it
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
}

}  // namespace

std::string FindOnPath(const std::string& name)
{
    if (name.empty()) return {};
    // Names containing a slash skip the search and only need to be executable.
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // Using <= lets a trailing colon produce a last, empty entry. Empty entries mean the current
    // directory, so "/usr/bin:" tries /usr/bin/name, then ./name.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = end > start ? dirs.substr(start, end - start) : std::string(".");
        candidate.append("/").append(name);
        struct stat st {};
        // Requires a regular executable file, so directories with the same name are skipped.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

ChildResult RunChild(const std::string& path, const std::vector<std::string>& args, CancelSignal& cancel)
{
    ChildResult result;
    Pipe out, err, wake;
    // On failure, the Pipe destructors close whichever ends were already opened.
    if (!out.Open() || !err.Open() || !wake.Open()) {
        result.startError = std::string("cannot make a pipe: ") + std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Gives the child /dev/null as stdin, so it cannot wait on or take this process's input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
    std::vector<char*> argv;
    // argv[0] is the path itself. The const_cast only fits posix_spawn's signature, and path and
    // args must outlive the call.
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.startError = path + ": " + std::strerror(spawned);
        return result;
    }
    result.started = true;
    // Closes the parent's write ends; while they are open, the read ends never report end of
    // stream after the child exits.
    out.Close(1);
    err.Close(1);
    ::fcntl(out.fd[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err.fd[0], F_SETFL, O_NONBLOCK);

    const int wakeFd = wake.fd[1];
    cancel.SetAction([wakeFd] {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd, &byte, 1);
    });

    bool outOpen = true, errOpen = true, terminated = false;
    while ((outOpen || errOpen) && !terminated) {
        // An fd of -1 makes poll skip that entry, so a stream that has ended does not keep
        // reporting a hangup.
        pollfd fds[3] = {
            {outOpen ? out.fd[0] : -1, POLLIN, 0}, {errOpen ? err.fd[0] : -1, POLLIN, 0}, {wake.fd[0], POLLIN, 0}};
        // There is no timeout: only output, end of stream or the wake byte end the wait. Any poll
        // error except EINTR leaves the loop.
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Any revents, including POLLHUP, leads to a Drain call, and Drain reports the end of the
        // stream.
        if (fds[0].revents) outOpen = Drain(out.fd[0], result.out);
        if (fds[1].revents) errOpen = Drain(err.fd[0], result.err);
        if (fds[2].revents) {
            ::kill(pid, SIGTERM);
            terminated = result.cancelled = true;
        }
    }
    // Cleared before the wake pipe closes on return, so a late cancel cannot write to a closed or
    // reused descriptor.
    cancel.SetAction({});
    const int status = Reap(pid, terminated);
    result.exited = WIFEXITED(status);
    // -1 when the child did not exit normally, for example when SIGTERM or SIGKILL ended it.
    result.exitStatus = result.exited ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace kestry::platform
