#include "platform/shell/detached_spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace kestry::platform {
namespace {

bool IsExecutableFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The grandchild's side: only async-signal-safe calls, since the process
// was forked from a program with threads. Never returns.
[[noreturn]] void ExecDetached(const char* path, char* const* argv, int errorPipe)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);  // ignored ones survive exec otherwise

    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
        if (null > 2) close(null);
    }
    // Descriptors this process opened without O_CLOEXEC stay out of the program.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    execve(path, argv, environ);
    const int error = errno;
    (void)!write(errorPipe, &error, sizeof error);
    _exit(127);
}

}  // namespace

std::string FindProgram(const std::string& name)
{
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
    const char* env = std::getenv("PATH");
    const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        // An empty entry would mean the current folder: never searched.
        if (end > start) {
            const std::string candidate = path.substr(start, end - start) + "/" + name;
            if (IsExecutableFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    return {};
}

bool SpawnDetached(const std::vector<std::string>& argv)
{
    if (argv.empty()) return false;
    const std::string path = FindProgram(argv[0]);
    if (path.empty()) return false;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The pipe's write end closes on a successful exec; an error number
    // arriving through it means the program did not start.
    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) return false;
    const pid_t middle = fork();
    if (middle == 0) {
        // The intermediate child leads a new session and leaves at once, so
        // the program is handed to init and cannot regain a terminal.
        close(errorPipe[0]);
        setsid();
        const pid_t program = fork();
        if (program == 0) ExecDetached(path.c_str(), args.data(), errorPipe[1]);
        if (program < 0) {
            const int error = errno;
            (void)!write(errorPipe[1], &error, sizeof error);
        }
        _exit(0);
    }
    close(errorPipe[1]);
    if (middle < 0) {
        close(errorPipe[0]);
        return false;
    }
    while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = read(errorPipe[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(errorPipe[0]);
    return got == 0;
}

}  // namespace kestry::platform
